#pragma once
// TFormUpload, the firmware window: picks a firmware file, reads it into the image and
// writes the image into the display through its loader. The reading and the loader
// dialogue are window-free cores (firmware/image_reader, firmware/upload_dialogue); this
// class moves their results into the widgets and keeps the controls and the link in order.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace admin {

namespace firmware {
class TZetComLanDLL;
struct UploadConnection;
}  // namespace firmware

inline constexpr char kCaptionFormUpload[] = "Обновление прошивки";
// The file dialog's filter: a description, then the patterns, separated by "|".
inline constexpr char kFirmwareFileFilter[] = "Tablix прошивка (*.firmcd)|*.firmcd;*.hex";
inline constexpr char kReadingFirmwareFile[] = "Идет тестирование и обработка файла";
inline constexpr int kFormUploadWidth = 636;
inline constexpr int kFormUploadHeight = 160;

// The main window's connection fields as they stand when an upload starts.
struct UploadFieldTexts {
  bool ethernet = false;  // RadioEthernet checked
  QString comPortName;    // ComboBoxComPorts
  QString baudRate;       // ComboBoxBaudRate
  QString host;           // EditEthernet
  QString tcpPort;        // ComboBoxTcpPort
};

struct UploadWindowSetup {
  std::function<UploadFieldTexts()> fields;  // asked at the start of every upload
  std::string toolConfigPath;                // DisplayAdmin.conf; empty: beside the program
};

// The filter as the file dialog takes it, "description (pattern pattern)", from the
// "description|pattern;pattern" form.
QString FileDialogFilter(const QString& filter);

class TFormUpload : public QDialog {
 public:
  TFormUpload(QWidget* owner, UploadWindowSetup setup);  // FormCreate
  ~TFormUpload() override;                               // FormDestroy

  // The image of the last file selection; empty after showing.
  const std::string& Image() const { return strBin; }
  bool Uploading() const { return uploading_; }
  // Whether the link to the display is open.
  bool LinkOpen() const;

  void ButtonSelectFileClick();
  void ButtonUploadClick();

  void setVisible(bool visible) override;
  // Closing waits while a file is read or an upload runs, and happens when it ends.
  void done(int result) override;

  // The widgets, named as the tool's forms name them; tests find them by object name too.
  QFrame* Panel1 = nullptr;
  QPushButton* Button1 = nullptr;  // "Закрыть"
  QLineEdit* Edit1 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* ButtonSelectFile = nullptr;
  QPushButton* ButtonUpload = nullptr;
  QLabel* LabelError = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // "Быстрое программирование"
  QProgressBar* sProgressBar1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateWidgets();
  void FormShow();
  void Edit1DblClick();
  void ShowError(const QString& message);
  // The main window's fields for the link; false when a number did not convert (the
  // error box has been shown).
  bool ReadConnection(firmware::UploadConnection& connection);
  // Answers the firmware file key when the path is of the encoded kind.
  bool FileKeyFor(const std::string& path, std::string& key, std::string& error) const;
  void SetUploadControlsEnabled(bool enabled);
  // Marks the window busy until the returned guard ends; a close requested meanwhile
  // takes effect then.
  class BusyGuard;

  UploadWindowSetup setup_;
  std::string strBin;
  std::unique_ptr<firmware::TZetComLanDLL> ComTest;
  bool uploading_ = false;
  bool busy_ = false;            // a file is read or an upload runs
  bool closeRequested_ = false;  // a close came while busy
};

}  // namespace admin
