#include "platform/com/registry_tree.h"

namespace com {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_CLASSES_ROOT";

std::string Fold(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool EqualFolded(std::string_view a, std::string_view b) { return a.size() == b.size() && Fold(a) == Fold(b); }

// Names between the separators must not be empty.
bool WellFormedPath(std::string_view key) {
  if (key.empty() || key.front() == '\\' || key.back() == '\\') return false;
  if (key.find("\\\\") != std::string_view::npos) return false;
  return key.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool Storable(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Reads a quoted text at `pos`, undoing the escapes; `pos` ends after the closing quote.
bool Unquote(std::string_view line, size_t& pos, std::string& out) {
  if (pos >= line.size() || line[pos] != '"') return false;
  out.clear();
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\') {
      if (++pos == line.size()) return false;
      c = line[pos];
    }
    out += c;
  }
  return false;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

bool Fail(std::string& error, size_t line, const std::string& what) {
  error = "line " + std::to_string(line) + ": " + what;
  return false;
}

// A typed value's text, e.g. dword:00000001 or hex(2):41,00,...
bool TypedValue(std::string_view data) {
  auto colon = data.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  for (char c : data.substr(0, colon)) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '(' || c == ')';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

RegistryTree::Key* RegistryTree::FindKey(std::string_view key) {
  auto it = keys_.find(Fold(key));
  return it == keys_.end() ? nullptr : &it->second;
}

const RegistryTree::Key* RegistryTree::FindKey(std::string_view key) const {
  auto it = keys_.find(Fold(key));
  return it == keys_.end() ? nullptr : &it->second;
}

RegistryTree::Key& RegistryTree::MakeKey(std::string_view key) {
  // Parents first, as the registry creates them.
  for (size_t sep = key.find('\\'); sep != std::string_view::npos; sep = key.find('\\', sep + 1)) {
    std::string_view parent = key.substr(0, sep);
    keys_.try_emplace(Fold(parent), Key{std::string(parent), {}});
  }
  return keys_.try_emplace(Fold(key), Key{std::string(key), {}}).first->second;
}

void RegistryTree::SetValue(Key& key, Value value) {
  for (Value& v : key.values) {
    if (EqualFolded(v.name, value.name)) {
      v.isString = value.isString;
      v.data = std::move(value.data);
      return;
    }
  }
  key.values.push_back(std::move(value));
}

bool RegistryTree::HasKey(std::string_view key) const { return FindKey(key) != nullptr; }

bool RegistryTree::CreateKey(std::string_view key) {
  if (!WellFormedPath(key)) return false;
  MakeKey(key);
  return true;
}

bool RegistryTree::SetString(std::string_view key, std::string_view name, std::string_view value) {
  if (!WellFormedPath(key) || !Storable(name) || !Storable(value)) return false;
  SetValue(MakeKey(key), Value{std::string(name), true, std::string(value)});
  return true;
}

std::optional<std::string> RegistryTree::GetString(std::string_view key, std::string_view name) const {
  const Key* k = FindKey(key);
  if (k == nullptr) return std::nullopt;
  for (const Value& v : k->values)
    if (EqualFolded(v.name, name)) return v.isString ? std::optional<std::string>(v.data) : std::nullopt;
  return std::nullopt;
}

bool RegistryTree::DeleteTree(std::string_view key) {
  const std::string folded = Fold(key);
  auto it = keys_.find(folded);
  if (it == keys_.end()) return false;
  const std::string prefix = folded + "\\";
  // Every subkey's folded path starts with "key\", so they sort together.
  for (auto sub = keys_.lower_bound(prefix); sub != keys_.end() && sub->first.compare(0, prefix.size(), prefix) == 0;)
    sub = keys_.erase(sub);
  keys_.erase(folded);
  return true;
}

std::vector<std::string> RegistryTree::Keys() const {
  std::vector<std::string> out;
  for (const auto& [folded, key] : keys_) out.push_back(key.path);
  return out;
}

std::string RegistryTree::Print() const {
  std::string out(kHeader);
  out += "\n\n";
  for (const auto& [folded, key] : keys_) {
    out += '[';
    out += kRoot;
    out += '\\';
    out += key.path;
    out += "]\n";
    for (const Value& v : key.values) {
      out += v.name.empty() ? std::string("@") : Quote(v.name);
      out += '=';
      out += v.isString ? Quote(v.data) : v.data;
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

bool RegistryTree::Parse(std::string_view text, RegistryTree& tree, std::string& error) {
  tree.keys_.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool headerSeen = false;
  Key* current = nullptr;
  size_t lineNumber = 0;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string line(TrimRight(text.substr(0, end)));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t firstLine = ++lineNumber;
    // Long typed values go on over several lines, each ending in "\"; key lines and comments
    // do not (a comment ending in a path must not swallow the key after it). A "\" at the
    // very end of the text joins nothing and goes all the same, or it would join whatever a
    // later save puts after the value.
    const auto continues = [](const std::string& l) {
      const std::string_view start = TrimLeft(l);
      return !l.empty() && l.back() == '\\' && start.front() != '[' && start.front() != ';';
    };
    while (continues(line)) {
      line.pop_back();
      if (text.empty()) break;
      end = text.find('\n');
      line += TrimLeft(TrimRight(text.substr(0, end)));
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      ++lineNumber;
    }
    std::string_view l = TrimLeft(line);
    if (l.empty() || l.front() == ';') continue;
    if (!headerSeen) {
      if (l != kHeader && l != kOldHeader) return Fail(error, firstLine, "not a registry file");
      headerSeen = true;
      continue;
    }
    if (l.front() == '[') {
      if (l.back() != ']') return Fail(error, firstLine, "unterminated key");
      std::string_view path = l.substr(1, l.size() - 2);
      if (!path.empty() && path.front() == '-') return Fail(error, firstLine, "key deletions are not kept in a store");
      if (EqualFolded(path, kRoot)) {
        current = nullptr;  // values of the root itself are not kept
        continue;
      }
      if (path.size() <= kRoot.size() || !EqualFolded(path.substr(0, kRoot.size()), kRoot) ||
          path[kRoot.size()] != '\\')
        return Fail(error, firstLine, "key outside HKEY_CLASSES_ROOT");
      path.remove_prefix(kRoot.size() + 1);
      if (!WellFormedPath(path)) return Fail(error, firstLine, "ill-formed key");
      current = &tree.MakeKey(path);
      continue;
    }
    Value value;
    size_t pos = 0;
    if (l.front() == '@') {
      pos = 1;
    } else if (!Unquote(l, pos, value.name)) {
      return Fail(error, firstLine, "unreadable line");
    }
    if (pos >= l.size() || l[pos] != '=') return Fail(error, firstLine, "value without \"=\"");
    ++pos;
    std::string_view data = l.substr(pos);
    if (!data.empty() && data.front() == '"') {
      size_t at = pos;
      if (!Unquote(l, at, value.data) || at != l.size()) return Fail(error, firstLine, "unterminated text");
    } else if (TypedValue(data)) {
      value.isString = false;
      value.data = std::string(data);
    } else {
      return Fail(error, firstLine, "unknown value type");
    }
    if (current == nullptr) return Fail(error, firstLine, "value outside a key");
    SetValue(*current, std::move(value));
  }
  return true;  // no line at all: an empty store
}

}  // namespace com
