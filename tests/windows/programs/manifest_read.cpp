// Prints the manifest that a program carries as its resource (type 24, number 1), for the
// tests that check how Windows will run our programs:
//   manifest-read PROGRAM.exe
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: manifest-read PROGRAM.exe\n");
    return 2;
  }
  const HMODULE module = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s: %lu\n", argv[1], GetLastError());
    return 1;
  }
  const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* text = loaded ? LockResource(loaded) : nullptr;
  if (text == nullptr) {
    std::fprintf(stderr, "no manifest in %s\n", argv[1]);
    return 1;
  }
  std::fwrite(text, 1, SizeofResource(module, found), stdout);
  return 0;
}
