#include "platform/profile.h"

#include <limits>
#include <set>

#include "platform/atomic_file.h"
#include "platform/file_read.h"

namespace platform {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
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

// One line of the text: where its text ends and where the next line begins. CR LF, LF and
// a lone CR each end a line.
struct LineSpan {
  size_t begin, end, next;
};

LineSpan LineAt(const std::string& bytes, size_t begin) {
  const size_t stop = bytes.find_first_of("\r\n", begin);
  if (stop == std::string::npos) return {begin, bytes.size(), bytes.size()};
  const bool crlf = bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n';
  return {begin, stop, stop + (crlf ? 2 : 1)};
}

enum class LineKind { Other, Comment, Section, Key };

struct ParsedLine {
  LineKind kind = LineKind::Other;
  std::string_view name;   // trimmed, as written
  std::string_view value;  // a key's value, trimmed, quotes still on
  size_t valueBegin = 0;   // where the value starts (for an empty value: the end of the text)
};

ParsedLine ParseLine(const std::string& bytes, const LineSpan& span) {
  std::string_view text = std::string_view(bytes).substr(span.begin, span.end - span.begin);
  // An editor may have put a UTF-8 byte order mark before the first section.
  if (span.begin == 0 && text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  text = Trim(text);
  ParsedLine line;
  if (text.empty()) return line;
  if (text.front() == ';') {
    line.kind = LineKind::Comment;
  } else if (text.front() == '[') {
    const size_t close = text.find(']');
    if (close != text.npos) {
      line.kind = LineKind::Section;
      line.name = Trim(text.substr(1, close - 1));
    }
  } else if (const size_t eq = text.find('='); eq != text.npos) {
    const std::string_view key = Trim(text.substr(0, eq));
    if (!key.empty()) {
      line.kind = LineKind::Key;
      line.name = key;
      line.value = Trim(text.substr(eq + 1));
      line.valueBegin = line.value.empty() ? static_cast<size_t>(text.data() + text.size() - bytes.data())
                                           : static_cast<size_t>(line.value.data() - bytes.data());
    }
  }
  return line;
}

// Names compare case-insensitively in ASCII; other bytes of the code page compare as they are.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool EndsWithLineEnding(std::string_view s) { return !s.empty() && (s.back() == '\n' || s.back() == '\r'); }

}  // namespace

Profile Profile::Parse(std::string bytes) {
  Profile p;
  p.bytes_ = std::move(bytes);
  p.Index();
  return p;
}

const std::string& Profile::Bytes() const { return bytes_; }

void Profile::Index() {
  entries_.clear();
  // Offsets are kept in 32 bits.
  if (bytes_.size() >= std::numeric_limits<uint32_t>::max()) return;
  // Two passes: the first counts, so the index is allocated once and at its size.
  size_t count = 0;
  IndexLines(0, bytes_.size(), nullptr, count);
  entries_.reserve(count);
  IndexLines(0, bytes_.size(), &entries_, count);
}

size_t Profile::IndexLines(size_t from, size_t last, std::vector<Entry>* out, size_t& count) const {
  const auto offset = [this](std::string_view part) { return static_cast<uint32_t>(part.data() - bytes_.data()); };
  size_t pos = from;
  while (pos < bytes_.size() && pos <= last) {
    const LineSpan span = LineAt(bytes_, pos);
    pos = span.next;
    const ParsedLine line = ParseLine(bytes_, span);
    if (line.kind != LineKind::Section && line.kind != LineKind::Key) continue;
    ++count;
    if (!out) continue;
    Entry e;
    e.begin = static_cast<uint32_t>(span.begin);
    e.end = static_cast<uint32_t>(span.end);
    e.next = static_cast<uint32_t>(span.next);
    e.isSection = line.kind == LineKind::Section;
    // An empty section name "[]" points at its own place, inside the line.
    e.nameBegin = line.name.empty() ? e.begin : offset(line.name);
    e.nameEnd = e.nameBegin + static_cast<uint32_t>(line.name.size());
    e.valueBegin = static_cast<uint32_t>(line.valueBegin);
    e.valueEnd = e.valueBegin + static_cast<uint32_t>(line.value.size());
    out->push_back(e);
  }
  return pos;
}

std::string_view Profile::Name(const Entry& e) const {
  return std::string_view(bytes_).substr(e.nameBegin, e.nameEnd - e.nameBegin);
}

std::optional<size_t> Profile::FirstCopy(std::string_view section) const {
  section = Trim(section);
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].isSection && SameName(Name(entries_[i]), section)) return i;
  return std::nullopt;
}

