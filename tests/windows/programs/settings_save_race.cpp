// Saves of settings.ini while another program changes the file between the reading and the
// writing, as the Windows build does them:
//   settings-save-race FILE
// FILE must hold a key x in section A. Prints one line per case: its name, "saved" or the
// reason the save was refused, and "|" with the x that the file at the name then holds:
//   unchanged saved|unchanged
//   replaced-before no longer the file that was read: ...|theirs
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/atomic_file.h"
#include "platform/profile.h"

namespace {

// Another program's file put in the place of `path`, as an editor saving it would.
void PutAnotherFile(const std::string& path) {
  const std::string other = path + ".other";
  std::ofstream(other, std::ios::binary) << "[A]\r\nx=theirs\r\n";
  std::filesystem::rename(other, path);
}

void Report(const char* name, platform::ProfileFile& file) {
  std::string error;
  file.Content().Set("A", "x", name);
  const bool saved = file.Save(error);
  platform::ProfileFile now(file.Path());
  std::string unreadable;
  now.Reload(unreadable);
  std::printf("%s %s|%s\n", name, saved ? "saved" : error.c_str(),
              now.Content().GetString("A", "x", "<missing>").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: settings-save-race FILE\n");
    return 2;
  }
  const std::string path = argv[1];
  platform::ProfileFile file(path);
  std::string error;
  if (!file.Reload(error)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  Report("unchanged", file);
  Report("saved-again", file);  // over the file the first save made

  file.Reload(error);
  PutAnotherFile(path);
  Report("replaced-before", file);

  file.Reload(error);
  platform::SetSaveStepObserver([&](platform::SaveStep step, const std::string&) {
    if (step == platform::SaveStep::Written) PutAnotherFile(path);
  });
  Report("replaced-while-writing", file);
  platform::SetSaveStepObserver(nullptr);

  file.Reload(error);
  std::filesystem::remove(path);
  Report("removed", file);
  return 0;
}
