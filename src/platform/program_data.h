// The program's own data files, installed beside it (DIR/share/hdr-sift/
// for DIR/bin/hdr-sift) or, for a program run from its build folder, the
// source tree's copies.
#pragma once
#include <string>
#include <vector>

namespace platform {

// The places to look for the data folder `part` ("demo", "bbs"), in order:
// ../share/hdr-sift/PART from the program's own directory, then
// `buildTreeCopy` when it is not empty.
std::vector<std::string> ProgramDataPlaces(const std::string& part, const std::string& buildTreeCopy);

// The first of those places that is a directory, its path made canonical;
// empty when none is.
std::string FindProgramData(const std::string& part, const std::string& buildTreeCopy);

}  // namespace platform
