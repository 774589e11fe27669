#include "platform/xml.h"

namespace platform::xml {

const std::string* Element::Attribute(std::string_view attributeName) const {
  for (const auto& attribute : attributes)
    if (attribute.first == attributeName) return &attribute.second;
  return nullptr;
}

Element& Element::Set(std::string attributeName, std::string value) {
  for (auto& attribute : attributes)
    if (attribute.first == attributeName) {
      attribute.second = std::move(value);
      return *this;
    }
  attributes.emplace_back(std::move(attributeName), std::move(value));
  return *this;
}

Element& Element::Add(Element child) {
  children.push_back(std::move(child));
  return children.back();
}

}  // namespace platform::xml
