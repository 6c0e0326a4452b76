// The forms of a list's name: the DOS name of its directory and files (the
// menu item), the nine characters of its RXMSG.TPK entries, and which names
// are one list.
#include <gtest/gtest.h>

#include <string>

#include "config/list_names.h"
#include "config/program_config.h"

namespace {

struct NameForms {
  const char* name;
  const char* item;
  const char* listFile;
  const char* tagName;  // as a BBS's name, not the private-mail list's
};

TEST(ListNames, EachNameGivesItsDosNameAndItsTagName) {
  ProgramConfigRecord config;  // the private-mail list is MSG_PRIV
  const NameForms cases[] = {
      {"VK2BBS", "VK2BBS", "VK2BBS.LST", "VK2BBS   "},
      {"ABCDEFGH", "ABCDEFGH", "ABCDEFGH.LST", "ABCDEFGH "},
      {"ABCDEFGHI", "ABCDEFGH", "ABCDEFGH.LST", "ABCDEFGHI"},
      {"ABCDEFGHIJKL", "ABCDEFGH", "ABCDEFGH.LST", "ABCDEFGHI"},
      // What DOS would take for an extension is no part of the list's name.
      {"MSG_PRIV.LST", "MSG_PRIV", "MSG_PRIV.LST", "MSG_PRIV "},
      {"AB.CDEFGHIJK", "AB", "AB.LST", "AB       "},
  };
  for (const NameForms& c : cases) {
    EXPECT_EQ(ListItemName(c.name), c.item) << c.name;
    EXPECT_EQ(ListFileName(c.name, "LST"), c.listFile) << c.name;
    EXPECT_EQ(TagListName(config, c.name), c.tagName) << c.name;
  }
}

TEST(ListNames, ThePrivateListIsKnownByItsDosNameAndTaggedByItsConfiguredName) {
  ProgramConfigRecord config;
  config.privateListName = "PRIVATEMAILS";
  for (const char* name : {"PRIVATEMAILS", "PRIVATEM", "PRIVATEMAI", "PRIVATEMAIX"}) {
    EXPECT_TRUE(IsPrivateList(config, name)) << name;
    EXPECT_EQ(TagListName(config, name), "PRIVATEMA") << name;
  }
  for (const char* name : {"PRIVATE", "PRIVATEN", "VK2BBS", ""}) EXPECT_FALSE(IsPrivateList(config, name)) << name;
  EXPECT_TRUE(SameList("VK2BBS", "VK2BBS.LST"));
  EXPECT_FALSE(SameList("VK2BBS", "vk2bbs"));  // names are compared as the upper-cased configuration has them
}

}  // namespace
