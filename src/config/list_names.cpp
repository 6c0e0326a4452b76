/*
 * Derives the forms of a list's name from one rule, the part before the first dot cut to a fixed
 * length, so that comparing names, naming files and filling tag entries agree.
 */
#include "config/list_names.h"

#include "config/program_config.h"

namespace {

// The name without what DOS would take for an extension.
std::string_view BeforeDot(std::string_view name) { return name.substr(0, name.find('.')); }

}  // namespace

std::string ListItemName(std::string_view name) { return std::string(BeforeDot(name).substr(0, kListItemCapacity)); }

std::string ListFileName(std::string_view name, std::string_view extension) {
  return ListItemName(name) + "." + std::string(extension);
}

bool SameList(std::string_view a, std::string_view b) { return ListItemName(a) == ListItemName(b); }

bool IsPrivateList(const ProgramConfigRecord& config, std::string_view list) {
  return SameList(list, config.privateListName);
}

std::string TagListName(const ProgramConfigRecord& config, std::string_view list) {
  // The configured name restores the ninth character: "PRIVATEM" with "PRIVATEMAILS" configured
  // gives "PRIVATEMA".
  std::string_view name = IsPrivateList(config, list) ? config.privateListName : list;
  std::string out(BeforeDot(name).substr(0, kTagListNameBytes));
  out.resize(kTagListNameBytes, ' ');
  return out;
}