std::optional<size_t> Profile::FindKey(std::string_view section, std::string_view key) const {
  const auto header = FirstCopy(section);
  if (!header) return std::nullopt;
  key = Trim(key);
  for (size_t i = *header + 1; i < entries_.size() && !entries_[i].isSection; ++i)
    if (SameName(Name(entries_[i]), key)) return i;
  return std::nullopt;
}

bool Profile::HasSection(std::string_view section) const {
  const auto header = FirstCopy(section);
  return header && *header + 1 < entries_.size() && !entries_[*header + 1].isSection;
}

std::vector<std::string> Profile::Sections() const {
  // One pass: a name counts at its first copy only, which exists when a key follows it.
  std::set<std::string> seen;
  std::vector<std::string> names;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].isSection) continue;
    std::string folded(Name(entries_[i]));
    for (char& c : folded)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!seen.insert(std::move(folded)).second) continue;
    if (i + 1 < entries_.size() && !entries_[i + 1].isSection) names.emplace_back(Name(entries_[i]));
  }
  return names;
}

std::optional<std::string> Profile::Get(std::string_view section, std::string_view key) const {
  const auto found = FindKey(section, key);
  if (!found) return std::nullopt;
  const Entry& e = entries_[*found];
  return std::string(Unquote(std::string_view(bytes_).substr(e.valueBegin, e.valueEnd - e.valueBegin)));
}

std::string Profile::GetString(std::string_view section, std::string_view key, std::string_view fallback) const {
  auto value = Get(section, key);
  return value ? *value : std::string(fallback);
}

int32_t Profile::GetLeadingInteger(std::string_view section, std::string_view key, int32_t fallback) const {
  auto value = Get(section, key);
  if (!value || value->empty()) return fallback;
  return LeadingInteger(*value);
}

int32_t Profile::GetWholeInteger(std::string_view section, std::string_view key, int32_t fallback) const {
  auto value = Get(section, key);
  if (!value) return fallback;
  return WholeInteger(*value).value_or(fallback);
}

std::string Profile::LineEnding() const {
  // New lines follow the file's own convention; a file without one gets the Windows form.
  const size_t stop = bytes_.find_first_of("\r\n");
  if (stop == std::string::npos) return "\r\n";
  if (bytes_[stop] == '\n') return "\n";
  return stop + 1 < bytes_.size() && bytes_[stop + 1] == '\n' ? "\r\n" : "\r";
}

void Profile::Replace(size_t begin, size_t end, std::string_view with) {
  // Entries whose line ending lies wholly before `begin` stay as they are: not even a CR
  // at its end can join a LF put right after it.
  size_t kept = 0;
  while (kept < entries_.size() && entries_[kept].next < begin) ++kept;
  const size_t from = kept == 0 ? 0 : entries_[kept - 1].next;
  bytes_.replace(begin, end - begin, with);
  if (bytes_.size() >= std::numeric_limits<uint32_t>::max()) return Index();

  // Read from there to the first line that starts past the new text: from that line on, the
  // bytes before and at each line start are the old ones, so the old lines hold, moved.
  const size_t newEnd = begin + with.size();
  std::vector<Entry> around;
  size_t count = 0;
  const size_t resume = IndexLines(from, newEnd, &around, count);
  const size_t oldResume = resume - newEnd + end;
  size_t tail = kept;
  while (tail < entries_.size() && entries_[tail].begin < oldResume) ++tail;

  std::vector<Entry> index;
  index.reserve(kept + around.size() + (entries_.size() - tail));
  index.insert(index.end(), entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(kept));
  index.insert(index.end(), around.begin(), around.end());
  const uint32_t grown = static_cast<uint32_t>(with.size());
  const uint32_t removed = static_cast<uint32_t>(end - begin);
  for (size_t i = tail; i < entries_.size(); ++i) {
    Entry e = entries_[i];
    // Unsigned arithmetic wraps the same way for a shrink as for a growth.
    for (uint32_t* offset : {&e.begin, &e.end, &e.next, &e.nameBegin, &e.nameEnd, &e.valueBegin, &e.valueEnd})
      *offset = *offset + grown - removed;
    index.push_back(e);
  }
  entries_ = std::move(index);
}

