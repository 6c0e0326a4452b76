// The seal on copies of the built program: what strip removes is not covered,
// a changed byte of code or data is caught, and the sealing tool refuses a
// file in which it cannot tell which seal the program reads.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kChangedMessage = "The program file hdr-sift has been changed";

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "hdrsift-seal.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

// Runs argv in cwd with exactly the environment env; standard error goes to
// errFile. The exit status, or 128 + the signal.
int Exec(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd,
         const fs::path& errFile) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0 || !freopen(errFile.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Section {
  uint64_t offset = 0, size = 0, addr = 0;
  uint32_t link = 0;
  size_t index = 0;
};

template <typename T>
T At(const std::string& elf, size_t offset) {
  T v;
  if (offset + sizeof v > elf.size()) throw std::runtime_error("ELF field outside the file");
  std::memcpy(&v, elf.data() + offset, sizeof v);
  return v;
}

std::optional<Section> FindSection(const std::string& elf, const std::string& name) {
  auto eh = At<Elf64_Ehdr>(elf, 0);
  auto names = At<Elf64_Shdr>(elf, eh.e_shoff + size_t(eh.e_shstrndx) * eh.e_shentsize);
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    auto sh = At<Elf64_Shdr>(elf, eh.e_shoff + i * eh.e_shentsize);
    if (elf.c_str() + names.sh_offset + sh.sh_name == name)
      return Section{sh.sh_offset, sh.sh_size, sh.sh_addr, sh.sh_link, i};
  }
  return std::nullopt;
}

Section Need(const std::string& elf, const std::string& name) {
  std::optional<Section> s = FindSection(elf, name);
  if (!s) throw std::runtime_error("the program has no section " + name);
  return *s;
}

// A byte of .text that no instruction uses: the padding after a function,
// found from the symbol table. Changing it cannot change what the start-up
// does before the check, only the sum. A function of unknown size (some of
// the C runtime's run at start-up) is taken to reach the next symbol.
size_t TextPaddingByte(const std::string& elf) {
  Section text = Need(elf, ".text"), symtab = Need(elf, ".symtab");
  std::vector<std::pair<uint64_t, uint64_t>> functions;  // address, size
  for (uint64_t at = symtab.offset; at + sizeof(Elf64_Sym) <= symtab.offset + symtab.size; at += sizeof(Elf64_Sym)) {
    auto sym = At<Elf64_Sym>(elf, at);
    if (ELF64_ST_TYPE(sym.st_info) == STT_FUNC && sym.st_shndx == text.index)
      functions.push_back({sym.st_value, sym.st_size});
  }
  std::sort(functions.begin(), functions.end());
  uint64_t end = 0;  // of the code seen so far; symbols may nest
  for (size_t i = 0; i + 1 < functions.size(); ++i) {
    auto [address, size] = functions[i];
    uint64_t next = functions[i + 1].first;
    end = std::max(end, size ? address + size : next);
    if (end < next) return text.offset + (end - text.addr);
  }
  throw std::runtime_error("no padding between the functions of .text");
}

// The first place of what inside section s.
size_t FindIn(const std::string& elf, const Section& s, const std::string& what) {
  size_t at = elf.find(what, s.offset);
  if (at == std::string::npos || at + what.size() > s.offset + s.size)
    throw std::runtime_error("\"" + what + "\" is not in the program's constants");
  return at;
}

// A constant the program shows only during a run, never before the check.
const std::string kRunConstant = "Header lines in old LST file";

void FlipByte(const fs::path& program, size_t offset) {
  std::string elf = Slurp(program);
  elf.at(offset) = char(elf.at(offset) ^ 0xFF);
  Spit(program, elf);
}

size_t SealOffset(const fs::path& program) { return Need(Slurp(program), ".hdrsift_seal").offset; }

class SealTest : public ::testing::Test {
 protected:
  fs::path Copy(const std::string& name) {
    fs::path p = dir_.path / name;
    fs::copy_file(HDRSIFT_PROGRAM, p);
    return p;
  }

  void Strip(const fs::path& program, const char* option = nullptr) {
    ASSERT_STRNE(HDRSIFT_STRIP, "") << "strip is missing: sudo apt-get install binutils";
    std::vector<std::string> argv = {HDRSIFT_STRIP};
    if (option) argv.push_back(option);
    argv.push_back(program.string());
    ASSERT_EQ(Exec(argv, {}, dir_.path, dir_.path / "strip.err"), 0) << Slurp(dir_.path / "strip.err");
  }

