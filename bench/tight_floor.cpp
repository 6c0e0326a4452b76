// tight_floor: the least a durable run of the same size must do, in one
// process, to set beside a run of hdr-sift:
//
//   tight_floor LIST CAPTURE NEW_BYTES NEW_LIST
//
// reads LIST and CAPTURE once each, writes NEW_BYTES bytes (the size of the
// list the run made, taken from the list read) to NEW_LIST's temporary name,
// flushes them, renames the file into place and flushes its directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "tight_floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

std::vector<char> ReadAll(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(path);
  struct stat st;
  if (fstat(fd, &st) != 0) Fail(path);
  std::vector<char> bytes(size_t(st.st_size));
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(path);
    got += size_t(n);
  }
  close(fd);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: tight_floor LIST CAPTURE NEW_BYTES NEW_LIST\n");
    return 2;
  }
  std::vector<char> list = ReadAll(argv[1]);
  std::vector<char> capture = ReadAll(argv[2]);
  const size_t wanted = size_t(std::strtoull(argv[3], nullptr, 10));
  const std::string target = argv[4];
  const std::string temporary = target + "$";
  int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) Fail(temporary);
  // The list's bytes, then the capture's, again as needed: what a run writes
  // comes from what it read.
  size_t written = 0;
  while (written < wanted) {
    const std::vector<char>& from = list.empty() ? capture : list;
    if (from.empty()) break;
    size_t at = written % from.size();
    size_t n = std::min(from.size() - at, wanted - written);
    ssize_t w = write(out, from.data() + at, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) Fail(temporary);
    written += size_t(w);
  }
  if (fsync(out) != 0 || close(out) != 0) Fail(temporary);
  if (rename(temporary.c_str(), target.c_str()) != 0) Fail(target);
  std::string directory = target.substr(0, target.find_last_of('/') + 1);
  int dir = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) Fail(directory);
  close(dir);
  return 0;
}