void Profile::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (!ValidSectionName(section) || !ValidKeyName(key)) return;
  if (size_t cut = value.find_first_of(std::string_view("\r\n\0", 3)); cut != value.npos) value = value.substr(0, cut);

  if (const auto existing = FindKey(section, key)) {
    const Entry& e = entries_[*existing];
    Replace(e.valueBegin, e.end, value);
    return;
  }

  const std::string eol = LineEnding();
  const std::string keyLine = std::string(key) + "=" + std::string(value) + eol;
  // Into the first copy of the section: after its last key, or right after the header.
  if (const auto header = FirstCopy(section)) {
    size_t after = *header;
    while (after + 1 < entries_.size() && !entries_[after + 1].isSection) ++after;
    const Entry& e = entries_[after];
    // A last line without any line ending must get one before the new key.
    const bool ended = e.next > e.end;
    Replace(e.next, e.next, (ended ? "" : eol) + keyLine);
    return;
  }

  std::string tail;
  if (!bytes_.empty()) {
    if (!EndsWithLineEnding(bytes_)) tail += eol;
    // One blank line between sections, without piling up blank lines already there.
    size_t lastEnd = bytes_.size();
    if (bytes_.ends_with("\r\n")) lastEnd -= 2;
    else if (EndsWithLineEnding(bytes_)) lastEnd -= 1;
    const size_t before = lastEnd == 0 ? std::string::npos : bytes_.find_last_of("\r\n", lastEnd - 1);
    const size_t lastBegin = before == std::string::npos ? 0 : before + 1;
    if (!Trim(std::string_view(bytes_).substr(lastBegin, lastEnd - lastBegin)).empty()) tail += eol;
  }
  tail += "[" + std::string(section) + "]" + eol + keyLine;
  Replace(bytes_.size(), bytes_.size(), tail);
}

void Profile::DeleteKey(std::string_view section, std::string_view key) {
  const auto header = FirstCopy(section);
  if (!header) return;
  key = Trim(key);
  std::string kept;
  bool changed = false;
  size_t from = 0;
  for (size_t i = *header + 1; i < entries_.size() && !entries_[i].isSection; ++i) {
    if (!SameName(Name(entries_[i]), key)) continue;
    kept.append(bytes_, from, entries_[i].begin - from);
    from = entries_[i].next;
    changed = true;
  }
  if (!changed) return;
  kept.append(bytes_, from);
  bytes_ = std::move(kept);
  Index();
}

void Profile::EraseSection(std::string_view section) {
  section = Trim(section);
  std::string kept;
  kept.reserve(bytes_.size());
  bool inSection = false;
  bool changed = false;
  for (size_t pos = 0; pos < bytes_.size();) {
    const LineSpan span = LineAt(bytes_, pos);
    const ParsedLine line = ParseLine(bytes_, span);
    if (line.kind == LineKind::Section) inSection = SameName(line.name, section);
    if (inSection && line.kind != LineKind::Comment) {
      changed = true;
    } else {
      kept.append(bytes_, span.begin, span.next - span.begin);
    }
    pos = span.next;
  }
  if (!changed) return;
  bytes_ = std::move(kept);
  Index();
}

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

bool ProfileFile::Reload(std::string& error) {
  std::string bytes;
  FileIdentity read;
  switch (ReadFileForSave(path_, kMaxProfileFileSize, bytes, read, error)) {
    case FileReadStatus::Read:
      break;
    case FileReadStatus::Missing:
      // A missing file reads as a file without sections.
      bytes.clear();
      break;
    default:
      file_.reset();
      return false;
  }
  content_ = Profile::Parse(std::move(bytes));
  file_ = read;
  return true;
}

bool ProfileFile::Save(std::string& error) {
  if (!file_) {
    error = "the file could not be read, so nothing is saved over it";
    return false;
  }
  FileIdentity saved;
  if (!SaveOverFileRead(path_, *file_, content_.Bytes(), saved, error)) return false;
  file_ = saved;
  return true;
}

}  // namespace platform
