#pragma once
// The firmware window without a window: the chosen file and the image read from it, the
// upload into the display's loader with its progress, the state of the controls, and a
// close that waits while a file is read or an upload runs. A shell shows its state through
// FirmwareWindowView and calls it for every control.
#include <functional>
#include <optional>
#include <string>

#include "admin/core/firmware/upload_dialogue.h"
#include "admin/core/firmware/upload_link.h"
#include "admin/core/message_boxes.h"
#include "formats/link_kind.h"

namespace admin {

inline constexpr char kFirmwareWindowCaption[] = "Обновление прошивки";
inline constexpr char kFirmwarePathLabel[] = "Путь к файлу с прошивкой (*.firmcd)";
// The file dialog's filter: a description, then the patterns, separated by "|".
inline constexpr char kFirmwareFileFilter[] = "Tablix прошивка (*.firmcd)|*.firmcd;*.hex";
inline constexpr char kReadingFirmwareFile[] = "Идет тестирование и обработка файла";
inline constexpr int kFirmwareWindowWidth = 636;
inline constexpr int kFirmwareWindowHeight = 160;

// The main window's connection fields as they stand when an upload starts (UTF-8).
struct ConnectionFieldTexts {
  settings_ini::LinkKind linkKind = settings_ini::LinkKind::Serial;
  std::string comPortName;  // as typed, or picked with the "\\.\" prefix
  std::string baudRate;
  std::string host;
  std::string tcpPort;
};

// What the model needs of the firmware window.
class FirmwareWindowView {
 public:
  virtual ~FirmwareWindowView() = default;
  // The path field, the red label, the controls' enabling and the progress bar.
  virtual void ShowState() = 0;
  // Handles the window's pending events, so that what changed is drawn while work goes on.
  virtual void ProcessPendingEvents() = 0;
  // The system's file-open dialog with kFirmwareFileFilter; the chosen path, or nothing.
  virtual std::optional<std::string> ChooseFile() = 0;
  // Closes the window now, with the cancel result (a close asked for while busy).
  virtual void Close() = 0;
};

struct FirmwareWindowSetup {
  std::function<ConnectionFieldTexts()> connectionFields;  // asked at the start of every upload
  std::string toolConfigPath;  // DisplayAdmin.conf; empty: the one beside the program
};

class FirmwareWindowModel {
 public:
  // `link` reaches the display (the link library's wrapper); it is closed on every way out
  // of an upload.
  FirmwareWindowModel(FirmwareWindowSetup setup, FirmwareWindowView& view, MessageBoxes& boxes,
                      firmware::UploadLink& link);

  // Each time the window goes from hidden to shown: no file, nothing to upload.
  void Shown();
  // "Выбрать файл", or a double-click on the path field.
  void SelectFile();
  // "Обновить прошивку".
  void Upload();
  // "Быстрое программирование"; read anew for every block of an upload.
  void SetFastProgramming(bool fast) { fastProgramming_ = fast; }
  // Any way of closing the window: true when it may close now; while busy the close is
  // remembered and done through the view when the work ends.
  bool CloseRequested();

  const std::string& PathText() const { return pathText_; }
  const std::string& ErrorText() const { return errorText_; }
  bool ErrorShown() const { return errorShown_; }
  bool UploadEnabled() const { return uploadEnabled_; }
  // The path field and "Выбрать файл".
  bool FileControlsEnabled() const { return fileControlsEnabled_; }
  bool ProgressShown() const { return progressShown_; }
  int Progress() const { return progress_; }
  static constexpr int ProgressMaximum() { return firmware::kUploadProgressMax; }
  bool FastProgramming() const { return fastProgramming_; }
  // The image of the last file read; empty after showing.
  const std::string& Image() const { return image_; }
  bool Uploading() const { return uploading_; }

 private:
  class BusyScope;

  void ShowError(const std::string& message);
  // The connection fields for the link; false when a number did not convert (the error
  // box has been shown).
  bool ReadConnection(firmware::UploadConnection& connection);
  bool FileKeyFor(const std::string& path, std::string& key, std::string& error) const;
  void SetUploadControlsEnabled(bool enabled);

  FirmwareWindowSetup setup_;
  FirmwareWindowView& view_;
  MessageBoxes& boxes_;
  firmware::UploadLink& link_;
  std::string image_;
  std::string pathText_;
  std::string errorText_;
  bool errorShown_ = false;
  bool uploadEnabled_ = false;
  bool fileControlsEnabled_ = true;
  bool progressShown_ = false;
  int progress_ = 0;
  bool fastProgramming_ = false;
  bool uploading_ = false;
  bool busy_ = false;            // a file is read or an upload runs
  bool closeRequested_ = false;  // a close came while busy
};

}  // namespace admin
