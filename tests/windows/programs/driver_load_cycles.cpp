// driver-load-cycles DLL PORT COUNT: loads the driver module, adds a display on
// 127.0.0.1:PORT, sends it a text and frees the module again, COUNT times; then once more
// after stopping the socket library of the process from outside the module (as another
// module would). One line per round: the round, aso1's and gw1's answers, and whether the
// module was gone after FreeLibrary. Exit status 0 when every round sent.
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Aso1 = int32_t(__stdcall*)(const char*, int32_t, int32_t, int32_t, const char*, int32_t);
using Gw1 = int32_t(__stdcall*)(int32_t, const char*);

// One load, add, send and free; true when both answers were 0 and the module went away.
bool Round(const char* dll, int32_t port, int round, bool stopSocketsFirst) {
  HMODULE module = LoadLibraryA(dll);
  if (module == nullptr) {
    std::printf("%d load failed %lu\n", round, GetLastError());
    return false;
  }
  auto aso1 = reinterpret_cast<Aso1>(reinterpret_cast<void*>(GetProcAddress(module, "aso1")));
  auto gw1 = reinterpret_cast<Gw1>(reinterpret_cast<void*>(GetProcAddress(module, "gw1")));
  int32_t added = -1, sent = -1;
  if (aso1 != nullptr && gw1 != nullptr) {
    added = aso1("127.0.0.1", port, 0, 1, "7", 0);
    if (stopSocketsFirst)
      while (WSACleanup() == 0) {
      }
    const std::string text = "round " + std::to_string(round);
    sent = gw1(7, text.c_str());
  }
  FreeLibrary(module);
  const bool gone = GetModuleHandleA(dll) == nullptr;
  std::printf("%d %d %d %s\n", round, added, sent, gone ? "unloaded" : "loaded");
  return added == 0 && sent == 0 && gone;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: driver-load-cycles DLL PORT COUNT\n");
    return 2;
  }
  const int32_t port = std::atoi(argv[2]);
  const int count = std::atoi(argv[3]);
  bool all = true;
  for (int round = 1; round <= count; ++round) all = Round(argv[1], port, round, false) && all;
  all = Round(argv[1], port, count + 1, true) && all;
  std::fflush(stdout);
  return all ? 0 : 1;
}
