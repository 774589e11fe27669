// Reads values through the system's own profile functions, for the tests that compare our
// reading of settings.ini with them:
//   profile-read FILE SECTION KEY [FILE SECTION KEY ...]
// prints one line per triple: the text (or "<missing>"), the integer with the default
// -12345, and whether the section exists (has a key), separated by "|".
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 4 || (argc - 1) % 3 != 0) {
    std::fprintf(stderr, "usage: profile-read FILE SECTION KEY [FILE SECTION KEY ...]\n");
    return 2;
  }
  for (int i = 1; i + 2 < argc; i += 3) {
    const char* file = argv[i];
    const char* section = argv[i + 1];
    const char* key = argv[i + 2];
    char text[1024];
    GetPrivateProfileStringA(section, key, "\x01", text, sizeof text, file);
    const int number = static_cast<int>(GetPrivateProfileIntA(section, key, -12345, file));
    char keys[4096];
    const DWORD listed = GetPrivateProfileStringA(section, nullptr, "", keys, sizeof keys, file);
    std::printf("%s|%d|%d\n", std::strcmp(text, "\x01") == 0 ? "<missing>" : text, number, listed > 0 ? 1 : 0);
  }
  return 0;
}
