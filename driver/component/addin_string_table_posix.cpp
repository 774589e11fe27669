#include "driver/component/addin_members.h"
#include "driver/component/addin_strings.h"

namespace driver::component {

// Without resources the module's string table is the member table itself.
std::u16string_view LoadNameString(uint32_t id) {
  if (id == 0) return {};
  for (const AddInMember& member : kAddInMembers)
    if (member.nameString == id) return member.names;
  return {};
}

}  // namespace driver::component
