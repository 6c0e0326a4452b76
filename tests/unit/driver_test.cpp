#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "base/text.h"
#include "config/program_config.h"
#include "config/run_files.h"
#include "driver/fatal_error.h"
#include "driver/run_log.h"
#include "platform/dos_files.h"
#include "run/recovery.h"
#include "run/run_names.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"
#include "test_support.h"

namespace {

// A file by its DOS name, looked up when used.
RunFile F(const char* dos) { return {dos, {}, RunDir::Main}; }

struct LineCase {
  platform::Status status;
  std::string text;
  std::string line;
};

TEST(ErrorLine, MessageForEachStatus) {
  const LineCase cases[] = {
      {2, "C:\\TPK\\CAPTURE\\ABC", "Error! File not found C:\\TPK\\CAPTURE\\ABC"},
      {0, "HDR-SIFT.CFG", "Error!  HDR-SIFT.CFG"},
      {106, "X", "Error! 106 X"},
      {203, "!", "Error! Out of memory!"},
      {15, "D:", "Error! No such drive! D:"},
      {101, "C:", "Error! Disc is full C:"},
      {5, "F  \t\r\n ", "Error! Access denied F"},
      {100, "C:\\TPK\\LISTS\\ABC.NU_", "Error! Disc read error C:\\TPK\\LISTS\\ABC.NU_"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(ErrorLine(c.status, c.text), c.line) << c.status;
  EXPECT_EQ(ErrorLine(2, "C:\\TPK\\CAPTURE\\ABC").size(), 40u);
}

// As a line of text output: one blank after "Error!", and nothing from a
// file raw.
TEST(ErrorLine, AsTextOutput) {
  const LineCase cases[] = {
      {0, "HDR-SIFT.CFG", "Error! HDR-SIFT.CFG"},
      {2, "C:\\TPK\\CAPTURE\\ABC", "Error! File not found C:\\TPK\\CAPTURE\\ABC"},
      {0, "C:\\TPK\\HDR-SIFT.JNL is not undone: it names A\x1B[2J\a",
       "Error! C:\\TPK\\HDR-SIFT.JNL is not undone: it names A\\x1B[2J"},
      {5, "C:\\TPK\\\x9B" "1m", "Error! Access denied C:\\TPK\\\\x9B1m"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(ErrorText(c.status, c.text), c.line) << c.text;
}

// Nine tab-separated columns; a name with a tab or a line end in it cannot
// start a column or a line of its own, and an empty one is "-".
TEST(RunLog, LineColumns) {
  RunRecord r{"/home/me/tpk", "VK2BBS", RunOutcome::DryRun, 15, 21, 5, 2, 0};
  EXPECT_EQ(RunLogLine("2026-12-25T06:30:00+11:00", r),
            "2026-12-25T06:30:00+11:00\t/home/me/tpk\tVK2BBS\tdry run\t15\t21\t5\t2\t0");
  RunRecord odd{"/home/a\tb\nc", "", RunOutcome::Interrupted, 0, 0, 0, 0, 143};
  EXPECT_EQ(RunLogLine("T", odd), "T\t/home/a?b?c\t-\tinterrupted\t0\t0\t0\t0\t143");
}

// A line cut short by a full disc is taken back; one that an earlier
// program left cut short is ended before the next line, never glued to it.
TEST(RunLog, ALineCutShortNeverGluesTheNextOnto) {
  support::TempDir dir("runlog");
  const std::string log = (dir.Path() / "runs.log").string();
  const std::string cut = "2026-12-25T06:30:00+11:00\t/home/me/tpk\tVK2BBS\tcomplete\t1";
  support::WriteWholeFile(log, cut);
  const RunRecord r{"/home/me/tpk", "VK2RC", RunOutcome::Complete, 4, 0, 2, 1, 0};
  std::string problem;
  WriteRunLog(log, r, problem);
  EXPECT_EQ(problem, "");
  const std::string ended = support::ReadWholeFile(log);
  ASSERT_EQ(ended.rfind(cut + "\n", 0), 0u) << ended;
  EXPECT_EQ(ended.substr(ended.find('\t', cut.size() + 1)), "\t/home/me/tpk\tVK2RC\tcomplete\t4\t0\t2\t1\t0\n");

  // A file size limit cuts the next write short, as a full disc does.
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  small.rlim_cur = ended.size() + 20;
  void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  WriteRunLog(log, r, problem);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
  signal(SIGXFSZ, handler);
  EXPECT_NE(problem.find("cannot be written"), std::string::npos) << problem;
  EXPECT_EQ(support::ReadWholeFile(log), ended);
}

// Upper-casing keeps the whole text; a name is cut to its 80 characters
// only where it is asked for.
TEST(FileOps, UpperCaseTurnsOnlyLettersAndCutNameKeepsEightyCharacters) {
  EXPECT_EQ(UpperCase("abc-xyz"), "ABC-XYZ");
  EXPECT_EQ(UpperCase("\x81\xE9z"), "\x81\xE9Z");
  EXPECT_EQ(UpperCase(std::string(100, 'q')), std::string(100, 'Q'));
  EXPECT_EQ(CutName(UpperCase(std::string(100, 'q'))), std::string(80, 'Q'));
}

TEST(FileOps, BuildRunFilesNamesTheFilesAndTheirBackups) {
  ProgramConfigRecord config;
  RunFileNames f;
  KeptBackupNames k;
  BuildRunFiles(config, "ABC", CaptureFileOf(config, "ABC"), f, k);
  EXPECT_EQ(f.execAuto.dos, "C:\\TPK\\EXECAUTO.TPK");
  EXPECT_EQ(f.list.dos, "C:\\TPK\\LISTS\\ABC.LST");
  EXPECT_EQ(f.capture.dos, "C:\\TPK\\CAPTURE\\ABC");
  EXPECT_EQ(f.num.dos, "C:\\TPK\\LISTS\\ABC.NUM");
  EXPECT_EQ(f.tagFile.dos, "C:\\TPK\\LISTS\\RXMSG.TPK");
  EXPECT_EQ(f.privateList.dos, "C:\\TPK\\LISTS\\MSG_PRIV.LST");
  EXPECT_EQ(k.execAuto.dos, "C:\\TPK\\EXECAUTO.TP_");
  EXPECT_EQ(k.list.dos, "C:\\TPK\\LISTS\\ABC.LS_");
  EXPECT_EQ(k.capture.dos, "C:\\TPK\\CAPTURE\\AB_");
  EXPECT_EQ(k.num.dos, "C:\\TPK\\LISTS\\ABC.NU_");
  EXPECT_EQ(k.shortName, "AB_");
  EXPECT_EQ(f.list.dir, RunDir::Lists);
  EXPECT_EQ(f.capture.dir, RunDir::Capture);
  EXPECT_EQ(f.execAuto.dir, RunDir::Main);

  // Names are cut as DOS cuts them, so that the private-mail list's name
  // reaches the same files from both passes, whatever its length.
  config.privateListName = "PRIVATEMAILS";
  BuildRunFiles(config, "PRIVATEMAI", CaptureFileOf(config, "PRIVATEMAI"), f, k);
  EXPECT_EQ(f.list.dos, "C:\\TPK\\LISTS\\PRIVATEM.LST");
  EXPECT_EQ(f.privateList.dos, f.list.dos);
  EXPECT_EQ(f.privateNum.dos, f.num.dos);
  EXPECT_EQ(f.capture.dos, "C:\\TPK\\CAPTURE\\PRIVATEM");
  EXPECT_EQ(k.shortName, "PRIVATEMA_");
  // A long directory still cuts the whole name to its 80 characters.
  config.listsDir = "C:\\" + std::string(76, 'D') + "\\";
  BuildRunFiles(config, "ABC", CaptureFileOf(config, "ABC"), f, k);
  EXPECT_EQ(f.list.dos.size(), 80u);
}

TEST(FileOps, DeleteAndReplace) {
  unit::TempDrive drive;
  EXPECT_FALSE(DeleteFile(F("C:\\NONE.TXT")));  // nothing there: nothing happens
  drive.Write("RO.TXT", "r");
  chmod((drive.root / "RO.TXT").c_str(), 0444);
  EXPECT_FALSE(DeleteFile(F("C:\\RO.TXT")));
  EXPECT_FALSE(drive.Exists("RO.TXT"));

  drive.Write("TARGET", "old");
  EXPECT_EQ(ReplaceFile(F("C:\\MISSING"), F("C:\\TARGET")).status, 2);
  EXPECT_EQ(drive.Read("TARGET"), "old");
  drive.Write("SOURCE", "new");
  EXPECT_FALSE(ReplaceFile(F("C:\\SOURCE"), F("C:\\TARGET")));
  EXPECT_EQ(drive.Read("TARGET"), "new");
  EXPECT_FALSE(drive.Exists("SOURCE"));
}

TEST(FileOps, CopyFileCopiesBytesAndStamp) {
  unit::TempDrive drive;
  std::string data;
  for (int i = 0; i < 5000; ++i) data += char(i * 7);
  drive.Write("BIG", data);
  drive.Write("EMPTY", "");
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, (drive.root / "BIG").c_str(), times, 0);
  utimensat(AT_FDCWD, (drive.root / "EMPTY").c_str(), times, 0);
  EXPECT_FALSE(CopyFile(F("C:\\BIG"), F("C:\\BIG.CPY")));
  EXPECT_FALSE(CopyFile(F("C:\\EMPTY"), F("C:\\EMPTY.CPY")));
  EXPECT_EQ(drive.Read("BIG.CPY"), data);
  EXPECT_EQ(drive.Read("EMPTY.CPY"), "");
  for (const char* name : {"BIG.CPY", "EMPTY.CPY"}) {
    struct stat st;
    ASSERT_EQ(stat((drive.root / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << name;
  }
  EXPECT_EQ(CopyFile(F("C:\\NONE"), F("C:\\NONE.CPY")).status, 2);
  EXPECT_FALSE(drive.Exists("NONE.CPY"));
  // A copy only reads its source: a read-only file copies too.
  chmod((drive.root / "BIG").c_str(), 0444);
  EXPECT_FALSE(CopyFile(F("C:\\BIG"), F("C:\\RO.CPY")));
  EXPECT_EQ(drive.Read("RO.CPY"), data);
}

// A run's files as the journal covers them: the list that the run rewrites,
// the kept backup that it replaces, a file the run creates, and a
// temporary file.
struct RollbackDrive {
  unit::TempDrive drive;
  ProgramConfigRecord config;
  Journal journal;

  RollbackDrive() {
    drive.Write("A.LST", "original list");
    drive.Write("A.LS_", "previous run's backup");
    config.mainDir = "C:\\";
  }

  TreeDirectories Tree() const {
    TreeDirectories t;
    t.main = t.lists = t.capture = t.work = drive.root.string();
    return t;
  }
  static std::vector<RunFileSpec> Files(std::string_view = {}) {
    return {{F("C:\\A.LST"), RunFileRole::File, -1, {}},
            {F("C:\\A.LS_"), RunFileRole::Backup, -1, {}},
            {F("C:\\NEW.NUM"), RunFileRole::File, -1, {}},
            {F("C:\\TEMP.TMP"), RunFileRole::Temporary, -1, {}}};
  }
  RecoveryResult Recover() const { return RecoverInterruptedRun(config, Tree(), Files); }
  RunError Begin() {
    std::vector<RunFileSpec> files = Files();
    if (RunError e = ResolveRunFiles(config, files, Tree())) return e;
    return journal.Begin(config, "A", files, Tree());
  }
  // What a run does to them before it fails.
  static void Change() {
    ASSERT_FALSE(ReplaceFile(F("C:\\A.LST"), F("C:\\A.LS_")));
    platform::RecordFile f;
    ASSERT_EQ(platform::RecordCreate(f, "C:\\A.LST", 1), 0);
    ASSERT_EQ(platform::RecordClose(f), 0);
    ASSERT_EQ(platform::RecordCreate(f, "C:\\NEW.NUM", 1), 0);
    ASSERT_EQ(platform::RecordClose(f), 0);
    ASSERT_EQ(platform::RecordCreate(f, "C:\\TEMP.TMP", 1), 0);
    ASSERT_EQ(platform::RecordClose(f), 0);
  }
  void ExpectBefore() const {
    EXPECT_EQ(drive.Read("A.LST"), "original list");
    EXPECT_EQ(drive.Read("A.LS_"), "previous run's backup");
    for (const char* gone : {"NEW.NUM", "TEMP.TMP", "A.LS#", "A.LS~", "HDR-SIFT.JNL"})
      EXPECT_FALSE(drive.Exists(gone)) << gone;
  }
};

TEST(Rollback, PutsBackEveryFileAndThePreviousBackups) {
  RollbackDrive d;
  ASSERT_FALSE(d.Begin());
  RollbackDrive::Change();
  EXPECT_FALSE(d.journal.RollBack());
  d.ExpectBefore();
}

// A run that ends without its rollback (killed, a power cut): the journal
// stays, and the next start puts the files back and names the ones that had
// changed.
TEST(Rollback, AnInterruptedRunIsPutBackAtTheNextStart) {
  RollbackDrive d;
  ASSERT_FALSE(d.Begin());
  RollbackDrive::Change();
  d.journal = Journal{};  // the process is gone: only the disc remembers the run
  EXPECT_TRUE(d.drive.Exists("HDR-SIFT.JNL"));
  EXPECT_TRUE(d.drive.Exists("A.LS#"));
  RecoveryResult r = d.Recover();
  EXPECT_TRUE(r.journalFound);
  EXPECT_FALSE(r.failure);
  EXPECT_EQ(r.restored, (std::vector<std::string>{"A.LST", "NEW.NUM"}));
  d.ExpectBefore();
  EXPECT_FALSE(d.Recover().journalFound);
}

TEST(Rollback, AFinishedRunLeavesItsResultAndNoCopies) {
  RollbackDrive d;
  ASSERT_FALSE(d.Begin());
  RollbackDrive::Change();
  EXPECT_FALSE(d.journal.Finish());
  EXPECT_FALSE(d.journal.Active());
  EXPECT_TRUE(d.journal.Committed());
  EXPECT_EQ(d.drive.Read("A.LST"), "");
  EXPECT_EQ(d.drive.Read("A.LS_"), "original list");
  for (const char* gone : {"TEMP.TMP", "A.LS#", "A.LS~", "HDR-SIFT.JNL"}) EXPECT_FALSE(d.drive.Exists(gone)) << gone;
}

// The removal of a finished run's journal is not flushed: should a power cut
// bring the committed journal back, its copies gone, the next start removes
// it and leaves the run's result as it is.
TEST(Rollback, AFinishedRunsJournalThatComesBackIsRemovedAtTheNextStart) {
  RollbackDrive d;
  ASSERT_FALSE(d.Begin());
  const std::string journal = d.drive.Read("HDR-SIFT.JNL");
  RollbackDrive::Change();
  ASSERT_FALSE(d.journal.Finish());
  ASSERT_FALSE(d.drive.Exists("HDR-SIFT.JNL"));
  d.drive.Write("HDR-SIFT.JNL", journal + "commit\n");
  RecoveryResult r = d.Recover();
  EXPECT_TRUE(r.journalFound);
  EXPECT_FALSE(r.failure);
  EXPECT_TRUE(r.restored.empty());
  EXPECT_EQ(d.drive.Read("A.LST"), "");
  EXPECT_EQ(d.drive.Read("A.LS_"), "original list");
  EXPECT_TRUE(d.drive.Exists("NEW.NUM"));
  for (const char* gone : {"TEMP.TMP", "A.LS#", "A.LS~", "HDR-SIFT.JNL"}) EXPECT_FALSE(d.drive.Exists(gone)) << gone;
}

TEST(Rollback, AReadOnlyFileStopsTheRunBeforeAnythingChanges) {
  RollbackDrive d;
  chmod((d.drive.root / "A.LST").c_str(), 0444);
  RunError e = d.Begin();
  EXPECT_EQ(ErrorLine(e.status, e.name + e.note), "Error! Access denied C:\\A.LST");
  EXPECT_FALSE(d.journal.Active());
  d.ExpectBefore();
}

TEST(Rollback, RestoredMessageListsTheNames) {
  EXPECT_EQ(RestoredMessage({"VK2BBS.LST"}), "Restored VK2BBS.LST from an interrupted run.");
  EXPECT_EQ(RestoredMessage({"VK2BBS.LST", "VK2BBS.NUM", "RXMSG.TPK"}),
            "Restored VK2BBS.LST, VK2BBS.NUM and RXMSG.TPK from an interrupted run.");
}

}  // namespace
