// The statuses the program ends with and the manual's EXIT STATUS table name
// the same numbers: a status added on one side only is caught here.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "base/exit_status.h"

namespace {

// Every ".B N" that opens an entry (after ".TP") of the EXIT STATUS section.
std::set<int> ManualStatuses(const std::string& manual) {
  std::istringstream in(manual);
  std::string line, previous;
  bool inSection = false;
  std::set<int> statuses;
  while (std::getline(in, line)) {
    if (line.rfind(".SH", 0) == 0) inSection = line == ".SH \"EXIT STATUS\"";
    if (inSection && previous == ".TP" && line.rfind(".B ", 0) == 0) {
      const std::string number = line.substr(3);
      if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
        statuses.insert(std::stoi(number));
    }
    previous = line;
  }
  return statuses;
}

TEST(ExitStatus, TheManualListsEveryStatusAndNoOther) {
  std::ifstream file(HDRSIFT_MANUAL);
  ASSERT_TRUE(file) << HDRSIFT_MANUAL;
  std::stringstream manual;
  manual << file.rdbuf();
  const std::set<int> documented = ManualStatuses(manual.str());
  ASSERT_FALSE(documented.empty()) << "no EXIT STATUS section";

  std::set<int> named;
  for (int status : kDocumentedExitStatuses) EXPECT_TRUE(named.insert(status).second) << status << " twice";
  EXPECT_EQ(named, documented);
  // The other modes' statuses are some of the same numbers.
  for (int status : {kCheckFailed, kShowFailed, kUndoRefused, kDemoNotCopied, kServeRequestRefused})
    EXPECT_TRUE(named.count(status)) << status;
}

}  // namespace
