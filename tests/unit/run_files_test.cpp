// Each run file is one row of kRunFileTable. These tests walk every row
// through every list made from the table (the set-up's names, the journal's
// files, the host paths the passes are given, the files an undo gives
// back), so that a row that one of them would miss fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "config/run_context.h"
#include "config/run_files.h"
#include "platform/dos_names.h"
#include "run/run_setup.h"
#include "run/undo.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The subject alone tells the calls below which run is meant: RunFileSpecsFor is given no RunKind,
// so a registration row has to be looked up under kRegistrationSubject and a list row under an
// ordinary list name.
std::string SubjectOf(RunKind run) {
  return run == RunKind::Registration ? std::string(kRegistrationSubject) : std::string("ABC");
}

// Matches on DOS name and directory and leaves the host path out, so a file built here without one
// is still found. The index can be compared with a spec's `like`, which counts in the same vector;
// -1 means not listed.
int PlaceOf(const std::vector<RunFileSpec>& specs, const RunFile& file) {
  for (size_t i = 0; i < specs.size(); ++i)
    if (specs[i].file.dos == file.dos && specs[i].file.dir == file.dir) return int(i);
  return -1;
}

RunFile FileOfRow(const RunFileRow& row, const ProgramConfigRecord& config, const std::string& subject) {
  return RunFileOf(row, config, subject, CaptureFileOf(config, subject));
}

TEST(RunFileTable, EveryRowIsInTheJournalOfItsRunWithItsCompanions) {
  ProgramConfigRecord config;
  size_t companions[2] = {0, 0};  // by RunKind
  for (const RunFileRow& row : kRunFileTable) {
    SCOPED_TRACE("row " + std::to_string(int(row.id)));
    const std::string subject = SubjectOf(row.run);
    const RunFile file = FileOfRow(row, config, subject);
    ASSERT_FALSE(file.Base().empty());
    EXPECT_EQ(file.dir, row.dir);

    RunFileNames names;
    KeptBackupNames backups;
    BuildRunFiles(config, subject, CaptureFileOf(config, subject), names, backups);
    // `name` and `backup` are pointers to members and may be null for a row, so each is tested
    // before it is followed.
    if (row.name) {
      EXPECT_EQ((names.*row.name).dos, file.dos);
    }
    if (row.backup) {
      EXPECT_EQ((backups.*row.backup).dos, MarkedName(file.dos, '_'));
    }

    const std::vector<RunFileSpec> specs = RunFileSpecsFor(config, subject);
    const int at = PlaceOf(specs, file);
    // This has to stop the test, since `at` is used as an index on the next line.
    ASSERT_GE(at, 0);
    const RunFileSpec& spec = specs[size_t(at)];
    EXPECT_EQ(spec.role, row.copied ? RunFileRole::File : RunFileRole::Temporary);
    if (row.like) {
      // `like` is an index into the same specs, with -1 for none; it is compared by the name of
      // the file it leads to, as the order of the specs is not fixed here.
      ASSERT_GE(spec.like, 0);
      EXPECT_EQ(specs[size_t(spec.like)].file.dos, FileOfRow(RunFileRowOf(*row.like), config, subject).dos);
    } else {
      EXPECT_EQ(spec.like, -1);
    }
    EXPECT_EQ(spec.style.empty(), !row.bbsStyle);

    // A companion must be present exactly when its row asks for it, and its `like` must lead back
    // to the row's own file at `at`.
    const int backup = PlaceOf(specs, MarkedFile(file, '_'));
    EXPECT_EQ(backup >= 0, row.kept);
    if (backup >= 0) {
      EXPECT_EQ(specs[size_t(backup)].role, row.copied ? RunFileRole::Backup : RunFileRole::Temporary);
      EXPECT_EQ(specs[size_t(backup)].like, at);
    }
    const int temporary = PlaceOf(specs, {platform::TemporaryName(file.dos), {}, file.dir});
    EXPECT_EQ(temporary >= 0, row.writtenAnew);
    if (temporary >= 0) {
      EXPECT_EQ(specs[size_t(temporary)].role, RunFileRole::Temporary);
      EXPECT_EQ(specs[size_t(temporary)].like, at);
    }
    // The flags add as 0 or 1: a row both kept and written anew expects 3 entries, a row with
    // neither expects 1.
    companions[size_t(row.run)] += 1 + row.kept + row.writtenAnew;
  }
  // The journal of each run names its rows' files and nothing else.
  EXPECT_EQ(RunFileSpecsFor(config, SubjectOf(RunKind::List)).size(), companions[size_t(RunKind::List)]);
  EXPECT_EQ(RunFileSpecsFor(config, SubjectOf(RunKind::Registration)).size(),
            companions[size_t(RunKind::Registration)]);
}

TEST(RunFileTable, EveryNamedFileOfARunGetsItsHostPathAndEveryReplacedOneItsUndo) {
  unit::TempDrive drive;
  fs::create_directories(drive.root / "TPK/LISTS");
  fs::create_directories(drive.root / "TPK/CAPTURE");
  // An existing file keeps its own spelling: the pass must be given it.
  drive.Write("TPK/LISTS/abc.num", "");
  RunContext context;
  context.tree = FindTreeDirectories(context.config);
  RunPlan plan;
  // A result that tests true is a failure, and the plan could not be used after it.
  ASSERT_FALSE(ResolveRunPlan(context, "ABC", plan));
  const std::vector<RunFileSpec> specs = RunFileSpecsFor(context.config, "ABC");
  EXPECT_EQ(fs::path(plan.first.files.num.host).filename(), "abc.num");

  for (const RunFileRow& row : kRunFileTable) {
    if (row.run != RunKind::List || !row.name) continue;
    SCOPED_TRACE("row " + std::to_string(int(row.id)));
    for (const RunPass* pass : {&plan.first, &plan.second}) {
      const RunFile& file = pass->files.*row.name;
      if (PlaceOf(specs, file) < 0) continue;  // the other pass's capture
      EXPECT_FALSE(file.host.empty()) << file.dos;
      if (row.backup) {
        EXPECT_FALSE((pass->backups.*row.backup).host.empty()) << file.dos;
      }
    }
  }

  const std::vector<ReplacedFile> replaced = ReplacedFiles(plan);
  size_t places = 0;
  for (const RunFileRow& row : kRunFileTable) {
    // Places count from 1 and 0 means the undo does not give the file back, so place 1 is
    // replaced[0].
    if (row.undoPlace == 0) continue;
    SCOPED_TRACE("row " + std::to_string(int(row.id)));
    ++places;
    ASSERT_LE(size_t(row.undoPlace), replaced.size());
    const ReplacedFile& r = replaced[row.undoPlace - 1];
    // `name` is followed without a test: a row with an undo place must have one.
    EXPECT_EQ(r.file.dos, (plan.first.files.*row.name).dos);
    EXPECT_FALSE(r.file.host.empty());
    EXPECT_EQ(r.backup.dos, MarkedName(r.file.dos, '_'));
    EXPECT_FALSE(r.backup.host.empty());
  }
  // With the checks above, equal counts show that the undo holds no entry beyond those the table
  // gives a place.
  EXPECT_EQ(replaced.size(), places);
}

}  // namespace
