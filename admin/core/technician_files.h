#pragma once
// The technician's files on a till that the Windows package set up. settings.ini and
// DisplayAdmin.conf live in the package's settings folder, and the package installs neither
// (a major upgrade removes everything the older package installed). So at the first start they
// are made where missing: from beside the driver the class was registered to before the package
// (a till set up from the zip), else from the samples the package puts beside the program. An
// existing file is never replaced.
#include <string>
#include <vector>

namespace admin {

inline constexpr char kSettingsSampleName[] = "settings.sample.ini";
inline constexpr char kToolConfigSampleName[] = "DisplayAdmin.sample.conf";

struct TechnicianFilePlaces {
  std::string settingsFolder;  // the package's settings folder; empty without the package
  std::string formerFolder;    // where the driver lay before the package; empty when unknown
  std::string programFolder;   // where the samples lie
};

struct MadeFile {
  std::string path;
  std::string from;
};

// Makes each missing file from the first source there is; the files made. A file that cannot
// be made is left missing: the program names it when it reads or saves it.
std::vector<MadeFile> MakeMissingTechnicianFiles(const TechnicianFilePlaces& places);

// This till's places: the package's records (none on a till without the package, and on Linux)
// and the running program's folder.
TechnicianFilePlaces InstalledTechnicianFilePlaces();

}  // namespace admin
