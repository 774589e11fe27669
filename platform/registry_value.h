#pragma once
// Reading a string value of the system's registry, in a registry view of a 64-bit Windows
// (which keeps one for 32-bit and one for 64-bit programs). Linux has no such registry: every
// value reads as missing there (the classes of the COM layer have a store of their own).
#include <optional>
#include <string>

namespace platform {

enum class RegistryRoot { ClassesRoot, LocalMachine };
// This program's own view, or the other one (the same as its own on 32-bit Windows).
enum class RegistryView { Own, Other };

// The value (an empty name is the key's default value), however long; none when the key or
// the value is missing, cannot be read or is no string.
std::optional<std::string> RegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                                          RegistryView view);

}  // namespace platform
