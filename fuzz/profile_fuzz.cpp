// settings.ini as both programs read it, and the edits the tool makes to it.
// Input: a script of operations (FuzzedDataProvider), then the file's bytes.
// Besides memory safety it checks what every edit promises: a key that was set reads back
// as set, a deleted key and an erased section are gone, and the text stays parseable to
// the same content (reparsing the bytes gives the same answers).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/profile.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string Trimmed(std::string s) {
  while (!s.empty() && IsBlank(s.front())) s.erase(0, 1);
  while (!s.empty() && IsBlank(s.back())) s.pop_back();
  return s;
}

// What a reader gives back for a value the tool wrote.
std::string AsRead(std::string value) {
  if (size_t cut = value.find_first_of(std::string("\r\n\0", 3)); cut != std::string::npos) value.resize(cut);
  value = Trimmed(value);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

bool WritableName(const std::string& raw, bool section) {
  const std::string name = Trimmed(raw);
  if (name.empty() || name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return false;
  if (section) return name.find(']') == std::string::npos;
  return name.find('=') == std::string::npos && name.front() != '[' && name.front() != ';';
}

// A few names the file is likely to hold, so that edits meet existing lines.
std::string PickName(FuzzedDataProvider& in, const std::vector<std::string>& usual) {
  if (in.ConsumeBool()) return usual[in.ConsumeIntegralInRange<size_t>(0, usual.size() - 1)];
  return in.ConsumeRandomLengthString(16);
}

void CheckSameAnswers(const platform::Profile& a, const std::string& section, const std::string& key) {
  const platform::Profile b = platform::Profile::Parse(a.Bytes());
  FUZZ_CHECK(a.Get(section, key) == b.Get(section, key));
  FUZZ_CHECK(a.HasSection(section) == b.HasSection(section));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::vector<std::string> sections = {"VORLANCD0", "vorlancd1", "GLOBALP", " globalp "};
  const std::vector<std::string> keys = {"fNum", "FNUM", "fHost", "PN1", " fComBaudRate"};
  const size_t operations = in.ConsumeIntegralInRange<size_t>(0, 6);
  struct Op {
    int kind;
    std::string section, key, value;
  };
  std::vector<Op> ops;
  for (size_t i = 0; i < operations; ++i) {
    Op op;
    op.kind = in.ConsumeIntegralInRange<int>(0, 3);
    op.section = PickName(in, sections);
    op.key = PickName(in, keys);
    op.value = in.ConsumeRandomLengthString(24);
    ops.push_back(std::move(op));
  }
  platform::Profile profile = platform::Profile::Parse(in.ConsumeRemainingBytesAsString());
  // FUZZ_TRACE=1 shows what a saved input does, when replaying it.
  const bool trace = std::getenv("FUZZ_TRACE") != nullptr;
  if (trace) {
    std::fprintf(stderr, "file: %zu bytes\n", profile.Bytes().size());
    for (const Op& op : ops)
      std::fprintf(stderr, "op %d [%s] %s = %s\n", op.kind, op.section.c_str(), op.key.c_str(), op.value.c_str());
  }

  // The two integer readers over every name the script mentions.
  for (const Op& op : ops) {
    (void)profile.GetLeadingInteger(op.section, op.key, -12345);
    (void)profile.GetWholeInteger(op.section, op.key, 4800);
    (void)profile.GetString(op.section, op.key, "127.0.0.1");
  }

  for (const Op& op : ops) {
    switch (op.kind) {
      case 0: {
        const std::string before = profile.Bytes();
        profile.Set(op.section, op.key, op.value);
        if (WritableName(op.section, true) && WritableName(op.key, false)) {
          FUZZ_CHECK(profile.Get(op.section, op.key) == AsRead(op.value));
          FUZZ_CHECK(profile.HasSection(op.section));
        } else {
          FUZZ_CHECK(profile.Bytes() == before);
        }
        break;
      }
      case 1:
        profile.DeleteKey(op.section, op.key);
        FUZZ_CHECK(!profile.Get(op.section, op.key).has_value());
        break;
      case 2:
        profile.EraseSection(op.section);
        FUZZ_CHECK(!profile.HasSection(op.section));
        break;
      default:
        (void)profile.GetLeadingInteger(op.section, op.key, 0);
        (void)profile.GetWholeInteger(op.section, op.key, 0);
        break;
    }
    if (trace) std::fprintf(stderr, "after op %d:\n%s\n--\n", op.kind, profile.Bytes().c_str());
    CheckSameAnswers(profile, op.section, op.key);
  }
  return 0;
}
