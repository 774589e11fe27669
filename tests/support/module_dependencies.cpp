#include "tests/support/module_dependencies.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace testing_support {
namespace {

// The file's bytes, read only within their bounds: a damaged file gives an error, never a
// read past its end.
class ElfBytes {
 public:
  explicit ElfBytes(std::string bytes) : bytes_(std::move(bytes)) {}

  template <typename Record>
  bool Read(uint64_t offset, Record& out) const {
    if (offset > bytes_.size() || sizeof(Record) > bytes_.size() - offset) return false;
    std::memcpy(&out, bytes_.data() + offset, sizeof(Record));
    return true;
  }

  std::string Text(uint64_t offset) const {
    if (offset >= bytes_.size()) return {};
    const char* begin = bytes_.data() + offset;
    return std::string(begin, strnlen(begin, bytes_.size() - offset));
  }

 private:
  std::string bytes_;
};

std::optional<std::vector<int>> ReleaseNumbers(const std::string& text) {
  std::vector<int> numbers;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == at || end - at > 6) return std::nullopt;
    numbers.push_back(std::stoi(text.substr(at, end - at)));
    if (end < text.size() && (text[end] != '.' || end + 1 == text.size())) return std::nullopt;
    at = end + 1;
  }
  if (numbers.empty()) return std::nullopt;
  return numbers;
}

}  // namespace

ModuleDependencies ReadModuleDependencies(const std::string& path) {
  ModuleDependencies result;
  auto fail = [&](const std::string& why) {
    result.error = path + ": " + why;
    return result;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot be opened");
  const ElfBytes elf(std::string(std::istreambuf_iterator<char>(in), {}));

  Elf64_Ehdr header;
  if (!elf.Read(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
    return fail("not a 64-bit little-endian ELF file");
  if (header.e_shentsize != sizeof(Elf64_Shdr)) return fail("section headers of an unknown size");
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  for (size_t i = 0; i < sections.size(); ++i)
    if (!elf.Read(header.e_shoff + i * sizeof(Elf64_Shdr), sections[i])) return fail("section headers cut short");
  auto section = [&](uint32_t type) -> const Elf64_Shdr* {
    for (const Elf64_Shdr& s : sections)
      if (s.sh_type == type) return &s;
    return nullptr;
  };
  // The file offset of the string table a section names in its link.
  auto strings = [&](const Elf64_Shdr& s) -> std::optional<uint64_t> {
    if (s.sh_link >= sections.size()) return std::nullopt;
    return sections[s.sh_link].sh_offset;
  };

  if (const Elf64_Shdr* dynamic = section(SHT_DYNAMIC)) {
    const auto names = strings(*dynamic);
    if (!names) return fail("dynamic section without strings");
    for (uint64_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic->sh_size; at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry;
      if (!elf.Read(dynamic->sh_offset + at, entry)) return fail("dynamic section cut short");
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag == DT_NEEDED) result.libraries.push_back(elf.Text(*names + entry.d_un.d_val));
    }
  }

  // Each version the module needs, under the index its symbols refer to it by.
  std::map<uint16_t, size_t> versionAt;
  if (const Elf64_Shdr* needs = section(SHT_GNU_verneed)) {
    const auto names = strings(*needs);
    if (!names) return fail("version needs without strings");
    uint64_t at = needs->sh_offset;
    for (uint32_t file = 0; file < needs->sh_info; ++file) {
      Elf64_Verneed need;
      if (!elf.Read(at, need)) return fail("version needs cut short");
      uint64_t auxAt = at + need.vn_aux;
      for (uint16_t i = 0; i < need.vn_cnt; ++i) {
        Elf64_Vernaux aux;
        if (!elf.Read(auxAt, aux)) return fail("version needs cut short");
        versionAt[aux.vna_other] = result.versions.size();
        result.versions.push_back({elf.Text(*names + need.vn_file), elf.Text(*names + aux.vna_name), {}});
        if (aux.vna_next == 0) break;
        auxAt += aux.vna_next;
      }
      if (need.vn_next == 0) break;
      at += need.vn_next;
    }
  }

  const Elf64_Shdr* symbols = section(SHT_DYNSYM);
  const Elf64_Shdr* symbolVersions = section(SHT_GNU_versym);
  if (symbols != nullptr && symbolVersions != nullptr) {
    const auto names = strings(*symbols);
    if (!names) return fail("dynamic symbols without strings");
    for (uint64_t i = 0; i < symbols->sh_size / sizeof(Elf64_Sym); ++i) {
      Elf64_Sym symbol;
      Elf64_Half version;
      if (!elf.Read(symbols->sh_offset + i * sizeof(Elf64_Sym), symbol) ||
          !elf.Read(symbolVersions->sh_offset + i * sizeof(Elf64_Half), version))
        return fail("dynamic symbols cut short");
      if (symbol.st_shndx != SHN_UNDEF) continue;
      const auto need = versionAt.find(version & 0x7fff);  // the top bit only hides the version
      if (need != versionAt.end()) result.versions[need->second].symbols.push_back(elf.Text(*names + symbol.st_name));
    }
  }
  return result;
}

bool GlibcVersionAfter(const std::string& version, const std::string& release) {
  const std::string prefix = "GLIBC_";
  if (version.rfind(prefix, 0) != 0) return false;
  const auto numbers = ReleaseNumbers(version.substr(prefix.size()));
  if (!numbers) return true;
  const auto floor = ReleaseNumbers(release).value_or(std::vector<int>{});
  return std::lexicographical_compare(floor.begin(), floor.end(), numbers->begin(), numbers->end());
}

}  // namespace testing_support
