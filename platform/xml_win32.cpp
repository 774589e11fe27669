// Reading and writing with the system's XmlLite. MinGW has no import library for it, so its
// two factories come from xmllite.dll in the system directory at run time; the interfaces
// are declared here from their published description, as far as we call them.
#include <windows.h>

#include <cstdio>

#include "platform/xml.h"

namespace platform::xml {
// The interfaces stand outside an anonymous namespace: inside one, the compiler would take
// their pure methods as the only overriders there are, and call those instead of XmlLite's.
namespace xmllite {

// {7279FC81-709D-4095-B63D-69FE4B0D9030} and {7279FC88-...}
constexpr GUID kIidXmlReader = {0x7279fc81, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};
constexpr GUID kIidXmlWriter = {0x7279fc88, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};

enum NodeType : int { kNodeElement = 1, kNodeText = 3, kNodeCData = 4, kNodeWhitespace = 13, kNodeEndElement = 15 };
constexpr UINT kWriterPropertyByteOrderMark = 2;
constexpr int kStandaloneOmit = 0;

class XmlReader : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE SetInput(IUnknown* input) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProperty(UINT property, LONG_PTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProperty(UINT property, LONG_PTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Read(int* nodeType) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNodeType(int* nodeType) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveToFirstAttribute() = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveToNextAttribute() = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveToAttributeByName(LPCWSTR localName, LPCWSTR namespaceUri) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveToElement() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetQualifiedName(LPCWSTR* name, UINT* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNamespaceUri(LPCWSTR* uri, UINT* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLocalName(LPCWSTR* name, UINT* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPrefix(LPCWSTR* prefix, UINT* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValue(LPCWSTR* value, UINT* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadValueChunk(WCHAR* buffer, UINT size, UINT* read) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBaseUri(LPCWSTR* uri, UINT* length) = 0;
  virtual BOOL STDMETHODCALLTYPE IsDefault() = 0;
  virtual BOOL STDMETHODCALLTYPE IsEmptyElement() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLineNumber(UINT* line) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLinePosition(UINT* position) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAttributeCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDepth(UINT* depth) = 0;
  virtual BOOL STDMETHODCALLTYPE IsEOF() = 0;
};

class XmlWriter : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE SetOutput(IUnknown* output) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProperty(UINT property, LONG_PTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProperty(UINT property, LONG_PTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteAttributes(XmlReader* reader, BOOL defaults) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteAttributeString(LPCWSTR prefix, LPCWSTR localName, LPCWSTR namespaceUri,
                                                         LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteCData(LPCWSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteCharEntity(WCHAR character) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteChars(const WCHAR* text, UINT length) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteComment(LPCWSTR comment) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteDocType(LPCWSTR name, LPCWSTR publicId, LPCWSTR systemId,
                                                 LPCWSTR subset) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteElementString(LPCWSTR prefix, LPCWSTR localName, LPCWSTR namespaceUri,
                                                       LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteEndDocument() = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteEndElement() = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteEntityRef(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteFullEndElement() = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteName(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteNmToken(LPCWSTR token) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteNode(XmlReader* reader, BOOL defaults) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteNodeShallow(XmlReader* reader, BOOL defaults) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteProcessingInstruction(LPCWSTR name, LPCWSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteQualifiedName(LPCWSTR localName, LPCWSTR namespaceUri) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteRaw(LPCWSTR data) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteRawChars(const WCHAR* data, UINT length) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteStartDocument(int standalone) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteStartElement(LPCWSTR prefix, LPCWSTR localName, LPCWSTR namespaceUri) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteString(LPCWSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteSurrogateCharEntity(WCHAR low, WCHAR high) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteWhitespace(LPCWSTR whitespace) = 0;
  virtual HRESULT STDMETHODCALLTYPE Flush() = 0;
};

}  // namespace xmllite

namespace {

using namespace xmllite;

using CreateReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);
using CreateWriterFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);
using CreateReaderInputFunction = HRESULT(WINAPI*)(IUnknown*, IMalloc*, UINT, BOOL, LPCWSTR, IUnknown**);

struct XmlLite {
  CreateReaderFunction createReader = nullptr;
  CreateWriterFunction createWriter = nullptr;
  CreateReaderInputFunction createReaderInput = nullptr;
  DWORD loadError = 0;
};

XmlLite Load() {
  XmlLite lite;
  wchar_t directory[MAX_PATH];
  const UINT n = GetSystemDirectoryW(directory, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) {
    lite.loadError = GetLastError();
    return lite;
  }
  const std::wstring path = std::wstring(directory, n) + L"\\xmllite.dll";
  HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) {
    lite.loadError = GetLastError();
    return lite;
  }
  lite.createReader = reinterpret_cast<CreateReaderFunction>(GetProcAddress(module, "CreateXmlReader"));
  lite.createWriter = reinterpret_cast<CreateWriterFunction>(GetProcAddress(module, "CreateXmlWriter"));
  lite.createReaderInput =
      reinterpret_cast<CreateReaderInputFunction>(GetProcAddress(module, "CreateXmlReaderInputWithEncodingCodePage"));
  if (lite.createReader == nullptr || lite.createWriter == nullptr || lite.createReaderInput == nullptr)
    lite.loadError = ERROR_PROC_NOT_FOUND;
  return lite;
}

// xmllite.dll from the system directory only, loaded once and kept for the process. (A
// static, not std::call_once: that needs the thread library, which a DLL linked statically
// here does not bind.)
const XmlLite& Library() {
  static const XmlLite lite = Load();
  return lite;
}

template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p != nullptr) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string Narrow(const wchar_t* text, UINT length) {
  if (text == nullptr || length == 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

std::string HresultText(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  return std::string("XmlLite error ") + code;
}

std::string LoadFailure() {
  return "xmllite.dll cannot be used (error " + std::to_string(Library().loadError) + ")";
}

// A memory stream holding `bytes`, at its start.
bool MemoryStream(std::string_view bytes, IStream** stream) {
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream))) return false;
  ULONG written = 0;
  if (!bytes.empty() && FAILED((*stream)->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written))) return false;
  LARGE_INTEGER start{};
  return SUCCEEDED((*stream)->Seek(start, STREAM_SEEK_SET, nullptr));
}

bool ReadTree(XmlReader* reader, Element& root, HRESULT& failure) {
  std::vector<Element*> open;
  bool rootSeen = false;
  int type = 0;
  HRESULT hr;
  while ((hr = reader->Read(&type)) == S_OK) {
    if (type == kNodeElement) {
      const wchar_t* name = nullptr;
      UINT length = 0;
      if (FAILED(hr = reader->GetQualifiedName(&name, &length))) break;
      Element* element;
      if (open.empty()) {
        root = Element(Narrow(name, length));
        rootSeen = true;
        element = &root;
      } else {
        element = &open.back()->Add(Element(Narrow(name, length)));
      }
      const bool empty = reader->IsEmptyElement() != FALSE;
      for (hr = reader->MoveToFirstAttribute(); hr == S_OK; hr = reader->MoveToNextAttribute()) {
        const wchar_t* value = nullptr;
        UINT valueLength = 0;
        if (FAILED(reader->GetQualifiedName(&name, &length)) || FAILED(reader->GetValue(&value, &valueLength))) {
          hr = E_FAIL;
          break;
        }
        element->attributes.emplace_back(Narrow(name, length), Narrow(value, valueLength));
      }
      if (FAILED(hr)) break;
      reader->MoveToElement();
      if (!empty) open.push_back(element);
    } else if (type == kNodeEndElement) {
      if (!open.empty()) open.pop_back();
    } else if (type == kNodeText || type == kNodeCData || type == kNodeWhitespace) {
      const wchar_t* value = nullptr;
      UINT length = 0;
      if (FAILED(hr = reader->GetValue(&value, &length))) break;
      if (!open.empty()) open.back()->text += Narrow(value, length);
    }
  }
  if (FAILED(hr)) {
    failure = hr;
    return false;
  }
  failure = rootSeen ? S_OK : E_FAIL;
  return rootSeen;
}

bool WriteTree(XmlWriter* writer, const Element& element) {
  if (FAILED(writer->WriteStartElement(nullptr, Wide(element.name).c_str(), nullptr))) return false;
  for (const auto& [name, value] : element.attributes)
    if (FAILED(writer->WriteAttributeString(nullptr, Wide(name).c_str(), nullptr, Wide(value).c_str()))) return false;
  if (!element.text.empty() && FAILED(writer->WriteString(Wide(element.text).c_str()))) return false;
  for (const Element& child : element.children)
    if (!WriteTree(writer, child)) return false;
  return SUCCEEDED(writer->WriteEndElement());
}

}  // namespace

bool Parse(std::string_view document, Element& root, ParseError& error) {
  const XmlLite& lite = Library();
  if (lite.createReader == nullptr) {
    error = {0, 0, LoadFailure()};
    return false;
  }
  Released<IStream> stream;
  Released<XmlReader> reader;
  Released<IUnknown> input;
  if (!MemoryStream(document, &stream) || FAILED(lite.createReader(kIidXmlReader, reinterpret_cast<void**>(&reader), nullptr))) {
    error = {0, 0, "out of memory"};
    return false;
  }
  // UTF-8 whatever the declaration says: the text reached us as characters.
  HRESULT hr = lite.createReaderInput(stream.p, nullptr, CP_UTF8, FALSE, nullptr, &input);
  if (SUCCEEDED(hr)) hr = reader->SetInput(input.p);
  Element result;
  if (SUCCEEDED(hr) && ReadTree(reader.p, result, hr)) {
    root = std::move(result);
    return true;
  }
  UINT line = 0, position = 0;
  reader->GetLineNumber(&line);
  reader->GetLinePosition(&position);
  error = {line, position, hr == E_FAIL ? std::string("no root element") : HresultText(hr)};
  return false;
}

std::string Write(const Element& root) {
  const XmlLite& lite = Library();
  Released<IStream> stream;
  Released<XmlWriter> writer;
  if (lite.createWriter == nullptr || !MemoryStream({}, &stream) ||
      FAILED(lite.createWriter(kIidXmlWriter, reinterpret_cast<void**>(&writer), nullptr)))
    return {};
  writer->SetProperty(kWriterPropertyByteOrderMark, FALSE);
  if (FAILED(writer->SetOutput(stream.p)) || FAILED(writer->WriteStartDocument(kStandaloneOmit)) ||
      !WriteTree(writer.p, root) || FAILED(writer->WriteEndDocument()) || FAILED(writer->Flush()))
    return {};
  STATSTG stat{};
  LARGE_INTEGER start{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) return {};
  std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
  ULONG read = 0;
  if (!bytes.empty() && FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read))) return {};
  bytes.resize(read);
  return bytes;
}

}  // namespace platform::xml
