// The line format the journal and the undo record share.
#include <gtest/gtest.h>

#include <string>

#include "run/journal_format.h"

namespace {

TEST(LineFormat, EveryByteOfANameComesBackAndNoneBreaksALine) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += char(c);
  const std::string escaped = EscapeName(all);
  EXPECT_EQ(escaped.find_first_of(std::string("\t\n\r \0", 5)), std::string::npos);
  std::string back;
  ASSERT_TRUE(UnescapeName(escaped, back));
  EXPECT_EQ(back, all);
  // A plain DOS name is itself, as records written before escaping have it.
  EXPECT_EQ(EscapeName("C:\\TPK\\LISTS\\VK2BBS.LS_"), "C:\\TPK\\LISTS\\VK2BBS.LS_");
  for (const char* broken : {"%", "%4", "%4g", "%zz", "A%1"}) EXPECT_FALSE(UnescapeName(broken, back)) << broken;
}

TEST(LineFormat, OnlyWholeLinesCount) {
  WholeLines lines("one\ttwo\n\nthree");
  std::string line;
  ASSERT_TRUE(lines.Next(line));
  EXPECT_EQ(SplitFields(line), (std::vector<std::string>{"one", "two"}));
  ASSERT_TRUE(lines.Next(line));
  EXPECT_EQ(SplitFields(line), (std::vector<std::string>{""}));
  EXPECT_EQ(lines.Offset(), 9u);
  EXPECT_FALSE(lines.Next(line));  // "three" was being written
}

}  // namespace
