#pragma once
// CDisplayTable: the driver's list of up to 100 configured displays. It owns them,
// finds one by a key (logical number, serial device name or host) and hands it texts.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/core/display.h"
#include "driver/core/display_sections.h"
#include "formats/link_kind.h"

namespace platform {
class Profile;
}

namespace driver::core {

class CDisplayTable {
 public:
  static constexpr size_t kSlots = 100;

  CDisplayTable() = default;
  ~CDisplayTable();
  CDisplayTable(const CDisplayTable&) = delete;
  CDisplayTable& operator=(const CDisplayTable&) = delete;

  void CloseAll();
  // Rereads settings.ini beside the driver module: CloseAll, then Add for every display section.
  int32_t Load();
  // Reads the settings file at `path` into the table. False, with the table untouched and
  // the system's reason in `error` when one is given, when the file cannot be read; else
  // CloseAll, then the displays of the file, as Load does.
  bool LoadFrom(const std::string& path, std::string* error = nullptr);
  Display* Find(const char* key) const;
  void RemoveMatching(const char* key);
  int32_t Add(const char* connectionName, int32_t connectionValue, int32_t model, settings_ini::LinkKind linkKind,
              const char* number, bool keepConnection);
  int32_t Send(const char* key, const char* text);
  // Why the last opening or text of the display that `key` finds failed (Display::Failure),
  // or only the system's text; nothing when it went through, or when no display matches the key.
  platform::LinkFailure Failure(const char* key) const;
  std::string LastFailure(const char* key) const;

  size_t Count() const;

  // Whether the table holds ports between its calls, as each display's keep-connection flag
  // says (the default). One that does not opens nothing on a reload and closes a display's
  // port again before its Add or Send returns; the flags stay as they were configured.
  void SetHoldsPorts(bool hold);

  // Where one display section goes when a reload builds the table from a file's sections.
  struct SectionPlace {
    int32_t result = 0;            // kDone, or Add's code for why it got no slot
    size_t slot = 0;               // with kDone: the slot it was placed in
    bool inTable = false;          // placed, and not replaced by a later section
    std::vector<size_t> replaced;  // the earlier sections (their places in the list) whose displays it removed
    int32_t receiver = -1;         // the section (place in the list) whose display the finished table finds
                                   // for this section's number; -1 when none
  };
  // The places of the sections, in their order, as Load and LoadFrom give them in an empty
  // table; nothing is opened.
  static std::vector<SectionPlace> PlaceSections(const std::vector<DisplaySection>& sections);

 private:
  // Add without opening: the checks, the removal of older entries, a slot and the display
  // object in it; kDone with the slot's index, or Add's result code.
  int32_t Place(const char* connectionName, int32_t model, const char* number, bool keepConnection, size_t& slot);

  // Places the sections in file order, each with its target, opening nothing.
  std::vector<SectionPlace> Place(const std::vector<DisplaySection>& sections);

  // Builds the table from a settings file's display sections in file order, then opens
  // each display once (the TCP connects together).
  void Fill(const platform::Profile& settings);

  std::array<std::unique_ptr<Display>, kSlots> slots_;
  bool holdsPorts_ = true;
};

}  // namespace driver::core
