#include "driver/component/addin_members.h"

#include "driver/component/addin_strings.h"
#include "driver/component/letter_case.h"

namespace driver::component {

const AddInMember* AddInMembers::Member(MemberKind kind, int64_t number) const {
  for (const AddInMember& member : kAddInMembers)
    if (member.kind == kind && member.number == number && (face_ == Face::Native || member.nameString != 0))
      return &member;
  return nullptr;
}

int32_t AddInMembers::Count(MemberKind kind) const {
  int32_t count = 0;
  while (Member(kind, count) != nullptr) ++count;
  return count;
}

// COM names come from the module's string table (a resource on Windows), as its host
// expects; the Native component has no resources.
std::u16string_view AddInMembers::Names(const AddInMember& member) const {
  return face_ == Face::Com ? LoadNameString(member.nameString) : member.names;
}

int32_t AddInMembers::Find(MemberKind kind, std::u16string_view name) const {
  // COM compares with regard to case; 1C's language, and so the Native component, without.
  const auto same = [&](std::u16string_view alias) {
    return face_ == Face::Com ? name == alias : SameNameIgnoringCase(name, alias);
  };
  for (int32_t number = 0; const AddInMember* member = Member(kind, number); ++number) {
    const std::u16string_view names = Names(*member);
    if (same(NameAlias(names, 0)) || same(NameAlias(names, 1))) return number;
  }
  return -1;
}

std::u16string_view AddInMembers::Name(MemberKind kind, int64_t number, int64_t alias) const {
  const AddInMember* member = Member(kind, number);
  if (member == nullptr) return {};
  // Every alias but 0 and 1 is alike: 2 stands for them all, however wide.
  return NameAlias(Names(*member), alias == 0 || alias == 1 ? static_cast<int32_t>(alias) : 2);
}

}  // namespace driver::component
