// kept-link-texts DLL PORT DIR COUNT: loads the driver module, adds display 7 on
// 127.0.0.1:PORT keeping its connection (aso1), then sends it COUNT texts through gw1,
// "text 1", "text 2" and so on. Before text N it waits until the file DIR\goN exists (at most
// 10 s), so that a test can end the converter's side of the connection between two texts.
// Once gw1 has answered text N it makes DIR\sentN, so that the converter ends nothing while
// the text is still under way. One line per text: N and gw1's answer. Exit status 0 when
// every answer was 0.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Aso1 = int32_t(__stdcall*)(const char*, int32_t, int32_t, int32_t, const char*, int32_t);
using Gw1 = int32_t(__stdcall*)(int32_t, const char*);

void WaitForFile(const std::string& path) {
  for (int i = 0; i < 1000 && GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: kept-link-texts DLL PORT DIR COUNT\n");
    return 2;
  }
  HMODULE module = LoadLibraryA(argv[1]);
  if (module == nullptr) {
    std::printf("load failed %lu\n", GetLastError());
    return 1;
  }
  auto aso1 = reinterpret_cast<Aso1>(reinterpret_cast<void*>(GetProcAddress(module, "aso1")));
  auto gw1 = reinterpret_cast<Gw1>(reinterpret_cast<void*>(GetProcAddress(module, "gw1")));
  if (aso1 == nullptr || gw1 == nullptr) return 1;
  const int32_t added = aso1("127.0.0.1", std::atoi(argv[2]), 0, 1, "7", 1);
  std::printf("add %d\n", added);
  bool all = added == 0;
  const int count = std::atoi(argv[4]);
  for (int n = 1; n <= count; ++n) {
    WaitForFile(std::string(argv[3]) + "\\go" + std::to_string(n));
    const int32_t sent = gw1(7, ("text " + std::to_string(n)).c_str());
    const std::string done = std::string(argv[3]) + "\\sent" + std::to_string(n);
    CloseHandle(CreateFileA(done.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::printf("%d %d\n", n, sent);
    std::fflush(stdout);
    all = all && sent == 0;
  }
  FreeLibrary(module);
  return all ? 0 : 1;
}
