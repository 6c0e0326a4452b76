// The names a list goes by. A list is named by its BBS's directory, or, for
// the private-mail list, by the configuration, whose name may be longer
// than DOS allows. Every form of the name comes from these rules, so that
// whatever compares, stores or shows a list's name agrees on which list it
// is: the directory and files DOS makes of it, the menu item that names it,
// and the nine characters an RXMSG.TPK entry holds.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

struct ProgramConfigRecord;

// The characters of a list's name that DOS keeps in a directory or file
// name, and that the menu shows.
inline constexpr size_t kListItemCapacity = 8;
// The characters of a list's name that an RXMSG.TPK entry holds.
inline constexpr size_t kTagListNameBytes = 9;

// The list's name as its directory, its files and the menu item have it:
// the part before any dot, cut to eight characters ("PRIVATEMAILS" is
// PRIVATEM).
std::string ListItemName(std::string_view name);
// A file of the list: its item name and the extension ("PRIVATEM.LST").
std::string ListFileName(std::string_view name, std::string_view extension);
// Whether two names are those of one list: DOS reaches the same files by both.
bool SameList(std::string_view a, std::string_view b);
// Whether the name is that of the configured private-mail list.
bool IsPrivateList(const ProgramConfigRecord& config, std::string_view list);
// The list's name field of an RXMSG.TPK entry, nine characters blank-padded:
// the first nine of the name before any dot, and for the private-mail list,
// however the list was reached, those of its configured name.
std::string TagListName(const ProgramConfigRecord& config, std::string_view list);