  int Seal(const fs::path& program) {
    int status = Exec({HDRSIFT_SEAL_TOOL, program.string()}, {}, dir_.path, dir_.path / "seal.err");
    sealErrors_ = Slurp(dir_.path / "seal.err");
    return status;
  }

  // Starts the program on a fresh copy of the demo with the key script
  // {AltX}: true when it started as intact, false when it showed that it has
  // been changed. Either way it must end with status 0.
  bool StartsIntact(const fs::path& program) {
    fs::path c = dir_.path / "C";
    fs::remove_all(c);
    fs::copy(HDRSIFT_DEMO_DIR, c, fs::copy_options::recursive);
    fs::path screens = dir_.path / "screens.txt";
    fs::remove(screens);
    int status = Exec({program.string()},
                      {"HDRSIFT_KEYS={AltX}", "HDRSIFT_SCREENS=" + screens.string(), "HDRSIFT_DRIVE_C=" + c.string(),
                       "HDRSIFT_DATE=2026-12-20"},
                      c, dir_.path / "program.err");
    std::string transcript = Slurp(screens);
    EXPECT_EQ(status, 0) << Slurp(dir_.path / "program.err");
    EXPECT_NE(transcript.find("=== screen 1"), std::string::npos) << "no screen in the transcript";
    return transcript.find(kChangedMessage) == std::string::npos;
  }

  TempDir dir_;
  std::string sealErrors_;
};

TEST_F(SealTest, CopiesOfTheProgram) {
  const std::string built = Slurp(HDRSIFT_PROGRAM);
  // The symbol table is never loaded (the build removes .comment).
  ASSERT_TRUE(FindSection(built, ".symtab")) << "the program has no .symtab section to change";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    bool intact;
  } cases[] = {
      {"as built", [](const fs::path&) {}, true},
      {"stripped", [&](const fs::path& p) { Strip(p); }, true},
      {"debug information stripped", [&](const fs::path& p) { Strip(p, "--strip-debug"); }, true},
      {"a byte of a section that is never loaded",
       [&](const fs::path& p) { FlipByte(p, Need(built, ".symtab").offset + 40); }, true},
      {"a padding byte of .text", [&](const fs::path& p) { FlipByte(p, TextPaddingByte(built)); }, false},
      {"a byte of .rodata",
       [&](const fs::path& p) { FlipByte(p, FindIn(built, Need(built, ".rodata"), kRunConstant)); }, false},
      {"stripped, then a byte of .rodata",
       [&](const fs::path& p) {
         Strip(p);
         std::string stripped = Slurp(p);
         FlipByte(p, FindIn(stripped, Need(stripped, ".rodata"), kRunConstant));
       },
       false},
      {"the sum cleared, as never sealed",
       [&](const fs::path& p) {
         std::string elf = Slurp(p);
         elf.replace(SealOffset(p) + 8, 8, 8, '\0');
         Spit(p, elf);
       },
       false},
      {"the sum cleared and sealed again",
       [&](const fs::path& p) {
         std::string elf = Slurp(p);
         elf.replace(SealOffset(p) + 8, 8, 8, '\0');
         Spit(p, elf);
         ASSERT_EQ(Seal(p), 0) << sealErrors_;
       },
       true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path program = Copy("program" + std::to_string(++n));
    c.change(program);
    if (HasFatalFailure()) return;
    EXPECT_EQ(StartsIntact(program), c.intact);
  }
}

TEST_F(SealTest, ToolRefusesWhenItCannotTellTheSeal) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    const char* complaint;
  } cases[] = {
      {"not a program", [](const fs::path& p) { Spit(p, "#!/bin/sh\necho hello\n"); }, "not an ELF64"},
      {"no seal", [](const fs::path& p) { FlipByte(p, SealOffset(p)); }, "0 times"},
      {"a second seal",
       [](const fs::path& p) {
         std::string elf = Slurp(p);
         size_t at = FindIn(elf, Need(elf, ".rodata"), kRunConstant);
         elf.replace(at, 16, elf.substr(SealOffset(p), 16));
         Spit(p, elf);
       },
       "2 times"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = Copy("file" + std::to_string(++n));
    c.change(file);
    std::string before = Slurp(file);
    EXPECT_EQ(Seal(file), 1);
    EXPECT_NE(sealErrors_.find(c.complaint), std::string::npos) << sealErrors_;
    EXPECT_EQ(Slurp(file), before) << "a refused file must stay as it was";
  }
}

TEST_F(SealTest, SealingASealedProgramChangesNothing) {
  fs::path program = Copy("program");
  ASSERT_EQ(Seal(program), 0) << sealErrors_;
  EXPECT_EQ(Slurp(program), Slurp(HDRSIFT_PROGRAM));
}

}  // namespace
