#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "platform/com/registry.h"
#include "platform/com/registry_tree.h"

namespace com {
namespace {

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return home;
  struct passwd* pw = getpwuid(getuid());
  return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

// Creates the directory and its missing parents, private to the user as data directories are.
bool MakeDirectories(const std::string& dir, std::string& error) {
  for (size_t sep = dir.find('/', 1);; sep = dir.find('/', sep + 1)) {
    const std::string part = dir.substr(0, sep);
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = part + ": " + std::strerror(errno);
      return false;
    }
    if (sep == std::string::npos) return true;
  }
}

// A store of a few registrations is a few kilobytes.
constexpr std::size_t kMaxStoreSize = 1024 * 1024;

enum class ReadResult { Read, Missing, Failed };

ReadResult ReadStore(const std::string& path, RegistryTree& tree, std::string& error) {
  std::string bytes, reason;
  switch (platform::ReadRegularFile(path, kMaxStoreSize, bytes, reason)) {
    case platform::FileReadStatus::Read:
      break;
    case platform::FileReadStatus::Missing:
      return ReadResult::Missing;
    default:
      error = path + ": " + reason;
      return ReadResult::Failed;
  }
  std::string why;
  if (!RegistryTree::Parse(bytes, tree, why)) {
    error = path + ": " + why;
    return ReadResult::Failed;
  }
  return ReadResult::Read;
}

}  // namespace

std::string RegistryStorePath() {
  const char* explicitPath = std::getenv("VORLANCD_REGISTRY");
  if (explicitPath != nullptr && *explicitPath != '\0') return explicitPath;
  // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base = data != nullptr && *data == '/' ? std::string(data) : HomeDirectory() + "/.local/share";
  return base + "/vorlancd/classes.reg";
}

void ClassesRootEdit::SetString(std::string_view key, std::string_view name, std::string_view value) {
  changes_.push_back({false, std::string(key), std::string(name), std::string(value)});
}

void ClassesRootEdit::DeleteTree(std::string_view key) { changes_.push_back({true, std::string(key), {}, {}}); }

HRESULT ClassesRootEdit::Commit(std::string& error) const {
  const std::string path = RegistryStorePath();
  RegistryTree tree;
  const ReadResult read = ReadStore(path, tree, error);
  if (read == ReadResult::Failed) return REGDB_E_READREGDB;
  const std::string before = tree.Print();
  for (const Change& change : changes_) {
    if (change.remove) {
      tree.DeleteTree(change.key);
    } else if (!tree.SetString(change.key, change.name, change.value)) {
      error = "a registry store cannot hold the value of " + change.key;
      return E_INVALIDARG;
    }
  }
  const std::string after = tree.Print();
  // Nothing changed: leave the store (or its absence) alone.
  if (after == before) return S_OK;
  const auto slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash), error))
    return REGDB_E_WRITEREGDB;
  std::string why;
  if (!platform::WriteFileAtomically(path, after, why)) {
    error = path + ": " + why;
    return REGDB_E_WRITEREGDB;
  }
  return S_OK;
}

std::optional<std::string> ClassesRootGetString(std::string_view key, std::string_view name) {
  RegistryTree tree;
  std::string error;
  if (ReadStore(RegistryStorePath(), tree, error) != ReadResult::Read) return std::nullopt;
  return tree.GetString(key, name);
}

bool ClassesRootOtherViewHasKey(std::string_view) { return false; }

std::vector<std::string> ClassesRootGetStringInAllViews(std::string_view key, std::string_view name) {
  // The store has one view.
  std::optional<std::string> value = ClassesRootGetString(key, name);
  if (!value) return {};
  return {*value};
}

}  // namespace com
