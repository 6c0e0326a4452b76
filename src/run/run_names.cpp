#include "run/run_names.h"

#include <algorithm>
#include <map>

#include "base/text.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "run/tree_paths.h"

namespace {

using platform::Status;

std::string DirectoryDos(const ProgramConfigRecord& config, RunDir dir) {
  switch (dir) {
    case RunDir::Main: return config.mainDir;
    case RunDir::Lists: return config.listsDir;
    case RunDir::Capture: return config.captureDir;
    case RunDir::Work: return "";
  }
  return "";
}

// The names of one directory by their upper-case form.
using DirectoryIndex = std::map<std::string, std::vector<std::string>>;

struct Resolver {
  const ProgramConfigRecord& config;
  std::vector<RunFileSpec>& files;
  const TreeDirectories& tree;
  std::map<RunDir, DirectoryIndex> indexes;
  std::vector<int> state;  // 0 not yet, 1 under way, 2 done
  RunError error;          // the first one met

  void Fail(RunError e) {
    if (!error) error = std::move(e);
  }

  const DirectoryIndex& IndexOf(RunDir dir) {
    auto it = indexes.find(dir);
    if (it != indexes.end()) return it->second;
    DirectoryIndex& index = indexes[dir];
    std::vector<std::string> names;
    if (Status s = platform::HostDirectoryNames(tree.Of(dir), names)) Fail(FileError(s, DirectoryDos(config, dir)));
    for (std::string& n : names) index[UpperCase(n)].push_back(std::move(n));
    for (auto& [upper, spellings] : index) std::sort(spellings.begin(), spellings.end());
    return index;
  }

  // The spelling the directory has for the name, or empty; two spellings
  // are an error.
  std::string Existing(RunDir dir, const std::string& dos, const std::string& base) {
    const DirectoryIndex& index = IndexOf(dir);
    auto it = index.find(UpperCase(base));
    if (it == index.end()) return {};
    if (it->second.size() > 1) Fail(FileError(platform::kOk, dos, " is there as " + it->second[0] + " and as " + it->second[1]));
    return it->second.front();
  }

  // The case the directory's names are in: lower case when every name with
  // letters has only small ones, as in a tree that a DOS emulator's host
  // directory keeps in lower case; else upper case, as DOS writes names; a
  // directory without such names goes by its own name.
  std::string DirectoryStyle(RunDir dir) {
    bool lower = false, upper = false;
    for (const auto& [key, spellings] : IndexOf(dir))
      for (const std::string& n : spellings) {
        bool hasLower = std::any_of(n.begin(), n.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        bool hasUpper = std::any_of(n.begin(), n.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        lower = lower || (hasLower && !hasUpper);
        upper = upper || (hasUpper && !hasLower);
      }
    if (upper) return "A";
    if (lower) return "a";
    return LastComponent(tree.Of(dir));
  }

  std::string Spelling(size_t i) {
    RunFileSpec& f = files[i];
    if (state[i] == 2) return LastComponent(f.file.host);
    std::string base = f.file.Base();
    std::string spelled = Existing(f.file.dir, f.file.dos, base);
    if (spelled.empty()) {
      std::string reference;
      if (f.like >= 0 && size_t(f.like) < files.size() && state[size_t(f.like)] != 1 &&
          !tree.Of(files[size_t(f.like)].file.dir).empty()) {
        state[i] = 1;
        reference = Spelling(size_t(f.like));
      } else {
        reference = DirectoryStyle(f.file.dir);
        if (!f.style.empty()) {
          platform::HostName styled = platform::ResolveDosName(f.style);
          if (!styled.status && platform::HostIsDirectory(styled.path)) reference = LastComponent(styled.path);
        }
      }
      spelled = platform::SpellLike(base, reference);
    }
    f.file.host = JoinPath(tree.Of(f.file.dir), spelled);
    state[i] = 2;
    return spelled;
  }
};

}  // namespace

RunError ResolveRunFiles(const ProgramConfigRecord& config, std::vector<RunFileSpec>& files,
                         const TreeDirectories& tree) {
  Resolver r{config, files, tree, {}, std::vector<int>(files.size(), 0), {}};
  for (RunFileSpec& f : files) f.file.host.clear();
  for (size_t i = 0; i < files.size(); ++i) {
    // In a directory that is not there the run cannot make the file.
    if (tree.Of(files[i].file.dir).empty() || files[i].file.Base().empty()) continue;
    r.Spelling(i);
  }
  return r.error;
}
