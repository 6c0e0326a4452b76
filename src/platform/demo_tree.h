// The demo installation for --demo: a fresh copy of the bundled tree in a
// new temporary directory, with drive C: and the current directory there.
#pragma once
#include <string>

namespace platform {

// Copies the demo tree, found beside the program (../share/hdr-sift/demo,
// as installed) or else at `buildTreeDemo` (the source's examples/demo for
// a program run from its build folder), to a new directory under $TMPDIR
// (or /tmp); maps C: to the copy, makes it the current directory and, unless
// HDRSIFT_DATE is set, sets the demo's date. False with the reason in
// `error`; the bundled files are never written.
bool PrepareDemoTree(const std::string& buildTreeDemo, std::string& copy, std::string& error);

}  // namespace platform
