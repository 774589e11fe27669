#pragma once
// HKEY_CLASSES_ROOT as registration and activation see it. On Linux it is a store of our
// own: a ".reg" text file (see registry_tree.h) at $VORLANCD_REGISTRY, by default at
// ${XDG_DATA_HOME:-~/.local/share}/vorlancd/classes.reg. Key paths are relative to
// HKEY_CLASSES_ROOT, texts UTF-8.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/types.h"

namespace com {

std::string RegistryStorePath();

// A batch of changes that Commit applies in one step: the store is read, changed and
// replaced atomically, so a reader never sees half a registration, and a failed commit
// leaves the old store whole.
class ClassesRootEdit {
 public:
  void SetString(std::string_view key, std::string_view name, std::string_view value);
  // The key with all its subkeys; nothing when there is no such key.
  void DeleteTree(std::string_view key);
  // S_OK; REGDB_E_READREGDB when the store exists but cannot be read or is not a store
  // (it is not overwritten then); REGDB_E_WRITEREGDB when it cannot be written (its
  // directory is created when missing); E_INVALIDARG for a value a store cannot hold.
  // `error` says why.
  HRESULT Commit(std::string& error) const;

 private:
  struct Change {
    bool remove;
    std::string key, name, value;
  };
  std::vector<Change> changes_;
};

// A string value of the store, or none (no such key or value, or no readable store).
std::optional<std::string> ClassesRootGetString(std::string_view key, std::string_view name);

// Whether `key` exists in the other registry view of a 64-bit Windows: the 32-bit view seen
// from a 64-bit module, the 64-bit view from a 32-bit one. Class keys are kept apart per view
// while ProgID keys are shared by both. False where there is one view only (32-bit Windows,
// the store of our own).
bool ClassesRootOtherViewHasKey(std::string_view key);

// The string value in every view of the classes that this system keeps, this process's own
// view first: 64-bit Windows keeps one for 32-bit and one for 64-bit programs, the store one.
std::vector<std::string> ClassesRootGetStringInAllViews(std::string_view key, std::string_view name);

}  // namespace com
