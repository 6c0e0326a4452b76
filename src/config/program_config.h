// The program's own configuration file: where TPK and its files live, the
// first line of the BBS's list output, the date format and the columns of
// each field of a captured header line.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_error.h"

// The fields of a captured header line, in the order the configuration
// file's number lines give their columns.
enum class Field : uint8_t { MsgNumber, Type, Size, To, AtBbs, From, Date, Text };
inline constexpr size_t kFieldCount = 8;

// Every line of the file is read with at most this many characters.
inline constexpr size_t kConfigLineCapacity = 80;
// The optional line after the sixteen numbers that gives the BBS's paging
// prompt starts with this word; any other line there still means nothing,
// as it always has, so an older file reads as it did.
inline constexpr std::string_view kPagingPromptKey = "PROMPT=";

struct FieldSpec {
  uint8_t position = 0;  // 1-based column of the capture line
  uint8_t length = 0;
};

struct ProgramConfigRecord {
  std::string terminalConfigName = "CONFIG.TPK";  // at most 12
  std::string mainDir = "C:\\TPK\\";              // at most 40, trailing backslash
  std::string listsDir = "C:\\TPK\\LISTS\\";
  std::string captureDir = "C:\\TPK\\CAPTURE\\";
  std::string privateListName = "MSG_PRIV";
  std::string firstLinePattern = "Msg#   TSLD  Dim  To    @ BBS   From   D";  // at most 40
  std::string dateFormat = "MMDD";  // at most 10, upper case
  std::string monthLine;            // at most 80
  std::array<std::string, 12> monthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // One entry for each Field, in its order.
  std::array<FieldSpec, kFieldCount> fieldTable = {
      FieldSpec{1, 6}, {8, 3}, {12, 6}, {19, 6}, {25, 6}, {33, 6}, {40, 4}, {50, 40}};

  // The prompt the BBS pages its listing with, as it prints it; empty when
  // the file gives none.
  std::string pagingPrompt;

  const FieldSpec& FieldOf(Field field) const { return fieldTable[size_t(field)]; }
  FieldSpec& FieldOf(Field field) { return fieldTable[size_t(field)]; }

  // Derived by DeriveDateFormat.
  bool mmddFormat = false;
  uint8_t monthLetterCount = 0;
  uint8_t dayPos = 0;
  uint8_t monthPos = 0;
  uint8_t yearPos = 0;
};

inline constexpr uint32_t kFreeSpaceMinimum = 586;  // sectors of 512 bytes

struct ConfigFileChoice;
class Reporter;

// Reads the configuration file into `config`, or keeps the built-in values
// there and writes the example file when there is none.
[[nodiscard]] RunError LoadProgramConfig(ConfigFileChoice& file, ProgramConfigRecord& config, Reporter& report);
void DeriveDateFormat(ProgramConfigRecord& config);
// Reads a configuration file's values, as LoadProgramConfig does, with its
// date format derived, for a look at the layout it gives: nothing is written
// when it is missing (that is an error) and no free space is measured.
[[nodiscard]] RunError ReadConfigLayout(const std::string& name, ProgramConfigRecord& config);
