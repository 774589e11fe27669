#pragma once
// XML documents as the equipment library exchanges them: a tree of elements with attributes
// and text, read by a real parser (expat on Linux, the system's XmlLite on Windows) and
// written with every value escaped. Texts are UTF-8 on both sides; the document read is taken
// as UTF-8 whatever its declaration names, since it arrives as a string, not as bytes.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::xml {

struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // in document order
  std::vector<Element> children;
  std::string text;  // the character data directly inside, concatenated

  explicit Element(std::string elementName = {}) : name(std::move(elementName)) {}
  // The value of an attribute, or null.
  const std::string* Attribute(std::string_view attributeName) const;
  Element& Set(std::string attributeName, std::string value);
  Element& Add(Element child);
};

// Where a document is not well formed, and the parser's words for why.
struct ParseError {
  unsigned long line = 0;
  unsigned long column = 0;
  std::string reason;
};

// Parses a whole document into its root element. False, with the fault, when it is not well
// formed; `root` is then untouched.
bool Parse(std::string_view document, Element& root, ParseError& error);

// The document of `root`, beginning with the XML declaration <?xml version="1.0"
// encoding="UTF-8"?>. Empty elements are written as <Name/>. Empty when the system's writer
// cannot be had.
std::string Write(const Element& root);

}  // namespace platform::xml
