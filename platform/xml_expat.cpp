// Reading with expat; writing with our own escaping, since expat only parses. Every
// document written here is read back by expat in the tests.
#include <expat.h>

#include <limits>

#include "platform/xml.h"

namespace platform::xml {
namespace {

struct Reader {
  std::vector<Element*> open;  // the path from the root to the element being read
  Element* root = nullptr;
  XML_Parser parser = nullptr;
};

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& reader = *static_cast<Reader*>(data);
  Element* element;
  if (reader.open.empty()) {
    *reader.root = Element(name);
    element = reader.root;
  } else {
    element = &reader.open.back()->Add(Element(name));
  }
  for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) element->attributes.emplace_back(a[0], a[1]);
  reader.open.push_back(element);
}

void XMLCALL EndElement(void* data, const XML_Char*) { static_cast<Reader*>(data)->open.pop_back(); }

void XMLCALL CharacterData(void* data, const XML_Char* text, int length) {
  auto& reader = *static_cast<Reader*>(data);
  if (!reader.open.empty()) reader.open.back()->text.append(text, static_cast<size_t>(length));
}

// Entities declared in a document could expand without bound: the library's documents
// never declare any, so a document that does is refused.
void XMLCALL EntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                               const XML_Char*, const XML_Char*, const XML_Char*) {
  XML_StopParser(static_cast<Reader*>(data)->parser, XML_FALSE);
}

void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      // Line ends and tabs inside an attribute would be normalised to spaces by a reader.
      case '\n': out += attribute ? "&#10;" : "\n"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += attribute ? "&#9;" : "\t"; break;
      default: out += c;
    }
  }
}

void WriteElement(std::string& out, const Element& element) {
  out += '<';
  out += element.name;
  for (const auto& [name, value] : element.attributes) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value, true);
    out += '"';
  }
  if (element.children.empty() && element.text.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  AppendEscaped(out, element.text, false);
  for (const Element& child : element.children) WriteElement(out, child);
  out += "</";
  out += element.name;
  out += '>';
}

}  // namespace

bool Parse(std::string_view document, Element& root, ParseError& error) {
  if (document.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    error = {0, 0, "the document is too large"};
    return false;
  }
  // UTF-8 whatever the declaration says: the text reached us as characters.
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (parser == nullptr) {
    error = {0, 0, "out of memory"};
    return false;
  }
  Element result;
  Reader reader;
  reader.root = &result;
  reader.parser = parser;
  XML_SetUserData(parser, &reader);
  XML_SetElementHandler(parser, StartElement, EndElement);
  XML_SetCharacterDataHandler(parser, CharacterData);
  XML_SetEntityDeclHandler(parser, EntityDeclaration);
  const bool parsed =
      XML_Parse(parser, document.data(), static_cast<int>(document.size()), XML_TRUE) == XML_STATUS_OK;
  if (!parsed) {
    const XML_Error code = XML_GetErrorCode(parser);
    const std::string what = code == XML_ERROR_ABORTED ? "entity declarations are not accepted"
                                                       : std::string(XML_ErrorString(code));
    error = {static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)),
             static_cast<unsigned long>(XML_GetCurrentColumnNumber(parser) + 1), what};
  }
  XML_ParserFree(parser);
  if (!parsed) return false;
  root = std::move(result);
  return true;
}

std::string Write(const Element& root) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  WriteElement(out, root);
  return out;
}

}  // namespace platform::xml
