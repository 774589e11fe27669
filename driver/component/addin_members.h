#pragma once
// The members both components offer a 1C script, in one table: their names in both languages,
// what kind of member each is, and what a host may ask of it. The COM component takes its
// names from the module's string table (addin.rc, which a test compares with this table) and
// compares them letter for letter; the Native component takes them from here, in any letter
// case, and has one property more.
#include <cstdint>
#include <string_view>

namespace driver::component {

enum class MemberKind { Property, Method };

// Which component asks: what it offers and how it compares names.
enum class Face { Com, Native };

struct AddInMember {
  MemberKind kind;
  int32_t number;           // counted from 0 among the members of its kind
  std::u16string_view names;  // "English,Russian", as a string table entry holds them
  uint32_t nameString;      // the entry of the COM module's string table; 0: Native only
  int32_t parameters;       // a method's
  bool readable;            // a property's
  bool writable;            // a property's
};

inline constexpr int32_t kVersionProperty = 0;       // GetVersion
inline constexpr int32_t kSettingsFileProperty = 1;  // SettingsFile, Native only
inline constexpr int32_t kSentTextMethod = 0;        // SentText

inline constexpr AddInMember kAddInMembers[] = {
    {MemberKind::Property, kVersionProperty, u"GetVersion,ПолучитьВерсию", 1009, 0, true, false},
    {MemberKind::Property, kSettingsFileProperty, u"SettingsFile,ФайлНастроек", 0, 0, true, true},
    {MemberKind::Method, kSentTextMethod, u"SentText,ОтправитьТекст", 2003, 2, false, false},
};

// The members as one component offers them.
class AddInMembers {
 public:
  explicit AddInMembers(Face face) : face_(face) {}

  int32_t Count(MemberKind kind) const;
  // The number of the member of that kind with this name in either language; -1 for none.
  int32_t Find(MemberKind kind, std::u16string_view name) const;
  // Alias 0 is the English name, 1 the Russian one; empty for any other alias or number.
  // Numbers and aliases come as wide as a host passes them (a Native host's long).
  std::u16string_view Name(MemberKind kind, int64_t number, int64_t alias) const;
  // The member of that kind and number; none when this component does not offer it.
  const AddInMember* Member(MemberKind kind, int64_t number) const;

 private:
  std::u16string_view Names(const AddInMember& member) const;
  Face face_;
};

}  // namespace driver::component
