#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "config/program_config.h"
#include "driver/fatal_error.h"
#include "driver/file_ops.h"
#include "driver/program.h"
#include "driver/run_state.h"
#include "platform/dos_files.h"
#include "test_support.h"

namespace {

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

TEST(FileOps, UpperCaseTurnsOnlyLettersAndKeepsEightyCharacters) {
  EXPECT_EQ(UpperCase("abc-xyz"), "ABC-XYZ");
  EXPECT_EQ(UpperCase("\x81\xE9z"), "\x81\xE9Z");
  EXPECT_EQ(UpperCase(std::string(100, 'q')), std::string(80, 'Q'));
}

TEST(FileOps, BuildRunFilesNamesTheFilesAndTheirBackups) {
  ProgramConfig = ProgramConfigRecord{};
  ::Run.SelectedBbs = "ABC";
  FileOps.RunFiles[3] = "C:\\TPK\\CAPTURE\\ABC";
  BuildRunFiles();
  EXPECT_EQ(FileOps.RunFiles[1], "C:\\TPK\\EXECAUTO.TPK");
  EXPECT_EQ(FileOps.RunFiles[2], "C:\\TPK\\LISTS\\ABC.LST");
  EXPECT_EQ(FileOps.RunFiles[4], "C:\\TPK\\LISTS\\ABC.NUM");
  EXPECT_EQ(FileOps.RunFiles[5], "C:\\TPK\\LISTS\\RXMSG.TPK");
  EXPECT_EQ(FileOps.RunFiles[6], "C:\\TPK\\LISTS\\MSG_PRIV.LST");
  EXPECT_EQ(FileOps.KeptBackups[1], "C:\\TPK\\EXECAUTO.TP_");
  EXPECT_EQ(FileOps.KeptBackups[2], "C:\\TPK\\LISTS\\ABC.LS_");
  EXPECT_EQ(FileOps.KeptBackups[3], "C:\\TPK\\CAPTURE\\AB_");
  EXPECT_EQ(FileOps.KeptBackups[4], "C:\\TPK\\LISTS\\ABC.NU_");
  EXPECT_EQ(FileOps.KeptBackups[0], "AB_");

  // 40 + 40 characters: the name is cut to 80 and loses ".LST".
  ProgramConfig.ListsDir = "C:\\" + std::string(36, 'D') + "\\";
  ProgramConfig.PrivateListName = std::string(40, 'P');
  BuildRunFiles();
  EXPECT_EQ(FileOps.RunFiles[6].size(), 80u);
  EXPECT_EQ(FileOps.RunFiles[6].substr(76), "PPPP");
  ProgramConfig = ProgramConfigRecord{};
  ResetRunState();
}

TEST(FileOps, DeleteAndReplace) {
  unit::TempDrive drive;
  DeleteFile("C:\\NONE.TXT");  // nothing there: nothing happens
  drive.Write("RO.TXT", "r");
  chmod((drive.root / "RO.TXT").c_str(), 0444);
  DeleteFile("C:\\RO.TXT");
  EXPECT_FALSE(drive.Exists("RO.TXT"));

  drive.Write("TARGET", "old");
  EXPECT_EQ(ReplaceFile("C:\\MISSING", "C:\\TARGET"), 2);
  EXPECT_EQ(drive.Read("TARGET"), "old");
  drive.Write("SOURCE", "new");
  EXPECT_EQ(ReplaceFile("C:\\SOURCE", "C:\\TARGET"), 0);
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
  EXPECT_EQ(CopyFile("C:\\BIG", "C:\\BIG.CPY"), 0);
  EXPECT_EQ(CopyFile("C:\\EMPTY", "C:\\EMPTY.CPY"), 0);
  EXPECT_EQ(drive.Read("BIG.CPY"), data);
  EXPECT_EQ(drive.Read("EMPTY.CPY"), "");
  for (const char* name : {"BIG.CPY", "EMPTY.CPY"}) {
    struct stat st;
    ASSERT_EQ(stat((drive.root / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << name;
  }
  EXPECT_EQ(CopyFile("C:\\NONE", "C:\\NONE.CPY"), 2);
  EXPECT_FALSE(drive.Exists("NONE.CPY"));
  chmod((drive.root / "BIG").c_str(), 0444);
  EXPECT_EQ(CopyFile("C:\\BIG", "C:\\RO.CPY"), 5);
  EXPECT_FALSE(drive.Exists("RO.CPY"));
}

// The rollback after a fatal error: copied files come back, files that did
// not exist are removed, a file that could not be copied is left alone.
TEST(FatalErrorDeathTest, RollsBackEveryFileOfTheTable) {
  unit::TempDrive drive;
  drive.Write("A.LST", "run wrote this");
  drive.Write("A.LS#", "original");
  drive.Write("NEW.NUM", "created by the run");
  drive.Write("RO.TPK", "the only copy");
  drive.Write("CAPTURE", "capture as it was");
  drive.Write("CAPTURE#", "capture as it was");
  std::string transcript = (drive.root / "screens.txt").string();
  auto fail = [&] {
    unit::StartHeadless("x", transcript);
    ::Run.BackupsMade = true;
    ::Run.RollbackCount = 4;
    FileOps.RollbackTable[1] = {"C:\\A.LST", "C:\\A.LS#", 0};
    FileOps.RollbackTable[2] = {"C:\\CAPTURE", "C:\\CAPTURE#", 0};
    FileOps.RollbackTable[3] = {"C:\\NEW.NUM", "C:\\NEW.NU#", 2};
    FileOps.RollbackTable[4] = {"C:\\RO.TPK", "C:\\RO.TP#", 5};
    ::Run.IoStatus = 100;
    FatalError("C:\\A.NU_ \r\n");
  };
  EXPECT_EXIT(fail(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(drive.Read("A.LST"), "original");
  EXPECT_FALSE(drive.Exists("A.LS#"));
  EXPECT_EQ(drive.Read("CAPTURE"), "capture as it was");
  EXPECT_FALSE(drive.Exists("CAPTURE#"));
  EXPECT_FALSE(drive.Exists("NEW.NUM"));
  EXPECT_EQ(drive.Read("RO.TPK"), "the only copy");
  std::string screens = drive.Read("screens.txt");
  const std::string line = "Error! Disc read error C:\\A.NU_";
  size_t row9 = screens.find('\n', 0);
  for (int i = 0; i < 9; ++i) row9 = screens.find('\n', row9 + 1);
  EXPECT_EQ(screens.substr(row9 + 1 + 40 - line.size() / 2, line.size()), line);
}

TEST(FatalErrorDeathTest, BeforeTheSetUpRestoresNothing) {
  unit::TempDrive drive;
  drive.Write("A.LST", "kept");
  drive.Write("A.LS#", "stale copy");
  auto fail = [] {
    unit::StartHeadless("x");
    ::Run.BackupsMade = false;
    ::Run.RollbackCount = 0;
    FileOps.RollbackTable[1] = {"C:\\A.LST", "C:\\A.LS#", 0};
    ::Run.IoStatus = 2;
    FatalError("C:\\A.LST");
  };
  EXPECT_EXIT(fail(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(drive.Read("A.LST"), "kept");
  EXPECT_EQ(drive.Read("A.LS#"), "stale copy");
}

}  // namespace
