#include "platform/profile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/atomic_file.h"

namespace platform {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Names compare case-insensitively in ASCII; other bytes of the code page compare as they are.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

bool HasLineBreakOrZero(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

bool ValidSectionName(std::string_view name) {
  return !name.empty() && !HasLineBreakOrZero(name) && name.find(']') == name.npos;
}

bool ValidKeyName(std::string_view name) {
  return !name.empty() && !HasLineBreakOrZero(name) && name.find('=') == name.npos && name.front() != '[' &&
         name.front() != ';';
}

// Digits accumulate modulo 2^32 and the sign applies last, as the Windows reader does.
int32_t LeadingInteger(std::string_view v) {
  size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  uint32_t n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10u + static_cast<uint32_t>(v[i] - '0');
  if (negative) n = 0u - n;
  return static_cast<int32_t>(n);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The whole text as a number: decimal within 32 bits, or up to eight hexadecimal digits
// after "0x" or "$" (taken as the 32-bit pattern, so "$FFFFFFFF" is -1).
std::optional<int32_t> WholeInteger(std::string_view v) {
  size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  std::string_view rest = v.substr(i);
  if (rest.empty()) return std::nullopt;
  if (rest.front() == '$' || (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))) {
    rest.remove_prefix(rest.front() == '$' ? 1 : 2);
    if (rest.empty() || rest.size() > 8) return std::nullopt;
    uint32_t n = 0;
    for (char c : rest) {
      int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      n = n * 16u + static_cast<uint32_t>(d);
    }
    if (negative) n = 0u - n;
    return static_cast<int32_t>(n);
  }
  int64_t n = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
    if (n > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) n = -n;
  if (n > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(n);
}

}  // namespace

Profile Profile::Parse(std::string bytes) {
  Profile p;
  p.bytes_ = std::move(bytes);
  p.Index();
  return p;
}

const std::string& Profile::Bytes() const { return bytes_; }

void Profile::Index() {
  lines_.clear();
  size_t pos = 0;
  while (pos < bytes_.size()) {
    Line line;
    line.begin = pos;
    size_t nl = bytes_.find('\n', pos);
    line.next = nl == std::string::npos ? bytes_.size() : nl + 1;
    line.end = nl == std::string::npos ? bytes_.size() : nl;
    if (line.end > line.begin && bytes_[line.end - 1] == '\r') --line.end;
    std::string_view text = std::string_view(bytes_).substr(line.begin, line.end - line.begin);
    // An editor may have put a UTF-8 byte order mark before the first section.
    if (line.begin == 0 && text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    text = Trim(text);
    if (!text.empty() && text.front() == ';') {
      line.kind = Kind::Comment;
    } else if (!text.empty() && text.front() == '[') {
      size_t close = text.find(']');
      if (close != text.npos) {
        line.kind = Kind::Section;
        line.name = Lower(Trim(text.substr(1, close - 1)));
      }
    } else if (size_t eq = text.find('='); eq != text.npos) {
      std::string_view key = Trim(text.substr(0, eq));
      if (!key.empty()) {
        line.kind = Kind::Key;
        line.name = Lower(key);
        const size_t textBegin = static_cast<size_t>(text.data() - bytes_.data());
        std::string_view value = Trim(text.substr(eq + 1));
        line.valueBegin = value.empty() ? textBegin + text.size() : static_cast<size_t>(value.data() - bytes_.data());
        line.valueEnd = line.valueBegin + value.size();
      }
    }
    lines_.push_back(std::move(line));
    pos = lines_.back().next;
  }
}

template <typename F>
void Profile::ForEachKey(const std::string& section, const std::string& key, F f) const {
  bool inSection = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::Section) {
      inSection = line.name == section;
    } else if (inSection && line.kind == Kind::Key && line.name == key) {
      if (!f(i)) return;
    }
  }
}

bool Profile::HasSection(std::string_view section) const {
  const std::string wanted = Lower(Trim(section));
  bool inSection = false;
  for (const Line& line : lines_) {
    if (line.kind == Kind::Section) inSection = line.name == wanted;
    else if (inSection && line.kind == Kind::Key) return true;
  }
  return false;
}

std::optional<std::string> Profile::Get(std::string_view section, std::string_view key) const {
  std::optional<std::string> found;
  ForEachKey(Lower(Trim(section)), Lower(Trim(key)), [&](size_t i) {
    const Line& line = lines_[i];
    found = std::string(Unquote(std::string_view(bytes_).substr(line.valueBegin, line.valueEnd - line.valueBegin)));
    return false;
  });
  return found;
}

std::string Profile::GetString(std::string_view section, std::string_view key, std::string_view fallback) const {
  auto value = Get(section, key);
  return value ? *value : std::string(fallback);
}

int32_t Profile::GetIntDriver(std::string_view section, std::string_view key, int32_t fallback) const {
  auto value = Get(section, key);
  if (!value || value->empty()) return fallback;
  return LeadingInteger(*value);
}

int32_t Profile::GetIntTool(std::string_view section, std::string_view key, int32_t fallback) const {
  auto value = Get(section, key);
  if (!value) return fallback;
  return WholeInteger(*value).value_or(fallback);
}

std::string Profile::LineEnding() const {
  // New lines follow the file's own convention; a file without one gets the Windows form.
  size_t nl = bytes_.find('\n');
  if (nl == std::string::npos) return "\r\n";
  return nl > 0 && bytes_[nl - 1] == '\r' ? "\r\n" : "\n";
}

void Profile::Replace(size_t begin, size_t end, std::string_view with) {
  bytes_.replace(begin, end - begin, with);
  Index();
}

void Profile::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (!ValidSectionName(section) || !ValidKeyName(key)) return;
  if (size_t cut = value.find_first_of(std::string_view("\r\n\0", 3)); cut != value.npos) value = value.substr(0, cut);
  const std::string wantedSection = Lower(section);
  const std::string wantedKey = Lower(key);

