// The technician's files on a till the Windows package set up: made at the first start, where
// missing, from beside the driver the class was registered to before (the zip's folder), else
// from the samples beside the program; never over an existing file.
#include "admin/core/technician_files.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

using admin::MadeFile;
using admin::MakeMissingTechnicianFiles;
using admin::TechnicianFilePlaces;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

struct Case {
  const char* name;
  std::map<std::string, std::string> files;  // "folder/name" (folder: settings, former, program) -> content
  bool formerIsProgram = false;
  std::map<std::string, std::string> expected;  // what the settings folder holds afterwards
  size_t made;
};

const Case kCases[] = {
    {"FromTheZipsFolderFirst",
     {{"former/settings.ini", "zip displays"}, {"former/DisplayAdmin.conf", "zip conf"},
      {"program/settings.sample.ini", "sample displays"}, {"program/DisplayAdmin.sample.conf", "sample conf"}},
     false,
     {{"settings.ini", "zip displays"}, {"DisplayAdmin.conf", "zip conf"}},
     2},
    {"EachFileFromWhereItIs",
     {{"former/settings.ini", "zip displays"}, {"program/DisplayAdmin.sample.conf", "sample conf"},
      {"program/settings.sample.ini", "sample displays"}},
     false,
     {{"settings.ini", "zip displays"}, {"DisplayAdmin.conf", "sample conf"}},
     2},
    {"AnExistingFileIsNeverReplaced",
     {{"settings/settings.ini", "technician's"}, {"settings/DisplayAdmin.conf", "technician's conf"},
      {"former/settings.ini", "zip displays"}, {"program/DisplayAdmin.sample.conf", "sample conf"}},
     false,
     {{"settings.ini", "technician's"}, {"DisplayAdmin.conf", "technician's conf"}},
     0},
    {"TheProgramsOwnFolderIsNoFormerInstallation",
     {{"program/settings.ini", "not the zip's"}, {"program/settings.sample.ini", "sample displays"}},
     true,
     {{"settings.ini", "sample displays"}},
     1},
    {"NothingToMakeThemFrom", {}, false, {}, 0},
};

class TechnicianFiles : public ::testing::TestWithParam<Case> {};

TEST_P(TechnicianFiles, AreMadeWhereMissing) {
  const Case& c = GetParam();
  TempDir root;
  for (const char* folder : {"settings", "former", "program"}) std::filesystem::create_directory(root.File(folder));
  for (const auto& [path, content] : c.files) WriteFile(root.File(path), content);
  TechnicianFilePlaces places{root.File("settings"), c.formerIsProgram ? root.File("program") : root.File("former"),
                              root.File("program")};
  const std::vector<MadeFile> made = MakeMissingTechnicianFiles(places);
  EXPECT_EQ(made.size(), c.made);
  std::map<std::string, std::string> held;
  for (const auto& e : std::filesystem::directory_iterator(root.File("settings")))
    held[e.path().filename().string()] = ReadFile(e.path().string());
  EXPECT_EQ(held, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TechnicianFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(TechnicianFilesWithoutThePackage, NothingIsMade) {
  TempDir root;
  WriteFile(root.File("settings.sample.ini"), "sample");
  EXPECT_TRUE(MakeMissingTechnicianFiles({"", root.Path(), root.Path()}).empty());
  // On Linux there is no package record: the places name no settings folder.
  EXPECT_EQ(admin::InstalledTechnicianFilePlaces().settingsFolder, "");
}

}  // namespace
