#include "platform/console.h"
#include "platform/crypto.h"

#include <windows.h>

#include <iostream>
#include <streambuf>
#include <string>

namespace platform::console {
namespace {

// The length of the longest start of `bytes` that does not end inside a UTF-8 sequence.
std::size_t WholeCharacters(const std::string& bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
    const unsigned char c = static_cast<unsigned char>(bytes[n - back]);
    if ((c & 0xC0) == 0x80) continue;
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

// A stream buffer that writes UTF-8 text to a console as UTF-16 characters. A character
// split between two writes waits for its last bytes.
class ConsoleBuffer : public std::streambuf {
 public:
  ConsoleBuffer(std::ostream& stream, HANDLE console) : stream_(stream), console_(console) {
    original_ = stream_.rdbuf(this);
  }
  ~ConsoleBuffer() override {
    sync();
    stream_.rdbuf(original_);
  }
  ConsoleBuffer(const ConsoleBuffer&) = delete;
  ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (pending_.size() >= kFlushAt) Write();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.size() >= kFlushAt) Write();
    return n;
  }
  int sync() override {
    Write();
    return 0;
  }

 private:
  static constexpr std::size_t kFlushAt = 4096;

  void Write() {
    const std::size_t whole = WholeCharacters(pending_);
    if (whole == 0) return;
    const int n = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), wide.data(), n);
    pending_.erase(0, whole);
    // Consoles of older systems take at most some 64 KB per call.
    for (std::size_t done = 0; done < wide.size();) {
      const DWORD chunk = static_cast<DWORD>(wide.size() - done < 8192 ? wide.size() - done : 8192);
      DWORD written = 0;
      if (!WriteConsoleW(console_, wide.data() + done, chunk, &written, nullptr) || written == 0) return;
      done += written;
    }
  }

  std::ostream& stream_;
  HANDLE console_;
  std::streambuf* original_ = nullptr;
  std::string pending_;
};

// A handle is a console when the console functions accept it; a file or a pipe is not.
bool IsConsoleHandle(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

HANDLE Input() { return GetStdHandle(STD_INPUT_HANDLE); }

bool IsConsole(DWORD& mode) { return GetConsoleMode(Input(), &mode) != 0; }

// One line typed on the console, read as UTF-16 so that any keyboard layout arrives whole.
bool ReadConsoleLine(std::string& line) {
  std::u16string wide;
  crypto::WipeOnExit<std::u16string> wipeWide(wide);
  for (;;) {
    wchar_t c = 0;
    DWORD read = 0;
    if (!ReadConsoleW(Input(), &c, 1, &read, nullptr) || read == 0) {
      if (wide.empty()) return false;
      break;
    }
    if (c == L'\n') break;
    if (c != L'\r') crypto::AppendSecret(wide, static_cast<char16_t>(c));
  }
  const wchar_t* text = reinterpret_cast<const wchar_t*>(wide.data());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  crypto::Wipe(line);
  line.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(wide.size()), line.data(), n, nullptr, nullptr);
  return true;
}

// One line from a pipe or a file.
bool ReadStreamLine(std::string& line) {
  return detail::ReadSecretBytes(
      [] {
        char c = 0;
        return std::cin.get(c) ? int{static_cast<unsigned char>(c)} : -1;
      },
      line);
}

}  // namespace

bool WritesCharactersToConsole() { return true; }

void UseUnicodeConsoleOutput() {
  // Made once and kept to the end of the program; each puts the stream's own buffer back
  // when it goes, so the final flush of the streams finds a buffer that exists.
  static const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  static const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (IsConsoleHandle(out)) {
    std::cout.flush();
    static ConsoleBuffer outBuffer(std::cout, out);
  }
  if (IsConsoleHandle(err)) {
    std::cerr.flush();
    static ConsoleBuffer errBuffer(std::cerr, err);
  }
}

bool StdinIsTerminal() {
  DWORD mode = 0;
  return IsConsole(mode);
}

bool StderrIsTerminal() { return IsConsoleHandle(GetStdHandle(STD_ERROR_HANDLE)); }

bool ReadSecretLine(const std::string& prompt, std::string& line) {
  line.clear();
  DWORD saved = 0;
  if (!IsConsole(saved)) return ReadStreamLine(line);
  std::cerr << prompt << std::flush;
  SetConsoleMode(Input(), (saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
  const bool got = ReadConsoleLine(line);
  SetConsoleMode(Input(), saved);
  std::cerr << "\n" << std::flush;
  return got;
}

}  // namespace platform::console
