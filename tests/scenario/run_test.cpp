// Whole runs through the real program: the capture merged into the list, the
// cleaning, the tagging with RXMSG.TPK, the .NUM file, the private-mail pass,
// the result lines and the keystrokes left for TPK.
#include <gtest/gtest.h>

#include "harness.h"
#include "run_support.h"

namespace scenario {
namespace {

using namespace run;

// The 17 leading blanks are part of the expected text, because ExpectRows compares a screen row
// from its first column on. The same goes for the blanks that the helpers below put in front.
std::string Added(int n, const std::string& list) {
  return At(17, std::to_string(n) + " new header line(s) added to " + list + ".LST file.");
}
std::string Removed(int n, const std::string& list) {
  return At(17, std::to_string(n) + " header line(s) removed from " + list + ".LST file.");
}
std::string Renamed(const std::string& shortName) { return At(24, "Capture file renamed to " + shortName); }
// n counts the entries in the new RXMSG.TPK, not just those of the list being worked on. In the
// clean-only test two entries carried over from other lists and two of the cleaned list give 4.
std::string Tagged(int n) { return At(17, std::to_string(n) + " tagged message(s) for download. RXMSG.TPK updated."); }
std::string OldCount(int n) { return At(22, "Header lines in old LST file = " + std::to_string(n)); }
// n counts the header lines after the list heading, whatever becomes of them: private mail,
// excluded lines, duplicates and lines with an unreadable date are included. A line before the
// heading and a repeated heading are not.
std::string CaptureCount(int n) { return At(22, "Header lines in capture file = " + std::to_string(n)); }

// With nothing but a capture to start from, the numbers arrive as 542869, 542870, 542801 and must
// be stored in rising order, so h3 leads the list. No backup is expected, since there is no
// earlier file to keep, and ExpectFiles would report one as unexpected.
TEST(RunFirst, NoListNoNumberFileNoTagFile) {
  Tree tree;
  InstallTree(tree, {"VK2BBS"});
  const Header h1{"542869", "B$", "102730", "NEWS", "@WW", "VK2XYZ", "1223/1655", "Re: MAIN NEWS - 19th Dec"};
  const Header h2{"542870", "B", "1200", "ALL", "@AUS", "VK3AA", "1222/0815", "Repeater notes"};
  const Header h3{"542801", "BF", "88", "WANTED", "@VK", "VK2ZZ", "0102/0900", "New Year net"};
  const Header readMail{"542850", "PY", "400", "VK2XYZ", "@VK2BBS", "VK3AA", "1220/1100", "read private"};
  const Header ack{"542860", "A", "300", "SYSOP", "", "VK2XYZ", "1221/1200", "ack"};
  // This has the highest number in the capture, so reading it by mistake would show twice: as a
  // fourth record in the list and as 542999 in the .NUM file.
  const Header early{"542999", "B$", "1000", "ALL", "@WW", "VK3AA", "1222/1000", "before the heading"};
  const std::string capture = CrLf({"[FBB-7.00-AB1FHMRX$]", early.Line(), kPattern, h1.Line(), h2.Line(), h3.Line(),
                                    readMail.Line(), ack.Line(), "(C)ontinue, (A)bort ?", "VK2BBS>"});
  tree.Write(kCapture + "VK2BBS", capture);
  const std::string cfg = tree.Read(kCfg), tpkCfg = tree.Read(kTpkCfg);

  // Down and Enter choose the list and x answers the final pause. A number of days for the
  // cleaning would be typed before them, as the 07 in later tests.
  RunResult r = RunProgram(tree, "{Down}{Enter}x");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;

  // The converter's columns, once spelt out in full.
  EXPECT_EQ(h1.Rec(0, "261223"),
            std::string(1, '\0') + Pad("542869 B 102730 NEWS  @WW     VK2XYZ 261223 Re: MAIN NEWS - 19th Dec", 79));
  // December clock: a header of January belongs to next year. P and A lines stay out.
  ExpectFiles(tree, {{kCfg, cfg},
                     {kTpkCfg, tpkCfg},
                     {kCapture + "VK2BB_", capture},
                     {kLst, h3.Rec(0, "270102") + h1.Rec(0, "261223") + h2.Rec(0, "261222")},
                     {kNum, NumFile(542870, 542870, 0)}});
  // The count of 5 takes in h1, h2, h3 and the P and A lines, of which 3 are added. Row 7 stays
  // blank because there is no old list to count. Results start at row 11 and take every second
  // row, so a result that does not apply moves the later ones up.
  const Screen& s = Final(r);
  ExpectRows(s, {{9, CaptureCount(5)}, {11, Added(3, "VK2BBS")}, {13, Renamed("VK2BB_")}, {15, PressAKeyRow()}});
  EXPECT_EQ(s.Attribute(17, 11), 0x3F);
  // The text begins in column 24 and is 30 characters long, 24 up to the name and 6 for VK2BB_, so
  // columns 24 and 53 are its first and last characters.
  EXPECT_EQ(s.Attribute(24, 13), 0x2E);
  EXPECT_EQ(s.Attribute(53, 13), 0x2E);
  // The keystrokes are left because the chosen list is that of the home BBS; the tests that choose
  // VK3BBS expect an empty buffer.
  EXPECT_EQ(r.keyBuffer, kTpkKeys);
}

// A header line whose date does not read is left out, and its count stands
// under the capture's count, where it moves no result line.
TEST(RunFirst, AHeaderLineThatCannotBeReadIsLeftOutAndCounted) {
  Tree tree;
  InstallTree(tree, {"VK2BBS"});
  const Header h1{"542869", "B$", "2730", "NEWS", "@WW", "VK2XYZ", "1223/1655", "Main news"};
  // Only the month is spoilt. The number and the other columns are well formed, so the date alone
  // must be enough to leave the line out.
  const Header garbled{"542870", "B", "1200", "ALL", "@AUS", "VK3AA", "??22/0815", "Repeater notes"};
  const Header h3{"542871", "BF", "88", "WANTED", "@VK", "VK2ZZ", "1221/0900", "Wanted"};
  const std::string capture = Capture({h1.Line(), garbled.Line(), h3.Line()});
  tree.Write(kCapture + "VK2BBS", capture);

  RunResult r = RunProgram(tree, "{Down}{Enter}x");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  // The two good records stand next to each other. A placeholder between them would shift the
  // record numbers that tag entries refer to.
  EXPECT_EQ(tree.Read(kLst), h1.Rec(0, "261223") + h3.Rec(0, "261221"));
  ExpectRows(Final(r), {{9, CaptureCount(3)},
                        {10, At(22, "1 header line(s) could not be read")},
                        {11, Added(2, "VK2BBS")},
                        {13, Renamed("VK2BB_")},
                        {15, PressAKeyRow()}});
}

// The lowest captured number, 542801, divides the old list. Kept records before it are copied as
// they stand (r2, r4, r6 and bad); from there on the old records are held and merged with the
// capture by number. Of 13 old records 7 go and 6 stay, and 2 of the 8 captured headers join them,
// which makes a new list of 8.
TEST(RunMerge, OldLinesWinKilledOnesBlockAndCleaningRemovesOldAndExcluded) {
  Tree tree;
  // The NOMSG line takes effect in spite of its leading #. Its value SALE excludes a header as
  // addressee (r3), as routing (r10) and as sender (r11).
  InstallTree(tree, {"VK2BBS"}, {"MYCALL VK2XYZ", "FE VK2BBS", "# NOMSG SALE"});
  // The status byte decides what cleaning may do. A record with 0x00 can go for its age or an
  // exclusion value; R and 0x04 keep one past its age, Y keeps one that matches an exclusion
  // value, and K removes it whatever its date.
  auto old = [](uint8_t status, const char* number, const char* to, const char* at, const char* from,
                const char* date, const char* title) {
    return Record(status, number, 'B', "100", to, at, from, date, title);
  };
  // Seven days back from 2026-12-22 the cut-off is 261215.
  const std::string r1 = old(0x00, "542700", "ALL", "@WW", "VK3AA", "261201", "old plain");       // age
  const std::string r2 = old('R', "542710", "ALL", "@WW", "VK3AA", "260101", "read long ago");    // stays
  const std::string r3 = old(0x00, "542720", "SALE", "@AUS", "VK3AA", "261220", "for sale");      // excluded
  const std::string r4 = old('Y', "542730", "SALE", "@AUS", "VK3AA", "261220", "for sale, kept"); // stays
  const std::string r5 = old('K', "542740", "ALL", "@WW", "VK3AA", "261221", "killed");           // killed
  // Together with r9 this fixes the edge of the comparison: a record dated on the cut-off day
  // stays and one dated a day earlier, 261214, goes.
  const std::string r6 = old(0x00, "542750", "ALL", "@WW", "VK3AA", "261215", "cut-off day");     // stays
  const std::string r7 = old(0x00, "542801", "ALL", "@WW", "VK3AA", "261222", "old line wins");   // held
  // This record leaves the list but must still take part in the merge, because its number blocks
  // the captured header 542869. If it were dropped before the numbers are compared, a killed
  // message would come back as new.
  const std::string r8 = old('K', "542869", "ALL", "@WW", "VK3AA", "261222", "killed, held");     // held, dropped
  const std::string r9 = old(0x00, "542880", "ALL", "@WW", "VK3AA", "261214", "older, held");     // age
  const std::string r10 = old(0x00, "542890", "ALL", "@SALE", "VK3AA", "261221", "routed SALE");  // excluded
  const std::string r11 = old(0x00, "542895", "ALL", "@WW", "SALE", "261221", "from SALE");       // excluded
  // A number text that does not read counts as 0: the record is copied where it stands.
  const std::string bad = old(0x00, "5428x9", "ALL", "@WW", "VK3AA", "261221", "bad number");     // stays
  const std::string r12 = old(0x04, "542897", "ALL", "@WW", "VK3AA", "261101", "tagged, old");    // held
  const std::string oldList = Join({r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, bad, r12});
  tree.Write(kLst, oldList);
  // The fields differ so widely that each treatment shows: the first is raised, the second is
  // worked out afresh instead of continuing from 100, and the third stays 7.
  tree.Write(kNum, NumFile(542850, 100, 7));

  auto cap = [](const char* number, const char* at, const char* date, const char* title) {
    return Header{number, "B$", "5000", "ALL", at, "VK3BB", date, title};
  };
  // The title differs from that of the later header with the same number, so the expected list
  // shows which of the two copies was taken.
  const Header c3 = cap("542875", "@WW", "1222/1000", "first copy wins");
  const Header c4 = cap("542870", "@WW", "1201/1000", "captured before the cut-off");  // cleaned: not added
  const Header c6 = cap("542871", "@WW", "0102/1000", "next year");
  // Six of the eight headers do not reach the list: 542801, 542869 and 542897 have an old twin, c4
  // is dated 261201, 542876 is excluded and the second 542875 repeats c3. The heading in the
  // middle must not end the reading, since c6 comes after it and is added.
  const std::string capture =
      Capture({cap("542801", "@WW", "1222/0900", "twin of an old line").Line(),
               cap("542869", "@WW", "1222/0900", "killed message again").Line(), c3.Line(), c4.Line(),
               cap("542876", "@SALE", "1222/1000", "excluded").Line(), kPattern, c6.Line(),
               cap("542875", "@WW", "1222/1100", "second copy").Line(),
               cap("542897", "@WW", "1222/1100", "twin of a tagged line").Line()});
  tree.Write(kCapture + "VK2BBS", capture);
  // The snapshot has to be taken before the run. It is then edited into the expected result, so
  // files not named below, such as the two configuration files, are checked to be unchanged.
  auto files = tree.Files();

  // The digits 07 set the cleaning to seven days before the list is chosen. The configuration has
  // no tag values, so no tagging question comes up and the script holds no answer for one.
  RunResult r = RunProgram(tree, "07{Down}{Enter}x");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;

  // c6 was captured after c3 but stands before it, as 542871 is lower than 542875. Its listed 0102
  // lies in January, so with a December clock it is stored as 270102.
  const std::string newList = Join({r2, r4, r6, bad, r7, c6.Rec(0, "270102"), c3.Rec(0, "261222"), r12});
  files.erase(kCapture + "VK2BBS");
  files[kCapture + "VK2BB_"] = capture;
  files[kLst] = newList;
  files[kLists + "VK2BBS.LS_"] = oldList;
  // Field 1 raised to the highest captured number, field 2 less the 4 copied records.
  files[kNum] = NumFile(542897, 542893, 7);
  files[kLists + "VK2BBS.NU_"] = NumFile(542850, 100, 7);
  // The tag scan starts at the fourth record; the tagged old record is the eighth.
  files[kRx] = TagEntry(0, "VK2BBS", "VK2BBS", 542897, 8);
  ExpectFiles(tree, files);
  ExpectRows(Final(r), {{7, OldCount(13)},
                        {9, CaptureCount(8)},
                        {11, Removed(7, "VK2BBS")},
                        {13, Added(2, "VK2BBS")},
                        {15, Renamed("VK2BB_")},
                        {17, Tagged(1)},
                        {19, PressAKeyRow()}});
  EXPECT_EQ(r.keyBuffer, kTpkKeys);
}

// Cleaning does not undo itself: a plain header it removes for its age does
// not come back from the capture, nor does a plain captured one as old. The
// list out of number order takes the held merge, in order the streamed one;
// both give the same list.
struct CleanedCase {
  const char* name;
  // GoogleTest prints a parameter through this operator; without it a failure would show the raw
  // bytes of the struct. A friend function is no member, so the struct remains an aggregate and
  // the brace lists below fill its fields in the order they are declared.
  friend std::ostream& operator<<(std::ostream& o, const CleanedCase& c) { return o << c.name; }
  bool inOrder;
};

class RunCleaningTest : public ::testing::TestWithParam<CleanedCase> {};

// Both cases must give the same files and the same output; only the order of the old records
// differs. Captured headers have to pass the same age test as old ones, or 1010 (261201) and 1050
// (261130) would enter the list as records that the next cleaning removes.
TEST_P(RunCleaningTest, ACleanedHeaderDoesNotComeBackFromTheCapture) {
  Tree tree;
  InstallTree(tree, {"VK2BBS"}, {"MYCALL VK2XYZ", "FE VK2BBS", "BR RXMSG TO NEWS"});
  auto old = [](uint8_t status, const char* number, const char* date, const char* title) {
    return Record(status, number, 'B', "100", "ALL", "@WW", "VK3AA", date, title);
  };
  // Fourteen days back from 2026-12-20 the cut-off is 261206.
  const std::string o1 = old(0x00, "1000", "261210", "recent, below the capture");
  const std::string o2 = old(0x00, "1010", "261201", "old plain: removed");
  const std::string o3 = old('R', "1020", "261101", "read: kept whatever its age");
  const std::string o4 = old(0x00, "1030", "261215", "recent: kept");
  // The second order puts 1030 before 1020. The expected list has them in rising order in both
  // cases, so the merge has to sort what it holds.
  const std::string oldList = GetParam().inOrder ? o1 + o2 + o3 + o4 : o1 + o2 + o4 + o3;
  tree.Write(kLst, oldList);

  auto cap = [](const char* number, const char* to, const char* date, const char* title) {
    return Header{number, "B$", "5000", to, "@WW", "VK3BB", date, title};
  };
  const Header fresh = cap("1040", "ALL", "1219/1000", "new and recent");
  // Its date, 261125, is before the cut-off, yet it is added because its addressee is a tag value.
  // Tagging must therefore be settled before age is judged; the other way round this header would
  // be lost.
  const Header tagged = cap("1060", "NEWS", "1125/1000", "new, old, tagged");
  const std::string capture =
      Capture({cap("1010", "ALL", "1201/1000", "the removed one again").Line(),
               cap("1020", "ALL", "1101/1000", "twin of the read one").Line(),
               cap("1030", "ALL", "1215/1000", "twin of the recent one").Line(), fresh.Line(),
               cap("1050", "ALL", "1130/1000", "new but old").Line(), tagged.Line()});
  tree.Write(kCapture + "VK2BBS", capture);
  auto files = tree.Files();

  // No keys are given: the list, the fourteen days and the tagging answer come from the arguments,
  // and the results are read from the output text instead of the screen rows.
  RunResult r = RunProgram(tree, "", Batch({"--batch", "VK2BBS", "--clean", "14", "--tag", "yes"}));
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.output, "Automatically tag bulletins? [Y]es/[N]o [Q]uit Y\n"
                      "Header lines in old LST file = 4\n"
                      "Header lines in capture file = 6\n"
                      "1 header line(s) removed from VK2BBS.LST file.\n"
                      "2 new header line(s) added to VK2BBS.LST file.\n"
                      "Capture file renamed to VK2BB_\n"
                      "1 tagged message(s) for download. RXMSG.TPK updated.\n");

