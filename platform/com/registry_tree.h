#pragma once
// The HKEY_CLASSES_ROOT tree of our registry store, in memory, and its text form:
// the ".reg" format (UTF-8 here, where regedit would write UTF-16):
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CLASSES_ROOT\AddIn.VorlanDCComSrv]
//   @="VorlanDCComSrv Class"
//
// Key paths are given relative to HKEY_CLASSES_ROOT with "\" between names and compare
// ignoring ASCII letter case, as the registry does. String values ("..." with \\ and \"
// escaped) are what we read and write; values of other types (dword:, hex:...) are kept
// as their text so a store edited by hand keeps its values (comments are not kept).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace com {

class RegistryTree {
 public:
  // False, with the reason and line number, for text that is not such a store.
  static bool Parse(std::string_view text, RegistryTree& tree, std::string& error);
  std::string Print() const;

  bool HasKey(std::string_view key) const;
  // Creates the key and its parents; false for an ill-formed path.
  bool CreateKey(std::string_view key);
  // An empty name is the key's default value ("@"). False for an ill-formed path or a
  // text a store line cannot hold (line breaks, zero characters).
  bool SetString(std::string_view key, std::string_view name, std::string_view value);
  // The string value, or none when the key, the value or a string there is missing.
  std::optional<std::string> GetString(std::string_view key, std::string_view name) const;
  // Removes the key with all its subkeys; false when there was no such key.
  bool DeleteTree(std::string_view key);
  // Paths of all keys, parents before their subkeys.
  std::vector<std::string> Keys() const;

 private:
  struct Value {
    std::string name;  // empty: the default value
    bool isString = true;
    std::string data;  // the text of a string; the raw text after "=" otherwise
  };
  struct Key {
    std::string path;  // as first written
    std::vector<Value> values;
  };
  Key* FindKey(std::string_view key);
  const Key* FindKey(std::string_view key) const;
  Key& MakeKey(std::string_view key);
  static void SetValue(Key& key, Value value);

  std::map<std::string, Key> keys_;  // by folded path
};

}  // namespace com
