/*
 * Checks the calendar arithmetic that turns an age in days into a cutoff date written as YYMMDD.
 * HDRSIFT_DATE stands in for the clock, so each test that needs today's date sets the variable
 * before ReadToday or CleaningFor runs and removes it afterwards; left set, it would reach later
 * tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lists/dates.h"

namespace {

struct AgoCase {
  const char* today;
  uint16_t days;
  const char* expected;
};

class DateDaysAgoTest : public ::testing::TestWithParam<AgoCase> {};

TEST_P(DateDaysAgoTest, GivesTheDateNDaysBack) {
  const AgoCase& c = GetParam();
  setenv("HDRSIFT_DATE", c.today, 1);
  EXPECT_EQ(DateDaysAgo(c.days, ReadToday()), c.expected) << c.today << " - " << c.days;
  unsetenv("HDRSIFT_DATE");
}

// The cases cross leap days, year ends and several months at once. From 2006-03-15, 14 + 28 + 31 =
// 73 days lead back to 1 January, and the other 26 of the 99 to 6 December.
INSTANTIATE_TEST_SUITE_P(
    Calendar, DateDaysAgoTest,
    ::testing::Values(AgoCase{"2006-03-01", 0, "060301"}, AgoCase{"2004-03-01", 1, "040229"},
                      AgoCase{"2000-03-01", 1, "000229"}, AgoCase{"2006-01-01", 1, "051231"},
                      AgoCase{"2006-03-15", 99, "051206"}, AgoCase{"2025-01-15", 30, "241216"},
                      AgoCase{"2099-12-31", 99, "990923"}, AgoCase{"2004-12-31", 366, "031231"},
                      AgoCase{"2026-12-22", 7, "261215"}, AgoCase{"2004-02-29", 0, "040229"}));

// For March 2004 the sum is 31 + 29 = 60, and for 2005 it is 31 + 28 = 59.
TEST(DateRoutines, DaysBeforeMonthCountsTheLeapDayFromMarch) {
  EXPECT_EQ(DaysBeforeMonth(3, 2004), 60);
  EXPECT_EQ(DaysBeforeMonth(3, 2005), 59);
  EXPECT_EQ(DaysBeforeMonth(1, 2004), 0);
  EXPECT_EQ(DaysBeforeMonth(1, 2005), 0);
  EXPECT_EQ(DaysBeforeMonth(12, 2004), 335);
}

TEST(DateRoutines, TwoDigitsPadsWithZeroAndKeepsTheLastTwoDigitsOutOfRange) {
  EXPECT_EQ(TwoDigits(5), "05");
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(42), "42");
  EXPECT_EQ(TwoDigits(100), "00");
  EXPECT_EQ(TwoDigits(-1), "99");
}

// The cleaning keeps the date it was worked out on, which completes the
// captured dates without a year; no age is cleaning off.
TEST(DateRoutines, TheCleaningKeepsTheClocksDateWhateverTheAge) {
  setenv("HDRSIFT_DATE", "2004-12-31", 1);
  for (uint16_t n : {0, 40, 99}) {
    Cleaning c = CleaningFor(n);
    EXPECT_EQ(c.today.month, 12);
    EXPECT_EQ(c.today.year, 2004);
    EXPECT_EQ(c.on, n != 0);
    EXPECT_EQ(c.cutoff, n == 0 ? "000000" : DateDaysAgo(n, c.today));
  }
  unsetenv("HDRSIFT_DATE");
}

}  // namespace
