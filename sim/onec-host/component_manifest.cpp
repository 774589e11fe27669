#include "sim/onec-host/component_manifest.h"

namespace onec_host {
namespace {

// The value of attribute `name` inside one element's text, or none.
std::optional<std::string> Attribute(const std::string& element, const std::string& name) {
  size_t at = 0;
  while ((at = element.find(name, at)) != std::string::npos) {
    const bool wordStart = at > 0 && (element[at - 1] == ' ' || element[at - 1] == '\t' || element[at - 1] == '\n' ||
                                      element[at - 1] == '\r');
    size_t p = at + name.size();
    while (p < element.size() && (element[p] == ' ' || element[p] == '\t')) ++p;
    if (wordStart && p < element.size() && element[p] == '=') {
      ++p;
      while (p < element.size() && (element[p] == ' ' || element[p] == '\t')) ++p;
      if (p < element.size() && (element[p] == '"' || element[p] == '\'')) {
        const size_t end = element.find(element[p], p + 1);
        if (end != std::string::npos) return element.substr(p + 1, end - p - 1);
      }
    }
    at += name.size();
  }
  return std::nullopt;
}

}  // namespace

std::vector<ManifestComponent> ReadManifest(const std::string& xml) {
  std::vector<ManifestComponent> components;
  size_t at = 0;
  while ((at = xml.find("<component", at)) != std::string::npos) {
    const size_t end = xml.find('>', at);
    if (end == std::string::npos) break;
    const std::string element = xml.substr(at, end - at);
    at = end;
    ManifestComponent c;
    c.os = Attribute(element, "os").value_or("");
    c.arch = Attribute(element, "arch").value_or("");
    c.type = Attribute(element, "type").value_or("");
    c.path = Attribute(element, "path").value_or("");
    components.push_back(std::move(c));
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