  std::optional<size_t> existing;
  ForEachKey(wantedSection, wantedKey, [&](size_t i) {
    existing = i;
    return false;
  });
  if (existing) {
    const Line& line = lines_[*existing];
    Replace(line.valueBegin, line.end, value);
    return;
  }

  const std::string eol = LineEnding();
  const std::string keyLine = std::string(key) + "=" + std::string(value) + eol;
  // Into the first header of that name: after its last key, or right after the header.
  std::optional<size_t> after;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != Kind::Section || lines_[i].name != wantedSection) continue;
    after = i;
    for (size_t j = i + 1; j < lines_.size() && lines_[j].kind != Kind::Section; ++j)
      if (lines_[j].kind == Kind::Key) after = j;
    break;
  }
  if (after) {
    const Line& line = lines_[*after];
    // Only a line feed ends a line: after a last line that stops at a lone CR the new key
    // would otherwise join that line and change its value.
    const bool ended = line.next > line.begin && bytes_[line.next - 1] == '\n';
    Replace(line.next, line.next, (ended ? "" : eol) + keyLine);
    return;
  }

  std::string tail;
  if (!bytes_.empty()) {
    if (bytes_.back() != '\n') tail += eol;
    // One blank line between sections, without piling up blank lines already there.
    const Line& last = lines_.back();
    if (!Trim(std::string_view(bytes_).substr(last.begin, last.end - last.begin)).empty()) tail += eol;
  }
  tail += "[" + std::string(section) + "]" + eol + keyLine;
  Replace(bytes_.size(), bytes_.size(), tail);
}

void Profile::DeleteKey(std::string_view section, std::string_view key) {
  std::vector<size_t> found;
  ForEachKey(Lower(Trim(section)), Lower(Trim(key)), [&](size_t i) {
    found.push_back(i);
    return true;
  });
  if (found.empty()) return;
  std::string kept;
  kept.reserve(bytes_.size());
  size_t from = 0;
  for (size_t i : found) {
    kept.append(bytes_, from, lines_[i].begin - from);
    from = lines_[i].next;
  }
  kept.append(bytes_, from);
  bytes_ = std::move(kept);
  Index();
}

void Profile::EraseSection(std::string_view section) {
  const std::string wanted = Lower(Trim(section));
  std::string kept;
  kept.reserve(bytes_.size());
  bool inSection = false;
  bool changed = false;
  for (const Line& line : lines_) {
    if (line.kind == Kind::Section) inSection = line.name == wanted;
    if (inSection && line.kind != Kind::Comment) {
      changed = true;
      continue;
    }
    kept.append(bytes_, line.begin, line.next - line.begin);
  }
  if (!changed) return;
  bytes_ = std::move(kept);
  Index();
}

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

bool ProfileFile::Reload(std::string& error) {
  std::string bytes;
  bool missing = false;
  std::string why;
  if (!ReadWholeFile(path_, bytes, missing, why)) {
    if (!missing) {
      error = why;
      return false;
    }
    bytes.clear();
  }
  content_ = Profile::Parse(std::move(bytes));
  return true;
}

bool ProfileFile::Save(std::string& error) {
  // Renaming over a link would replace the link by a plain file; write where it points.
  std::string target = path_;
  std::error_code ec;
  if (std::filesystem::is_symlink(path_, ec)) {
    auto real = std::filesystem::canonical(path_, ec);
    if (!ec) target = real.string();
  }
  return WriteFileAtomically(target, content_.Bytes(), error);
}

}  // namespace platform
