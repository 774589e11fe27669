#include "sim/onec-host/component_manifest.h"

#include "platform/xml.h"

namespace onec_host {

std::vector<ManifestComponent> ReadManifest(const std::string& xml) {
  std::vector<ManifestComponent> components;
  platform::xml::Element root;
  platform::xml::ParseError fault;
  if (!platform::xml::Parse(xml, root, fault)) return components;
  for (const platform::xml::Element& c : root.children) {
    if (c.name != "component") continue;
    auto value = [&](const char* name) {
      const std::string* v = c.Attribute(name);
      return v != nullptr ? *v : std::string();
    };
    components.push_back({value("os"), value("arch"), value("type"), value("path")});
  }
  return components;
}

std::optional<std::string> NativeModuleFor(const std::vector<ManifestComponent>& components, const std::string& os,
                                           const std::string& arch) {
  for (const ManifestComponent& c : components)
    if (c.type == "native" && c.os == os && c.arch == arch && !c.path.empty()) return c.path;
  return std::nullopt;
}

// Set by the build from the system it targets.
std::string HostOs() { return ONEC_HOST_OS; }
std::string HostArch() { return ONEC_HOST_ARCH; }

}  // namespace onec_host
