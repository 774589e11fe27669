#pragma once
// The tool's display records (TVesInfo) and their rows, with the rules of loading,
// saving, adding, removing and applying the editing controls. No widget here.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formats/link_kind.h"
#include "formats/settings_ini.h"
#include "platform/profile.h"

namespace admin {

inline constexpr int kDisplayRecordCount = settings_ini::kToolSections;  // VORLANCD0 .. VORLANCD100
inline constexpr int kMostRowsByAdd = settings_ini::kToolRowsByAdd;       // a file may bring more
inline constexpr char kRowCaption[] = "Индикатор";

// One display. Texts are UTF-8; the file holds them in the ANSI code page.
struct TVesInfo {
  int32_t fNum = 0;
  uint8_t fType = 0;
  uint8_t fIsComPort = 1;
  std::string fComPortName = "COM1";
  std::string fHost = "192.168.0.200";
  int32_t fComBaudRate = 4800;
  int32_t fTCPPort = 20108;
  uint8_t fLeaveConnect = 0;
  int32_t fTypeWork = 1;

  bool operator==(const TVesInfo&) const = default;
};

// How the record's display is reached, as fIsComPort says.
inline settings_ini::LinkKind LinkKindOf(const TVesInfo& record) {
  return record.fIsComPort != 0 ? settings_ini::LinkKind::Serial : settings_ini::LinkKind::Tcp;
}


// The global values of the tool that a save writes back.
struct GlobalFlags {
  bool activSeen = false;
  bool seenOnTop = false;
};

// What the editing controls hold when they are applied to the selected record.
struct EditorFields {
  std::string comPortName;
  std::string host;
  int modelIndex = 0;  // -1: no model selected
  bool keepConnection = false;
  settings_ini::LinkKind linkKind = settings_ini::LinkKind::Serial;
  std::string numText;
  std::string baudRateText;
  std::string tcpPortText;
  bool wrapByLines = true;
};

// A text the number conversion refused; the fields before it were taken over.
struct ApplyError {
  std::string text;
};

// The conversion error of a number field: "\"TEXT\" не является целым числом".
std::string NotAnIntegerText(std::string_view text);

// An integer as the editor's fields convert it: optional leading blanks and sign, then
// decimal digits within 32 bits, or up to eight hexadecimal digits after "$" or "0x".
std::optional<int32_t> ParseEditorInteger(std::string_view text);

// Where a new display's serial port comes from: the system's first serial port, or none.
using FirstSerialPortSource = std::function<std::optional<std::string>()>;

class DisplayList {
 public:
  // `firstSerialPort` gives the port a new display proposes (platform::FirstSerialPort
  // unless given); where it gives none, a new display keeps the start value "COM1".
  explicit DisplayList(FirstSerialPortSource firstSerialPort = {});

  int Rows() const { return rows_; }
  // Any of the 101 entries; those past the last row hold left-over values.
  const TVesInfo& Record(int index) const { return records_.at(static_cast<size_t>(index)); }
  // The text of a row's "№" column.
  std::string RowNumberText(int row) const;

  // The unsaved-changes flag: set by add, remove and apply, cleared by a successful save.
  bool Unsaved() const { return unsaved_; }
  void SetUnsaved(bool unsaved) { unsaved_ = unsaved; }

  // Reads the global flags and the display sections 0, 1, ... up to the first missing
  // one (at most 101) into the rows. Records past the last row keep their values; the
  // flag is not touched.
  GlobalFlags Load(const platform::Profile& settings);
  // Writes the global flags and every row's section, and erases the sections from the
  // row count up to VORLANCD100. Everything else in the profile stays.
  void Store(platform::Profile& settings, const GlobalFlags& flags) const;
  // Store as one batch on disk: the file is reread first, so that what other programs
  // wrote meanwhile (the password, foreign sections) survives; one atomic replace; the
  // flag is cleared only when the file was written. False, with the reason, otherwise.
  bool Save(platform::ProfileFile& file, const GlobalFlags& flags, std::string& error);

  // Appends a display with the defaults of a new one, the system's first serial port and
  // the next logical number; the new row's index, or none when the list already has 99
  // rows or more.
  std::optional<int> Add();
  // Removes a row; the records after it move one place down. False for a row that is not there.
  bool Remove(int row);
  // Copies the controls into the record of `row` in the editor's order and sets the
  // flag. A number text that does not convert stops the copy there.
  std::optional<ApplyError> Apply(int row, const EditorFields& fields);

 private:
  FirstSerialPortSource firstSerialPort_;
  std::array<TVesInfo, kDisplayRecordCount> records_{};
  int rows_ = 0;
  bool unsaved_ = false;
};

}  // namespace admin
