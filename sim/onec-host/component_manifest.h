#pragma once
// MANIFEST.XML of a component ZIP, as the platform reads it to pick the module for its own
// system: <bundle> with one <component os=".." arch=".." type="native" path=".."/> per module.
#include <optional>
#include <string>
#include <vector>

namespace onec_host {

struct ManifestComponent {
  std::string os, arch, type, path;
};

// The <component> elements under the root, in order; none when the text does not parse.
std::vector<ManifestComponent> ReadManifest(const std::string& xml);

// The path of the native module for `os` ("Linux", "Windows") and `arch` ("x86_64", "i386").
std::optional<std::string> NativeModuleFor(const std::vector<ManifestComponent>& components, const std::string& os,
                                           const std::string& arch);

// The system this host runs on, in the manifest's words.
std::string HostOs();
std::string HostArch();

}  // namespace onec_host
