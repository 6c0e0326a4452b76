// Dates as YYMMDD text, the cleaning cut-off, and the clock's month and year
// that complete captured dates which have no year.
#pragma once
#include <cstdint>
#include <string>

// Set by every DateDaysAgo call: the clock's month 1-12 and year - 2000.
extern uint8_t CurrentMonth;
extern uint8_t CurrentYear2;

std::string TwoDigits(int n);
int DaysBeforeMonth(int month, int year);
std::string DateDaysAgo(uint16_t n);