  files.erase(kCapture + "VK2BBS");
  files[kCapture + "VK2BB_"] = capture;
  files[kLst] = Join({o1, o3, o4, fresh.Rec(0, "261219"), tagged.Rec(0x04, "261125")});
  files[kLists + "VK2BBS.LS_"] = oldList;
  // The highest captured number is 1060. Only o1 lies below the lowest captured number, 1010, and
  // is copied, so the second field is 1060 - 1 = 1059.
  files[kNum] = NumFile(1060, 1059, 0);
  files[kRx] = TagEntry(0, "VK2BBS", "VK2BBS", 1060, 5);
  ExpectFiles(tree, files);
}

// GoogleTest takes the returned text as the last part of the test's name, so the names within a
// suite must be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(RunCleaning, RunCleaningTest,
                         ::testing::Values(CleanedCase{"StreamedMerge", true}, CleanedCase{"HeldMerge", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct QuitCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const QuitCase& c) { return o << c.name; }
  // Only the keys that choose the list stand here; the test appends the answers.
  const char* keys;
  const char* bbs;
  bool home;
};

class RunQuitTest : public ::testing::TestWithParam<QuitCase> {};

// The question comes up because the configuration has a tag value and a capture is waiting. The
// list, the .NUM file and RXMSG.TPK are set up beforehand so that a change to one of them would
// show.
TEST_P(RunQuitTest, AnswerQGivesTheCaptureItsNameBackAndChangesNothing) {
  const QuitCase& c = GetParam();
  Tree tree;
  InstallTree(tree, {"VK2BBS", "VK3BBS"}, {"MYCALL VK2XYZ", "FE VK2BBS", "BR RXMSG TO NEWS"});
  const std::string bbs = c.bbs;
  tree.Write(kLists + bbs + ".LST", Record(0, "100", 'B', "1", "NEWS", "@WW", "VK3AA", "261201", "old"));
  tree.Write(kLists + bbs + ".NUM", NumFile(100, 99, 0));
  tree.Write(kRx, TagEntry(0, bbs, bbs, 100, 1));
  tree.Write(kCapture + bbs, Capture({Header{"542869", "B$", "10", "NEWS", "@WW", "VK3AA", "1222", "t"}.Line()}));
  const auto before = tree.Files();

  // A key that is no answer asks again; the answer is upper-cased.
  RunResult r = RunProgram(tree, std::string(c.keys) + "zqx");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  // This compares the whole tree, so it also rules out backups and an undo record, which
  // ExpectFiles would pass over.
  EXPECT_EQ(tree.Files(), before);
  ExpectRows(Final(r), {{11, At(17, "Automatically tag bulletins? [Y]es/[N]o [Q]uit")}, {13, PressAKeyRow()}});
  // Quitting does not hold the keystrokes back: at the home BBS they are left for TPK even though
  // nothing was merged.
  EXPECT_EQ(r.keyBuffer, c.home ? kTpkKeys : "");
}

INSTANTIATE_TEST_SUITE_P(RunQuit, RunQuitTest,
                         ::testing::Values(QuitCase{"HomeBbs", "{Down}{Enter}", "VK2BBS", true},
                                           QuitCase{"OtherBbs", "{Down}{Down}{Enter}", "VK3BBS", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CleanOnlyCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const CleanOnlyCase& c) { return o << c.name; }
  std::vector<std::string> config;
  // The BBS expected in the rebuilt entries. With tag values it is the BBS whose list is cleaned,
  // although the old entry for 101 named VK2BBS; without them it is the home BBS.
  const char* downloadBbs;
};

class RunCleanOnlyTest : public ::testing::TestWithParam<CleanOnlyCase> {};

// Of the seven records a and g go for their age and k because it is killed. The tagged ones move
// up, 101 from record 2 to 1 and 1000002 from record 6 to 4, so old tag entries would point at the
// wrong records if they were not rebuilt.
TEST_P(RunCleanOnlyTest, WithoutCaptureCleansTheListAndRebuildsItsTags) {
  const CleanOnlyCase& c = GetParam();
  Tree tree;
  InstallTree(tree, {"VK2BBS", "VK3BBS"}, c.config);
  auto old = [](uint8_t status, const char* number, char type, const char* date, const char* title) {
    return Record(status, number, type, "100", "ALL", "@WW", "VK3AA", date, title);
  };
  // Cut-off 261215. Numbers of seven digits leave no room for the type letter.
  const std::string a = old(0x00, "100", 'B', "261201", "old plain");
  const std::string b = old(0x04, "101", 'B', "261130", "tagged, old");
  const std::string k = old('K', "102", 'B', "261221", "killed");
  const std::string d = old(0x00, "103", 'B', "261216", "recent");
  const std::string e = old(0x00, "1000001", ' ', "261220", "high number");
  const std::string f = old(0x04, "1000002", ' ', "261221", "high number, tagged");
  const std::string g = old(0x00, "1000003", ' ', "261210", "high number, old");
  const std::string oldList = Join({a, b, k, d, e, f, g});
  tree.Write(kLists + "VK3BBS.LST", oldList);
  tree.Write(kLists + "VK3BBS.NUM", NumFile(542000, 12, -1));
  // Each entry tests another rule: the first belongs to the cleaned list and is made anew, the
  // second belongs to another list and is carried over, the third goes because of its flag 1, and
  // the fourth shows that flag 2 is carried over unchanged.
  const std::string oldTags = Join({TagEntry(0, "VK2BBS", "VK3BBS", 101, 2), TagEntry(0, "VK2BBS", "VK2BBS", 5000, 3),
                                    TagEntry(1, "VK4BBS", "VK4BBS", 77, 1), TagEntry(2, "VK5BBS", "VK5BBS", 78, 9)});
  tree.Write(kRx, oldTags);
  auto files = tree.Files();

  RunResult r = RunProgram(tree, "07{Down}{Down}{Enter}x");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;

  files[kLists + "VK3BBS.LST"] = Join({b, d, e, f});
  files[kLists + "VK3BBS.LS_"] = oldList;
  // With no capture the first field stays 542000. The second becomes 542000 - 2 = 541998, matching
  // the two kept records numbered below it, 101 and 103; the seven-digit numbers do not lower it.
  // The third field keeps its -1.
  files[kLists + "VK3BBS.NUM"] = NumFile(542000, 541998, -1);
  files[kLists + "VK3BBS.NU_"] = NumFile(542000, 12, -1);
  // Other lists' entries carried over (flag 1 dropped), then this list's anew.
  files[kRx] = Join({TagEntry(0, "VK2BBS", "VK2BBS", 5000, 3), TagEntry(2, "VK5BBS", "VK5BBS", 78, 9),
                     TagEntry(0, c.downloadBbs, "VK3BBS", 101, 1), TagEntry(0, c.downloadBbs, "VK3BBS", 1000002, 4)});
  files[kLists + "RXMSG.TP_"] = oldTags;
  ExpectFiles(tree, files);
  ExpectRows(Final(r), {{7, OldCount(7)}, {9, Removed(3, "VK3BBS")}, {11, Tagged(4)}, {13, PressAKeyRow()}});
  // FindScreen goes through the recorded screens of the whole run, so a null result means the
  // question was never shown there. This holds in the case with tag values too, because without a
  // capture there are no new headers to tag.
  EXPECT_EQ(FindScreen(r, 17, 11, "Automatically"), nullptr);
  EXPECT_EQ(r.keyBuffer, "");
}

INSTANTIATE_TEST_SUITE_P(RunCleanOnly, RunCleanOnlyTest,
    ::testing::Values(CleanOnlyCase{"NoTagValuesDownloadAtHome", {"MYCALL VK2XYZ", "FE VK2BBS"}, "VK2BBS"},
                      CleanOnlyCase{"TagValuesDownloadHere", {"MYCALL VK2XYZ", "FE VK2BBS", "BR RXMSG TO NEWS"},
                                    "VK3BBS"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TagCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const TagCase& c) { return o << c.name; }
  const char* answer;
  bool tags;
};

class RunTaggingTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(RunTaggingTest, ValuesOfEveryKindTagBulletinsAndTheEntriesFollowTheRecords) {
  const TagCase& c = GetParam();
  Tree tree;
  // The last tag line is in lower case and must work like the others. Captured text gets no such
  // treatment: 542805, addressed to "news", does not match the value NEWS.
  InstallTree(tree, {"VK2BBS", "VK3BBS"},
        {"MYCALL VK2XYZ", "FE VK2BBS", "BR RXMSG TO NEWS", "BR RXMSG BBS WW", "BR RXMSG FROM G4ABC",
         "br rxmsg to tpk", "# NOMSG SALE"});
  // Cleaning off: no old record goes for its age or an exclusion value, not even
  // one without a date.
  const std::string o1 = Record(0x04, "542700", 'B', "100", "ALL", "@AUS", "VK3AA", "261101", "tagged earlier");
  const std::string o2 = Record(0x00, "542710", 'B', "100", "ALL", "@AUS", "VK3AA", "      ", "no date");
  const std::string o3 = Record(0x00, "542720", 'B', "100", "SALE", "@AUS", "VK3AA", "250101", "old, for sale");
  const std::string oldList = o1 + o2 + o3;
  tree.Write(kLst, oldList);
  const std::string oldTags = Join({TagEntry(0, "VK2BBS", "VK3BBS", 111, 5), TagEntry(1, "VK2BBS", "VK3BBS", 112, 6),
                                    TagEntry(0, "VK2BBS", "VK2BBS", 542700, 9), TagEntry(3, "GB7XYZ", "MSG_PRIV", 999, 2)});
  tree.Write(kRx, oldTags);
  auto h = [](const char* number, const char* to, const char* at, const char* from, const char* title) {
    return Header{number, "B$", "1000", to, at, from, "1222/0800", title};
  };
  const std::vector<Header> added = {
      h("542801", "NEWS", "@AUS", "VK3AA", "to NEWS"),          // tagged: To
      h("542802", "NEWS", "@AUS", "VK2XYZ", "to NEWS from me"), // not: own message
      h("542803", "ALL", "@WW", "VK2XYZ", "at WW from me"),     // tagged: routing
      h("542804", "ALL", "@AUS", "G4ABC", "from G4ABC"),        // tagged: From
      h("542805", "news", "@AUS", "VK3AA", "to news"),          // not: lower case
      h("542806", "ALL", "@AUS", "WW", "from WW"),              // tagged: a BBS value as sender
      h("542807", "TPK", "@AUS", "VK3AA", "to TPK"),            // tagged: lower-case keyword line
  };
  // These flags run parallel to the headers above by index. A header added there needs its flag
  // here, or the loop below reads past the end of the array.
  const bool tagged[] = {true, false, true, true, false, true, true};
  std::vector<std::string> lines;
  for (const Header& a : added) lines.push_back(a.Line());
  // The addressee is a tag value but the routing is excluded, and exclusion wins. It applies to
  // captured headers even with cleaning off, whereas the old record o3, also for SALE, stays. The
  // line still counts among the 8 captured ones.
  lines.push_back(h("542808", "NEWS", "@SALE", "VK3AA", "excluded though tagged").Line());
  const std::string capture = Capture(lines);
  tree.Write(kCapture + "VK2BBS", capture);
  auto files = tree.Files();

  RunResult r = RunProgram(tree, std::string("{Down}{Enter}") + c.answer + "x");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;

  std::string newList = oldList;
  // These three entries are expected for both answers. The one with flag 1 is gone, two are
  // carried over, and 542700 is made anew from its record's status 0x04, so its record number
  // changes from 9 to 1.
  std::string tags = TagEntry(0, "VK2BBS", "VK3BBS", 111, 5) + TagEntry(3, "GB7XYZ", "MSG_PRIV", 999, 2) +
                     TagEntry(0, "VK2BBS", "VK2BBS", 542700, 1);
  int count = 3;
  for (size_t i = 0; i < added.size(); ++i) {
    bool t = c.tags && tagged[i];
    newList += added[i].Rec(t ? 0x04 : 0x00, "261222");
    if (t) {
      // Record numbers start at 1 and three old records come first, so added[0] is record 4. With
      // Yes the new entries point at records 4, 6, 7, 9 and 10, and the count ends at 8.
      tags += TagEntry(0, "VK2BBS", "VK2BBS", std::stoi(added[i].number), int32_t(4 + i));
      ++count;
    }
  }
  files.erase(kCapture + "VK2BBS");
  files[kCapture + "VK2BB_"] = capture;
  files[kLst] = newList;
  files[kLists + "VK2BBS.LS_"] = oldList;
  // The excluded header 542808 still sets the first field; the second is lower by the three old
  // records copied.
  files[kNum] = NumFile(542808, 542805, 0);
  files[kRx] = tags;
  files[kLists + "RXMSG.TP_"] = oldTags;
  ExpectFiles(tree, files);
  ExpectRows(Final(r), {{7, OldCount(3)},
                        {9, CaptureCount(8)},
                        {11, Added(7, "VK2BBS")},
                        {13, Renamed("VK2BB_")},
                        {15, Tagged(count)},
                        {17, PressAKeyRow()}});
  EXPECT_EQ(r.keyBuffer, kTpkKeys);
}

INSTANTIATE_TEST_SUITE_P(RunTagging, RunTaggingTest,
                         ::testing::Values(TagCase{"Yes", "y", true}, TagCase{"No", "N", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The capture of the home BBS in the private-mail runs.
struct HomeMail {
  // Members are initialized in the order they are declared, so the headers must stand before
  // capture and m3, which are built from them.
  Header before{"542800", "PN", "300", "VK2XYZ", "@VK2BBS", "VK3AA", "1222/0700", "before the heading"};
  Header p1{"542901", "PN", "300", "VK2XYZ", "@VK2BBS", "VK3AA", "1222/0800", "Hello"};
  Header p2{"542902", "PY", "300", "VK2XYZ", "@VK2BBS", "VK3AA", "1222/0801", "already read"};
  Header p3{"542903", "PN", "300", "VK3ZZZ", "@VK2BBS", "VK3AA", "1222/0802", "not for me"};
  Header b1{"542904", "B$", "300", "NEWS", "@WW", "VK3AA", "1222/0803", "news"};
  Header p4{"542905", "PN", "300", "VK2XYZ", "@VK2BBS", "G4ABC", "1221/0804", "From England"};
  // Five header lines follow the heading, but only p4 is new private mail: p1 is already in the
  // private list as m3, p2 is marked as read, p3 is for another call and b1 is a bulletin.
  std::string capture = CrLf({before.Line(), kPattern, p1.Line(), p2.Line(), p3.Line(), b1.Line(), p4.Line()});
  // The private-mail list: a plus line, a killed one, mail carried in an earlier
  // run, and a plain line years old.
  std::string m1 = Record('+', "400", 'P', "100", "VK2XYZ", "@VK2BBS", "VK3AA", "260101", "plus");
  std::string m2 = Record('K', "401", 'P', "100", "VK2XYZ", "@VK2BBS", "VK3AA", "260102", "killed");
  std::string m3 = p1.Rec(0x10, "261222");
  std::string m4 = Record(0x00, "300", 'P', "100", "VK2XYZ", "@VK2BBS", "VK3AA", "200101", "very old");
  // Number 542901 occurs under two lists, so an entry has to be matched by list as well as by
  // number. The third entry has no record in the new VK2BBS list and drops out.
  std::string oldTags = Join({TagEntry(5, "GB7AAA", "MSG_PRIV", 542901, 7), TagEntry(0, "VK3BBS", "VK3BBS", 542901, 3),
                              TagEntry(0, "VK2BBS", "VK2BBS", 542000, 1)});

  void Install(const Tree& tree) const {
    InstallTree(tree, {"MSG_PRIV", "VK2BBS"}, {"MYCALL VK2XYZ", "FE VK2BBS", "BR RXMSG TO NEWS"});
    tree.Write(kCapture + "VK2BBS", capture);
    tree.Write(kLists + "MSG_PRIV.LST", m1 + m2 + m3 + m4);
    tree.Write(kRx, oldTags);
  }
};

// One run makes two passes, first over the BBS list and then over MSG_PRIV. The new private list
// is not sorted by number: the old lines keep their order (400, 542901, 300) and 542905 is put at
// the end, which gives the entries records 2 and 4.
TEST(RunPrivateMail, AtTheHomeBbsTheMailGoesToThePrivateListWithoutAQuestion) {
  const HomeMail m;
  Tree tree;
  m.Install(tree);
  auto files = tree.Files();

  RunResult r = RunProgram(tree, "{Down}{Down}{Enter}yx");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(FindScreen(r, 11, 13, "You have new P mail"), nullptr);

  files.erase(kCapture + "VK2BBS");
  files[kCapture + "VK2BB_"] = m.capture;
  files[kLst] = m.b1.Rec(0x04, "261222");
  // 542905 is private mail and not in this list, which holds only 542904, yet it raises the .NUM
  // file as the highest number captured.
  files[kNum] = NumFile(542905, 542905, 0);
  // The plus line becomes P, the killed one goes, the new mail follows the old lines.
  files[kLists + "MSG_PRIV.LST"] = Join({Record('P', "400", 'P', "100", "VK2XYZ", "@VK2BBS", "VK3AA", "260101", "plus"),
                                         m.m3, m.m4, m.p4.Rec(0x10, "261221")});
  files[kLists + "MSG_PRIV.LS_"] = m.m1 + m.m2 + m.m3 + m.m4;
  // Carried over: the other BBS's entry and the first pass's bulletin; the
  // private list's old entry keeps its flag and download BBS at its new record.
  files[kRx] = Join({TagEntry(0, "VK3BBS", "VK3BBS", 542901, 3), TagEntry(0, "VK2BBS", "VK2BBS", 542904, 1),
                     TagEntry(5, "GB7AAA", "MSG_PRIV", 542901, 2), TagEntry(0, "VK2BBS", "MSG_PRIV", 542905, 4)});
  // The backup holds the entries from before the run, not the state between the two passes.
  files[kLists + "RXMSG.TP_"] = m.oldTags;
  ExpectFiles(tree, files);
  // No days were typed, so nothing goes for its age and the line from 2020 stays. The killed
  // record is removed all the same, which is the 1 in row 15.
  ExpectRows(Final(r), {{9, CaptureCount(5)},
                        {11, Added(1, "VK2BBS")},
                        {13, Renamed("VK2BB_")},
                        {15, Removed(1, "MSG_PRIV")},
                        {17, Added(1, "MSG_PRIV")},
                        {19, Tagged(4)},
                        {21, PressAKeyRow()}});
  EXPECT_EQ(r.keyBuffer, kTpkKeys);
}

TEST(RunPrivateMail, AScriptEndingAtTheLastPauseLeavesTheCompleteRun) {
  const HomeMail m;
  Tree tree;
  m.Install(tree);
  Tree finished;
  m.Install(finished);
  // The final Enter answers the last pause, so this run ends normally and gives the tree to
  // compare with.
  ASSERT_EQ(RunProgram(finished, "{Down}{Down}{Enter}y{Enter}").exitCode, 0);
  // The run is complete before its results are shown: a script that ends at
  // that pause leaves the same files and no temporary one.
  RunResult r = RunProgram(tree, "{Down}{Down}{Enter}y");
  // 98 is the exit code expected when the key script runs out while the program still waits for a
  // key.
  EXPECT_EQ(r.exitCode, 98);
  EXPECT_EQ(tree.Files(), finished.Files());
  // Comparing the two trees cannot show a temporary file that both runs leave behind, so the two
  // names are checked directly.
  EXPECT_FALSE(tree.Exists("cwd/MSG-PRIV.TM_"));
  EXPECT_FALSE(tree.Exists("cwd/MSG-PRIV.TMP"));
}

struct ElsewhereCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const ElsewhereCase& c) { return o << c.name; }
  bool tagValues;
  // The first letter answers the tagging question and the second the one about downloading here.
  // Without tag values neither question is asked, so there is nothing to type.
  const char* answers;
  bool privatePass;
  const char* downloadBbs;
};

class RunPrivateMailElsewhereTest : public ::testing::TestWithParam<ElsewhereCase> {};

// Saying no to the download skips the private pass altogether, and no MSG_PRIV.LST or RXMSG.TPK is
// made. When the pass runs without a question, the entries name the home BBS for the download.
TEST_P(RunPrivateMailElsewhereTest, AnotherBbsAsksWhereToDownload) {
  const ElsewhereCase& c = GetParam();
  Tree tree;
  std::vector<std::string> config = {"MYCALL VK2XYZ", "FE VK2BBS"};
  if (c.tagValues) config.push_back("BR RXMSG TO NEWS");
  InstallTree(tree, {"MSG_PRIV", "VK2BBS", "VK3BBS"}, config);
  const Header p1{"77001", "PN", "300", "VK2XYZ", "@VK3BBS", "VK3AA", "1222/0800", "Hello"};
  const Header b1{"77002", "B$", "300", "ALL", "@WW", "VK3AA", "1222/0801", "bulletin"};
  const Header p2{"77003", "PN", "300", "VK2XYZ", "@VK3BBS", "VK4QQ", "1222/0802", "Second"};
  const std::string capture = Capture({p1.Line(), b1.Line(), p2.Line()});
  tree.Write(kCapture + "VK3BBS", capture);
  auto files = tree.Files();

  RunResult r = RunProgram(tree, std::string("{Down}{Down}{Down}{Enter}") + c.answers + "x");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(FindScreen(r, 11, 13, "You have new P mail at this BBS; download here? [Y]es/[N]o ") != nullptr,
            c.tagValues);

  files.erase(kCapture + "VK3BBS");
  files[kCapture + "VK3BB_"] = capture;
  files[kLists + "VK3BBS.LST"] = b1.Rec(0, "261222");
  // This is expected in all three cases: 77003 is private mail, but it raises the .NUM file even
  // when the private list is not written.
  files[kLists + "VK3BBS.NUM"] = NumFile(77003, 77003, 0);
  // These are the rows without a private pass. When there is one, row 15 is overwritten by its
  // first result and the pause moves down to row 19.
  std::map<int, std::string> rows = {
      {9, CaptureCount(3)}, {11, Added(1, "VK3BBS")}, {13, Renamed("VK3BB_")}, {15, PressAKeyRow()}};
  if (c.privatePass) {
    files[kLists + "MSG_PRIV.LST"] = p1.Rec(0x10, "261222") + p2.Rec(0x10, "261222");
    files[kRx] = TagEntry(0, c.downloadBbs, "MSG_PRIV", 77001, 1) + TagEntry(0, c.downloadBbs, "MSG_PRIV", 77003, 2);
    rows[15] = Added(2, "MSG_PRIV");
    rows[17] = Tagged(2);
    rows[19] = PressAKeyRow();
  }
  ExpectFiles(tree, files);
  ExpectRows(Final(r), rows);
  EXPECT_EQ(r.keyBuffer, "");
}

INSTANTIATE_TEST_SUITE_P(RunPrivateMailElsewhere, RunPrivateMailElsewhereTest,
    ::testing::Values(ElsewhereCase{"YesDownloadsHere", true, "ny", true, "VK3BBS"},
                      ElsewhereCase{"NoLeavesThePrivateList", true, "nn", false, ""},
                      ElsewhereCase{"NoTagValuesNoQuestionDownloadAtHome", false, "", true, "VK2BBS"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DateCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const DateCase& c) { return o << c.name; }
  const char* format;
  int length;
  const char* clock;
  std::vector<std::pair<std::string, std::string>> dates;  // as listed, as stored ("": left out)
};

class RunDatesTest : public ::testing::TestWithParam<DateCase> {};

// Each date gets a message number of its own, rising from 542801, so the list keeps the order of
// the table and a wrong year can be traced to its entry by the title.
TEST_P(RunDatesTest, DatesGetTheirYear) {
  const DateCase& c = GetParam();
  Tree tree;
  // InstallTree is not used here because it would put the example configuration in place; this
  // test writes its own with the date format and length of the case.
  MakeInstallation(tree, {"VK2BBS"});
  const std::string cfg = ConfigWithDate(c.format, c.length);
  tree.Write(kCfg, cfg);
  std::vector<std::string> lines;
  std::string list;
  int number = 542801;
  for (const auto& [listed, stored] : c.dates) {
    Header h{std::to_string(number++), "B$", "100", "ALL", "@WW", "VK3AA", listed, "dated " + listed};
    lines.push_back(h.Line());
    // An entry with no stored date adds no record but has used up its number. That is why number -
    // 1 is expected in the .NUM file even where the last date cannot be read, as in the first
    // case.
    if (!stored.empty()) list += h.Rec(0, stored);
  }
  const std::string capture = Capture(lines);
  tree.Write(kCapture + "VK2BBS", capture);
  const std::string tpkCfg = tree.Read(kTpkCfg);
  RunOptions options;
  options.date = c.clock;

  RunResult r = RunProgram(tree, "{Down}{Enter}x", options);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ExpectFiles(tree, {{kCfg, cfg},
                     {kTpkCfg, tpkCfg},
                     {kCapture + "VK2BB_", capture},
                     {kLst, list},
                     {kNum, NumFile(number - 1, number - 1, 0)}});
}

// Without a year in the format, a month more than six away from the clock's month falls in the
// neighbouring year. In December (12), 0601 is six months off and stays in 2026, while 0531 is
// seven off and becomes 2027. In January (1), 0731 stays in 2027 and 0801 goes back to 2026. A
// format with YY takes the year as listed, so 31/12/05 is stored as 051231 under a 2026 clock.
INSTANTIATE_TEST_SUITE_P(RunDates, RunDatesTest,
    ::testing::Values(
        DateCase{"MmddInDecember", "MMDD", 4, "2026-12-22",
                 {{"1223/1655", "261223"}, {"0105/1200", "270105"}, {"0531/0000", "270531"},
                  {"0601/0000", "260601"}, {"XX01/0000", ""}}},
        DateCase{"MmddInJanuary", "MMDD", 4, "2027-01-03",
                 {{"1230/2300", "261230"}, {"0801/0000", "260801"}, {"0731/0000", "270731"},
                  {"0102/0000", "270102"}}},
        DateCase{"MmddInFebruary", "MMDD", 4, "2027-02-10",
                 {{"0901/0000", "260901"}, {"0831/0000", "270831"}}},
        DateCase{"MmddInNovember", "MMDD", 4, "2026-11-05",
                 {{"0430/0000", "270430"}, {"0501/0000", "260501"}}},
        DateCase{"MonthNamesInJanuary", "DD-MMM", 6, "2027-01-03",
                 {{"05-Dec", "261205"}, {"05-DEC", "270505"}, {"28-Feb", "270228"}, {"01-Jan", "270101"}}},
        DateCase{"MonthNamesInDecember", "dd-mmm", 6, "2026-12-22", {{"03-Jan", "270103"}, {"22-Dec", "261222"}}},
        DateCase{"DayMonthYear", "DD/MM/YY", 8, "2026-12-22", {{"31/12/05", "051231"}, {"01/01/27", "270101"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scenario
