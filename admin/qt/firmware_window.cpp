#include "admin/qt/firmware_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "admin/qt/modal_dialogs.h"
#include "admin/core/display_list.h"
#include "admin/core/firmware/zetlc_link.h"
#include "admin/core/firmware/image_reader.h"
#include "admin/core/firmware/upload_dialogue.h"
#include "admin/core/tool_config.h"
#include "platform/ansi.h"

namespace admin {

namespace {

template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Runs its action on every way out of a scope.
template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F action) : action_(std::move(action)) {}
  ~ScopeExit() { action_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F action_;
};

std::string Ansi(const QString& text) { return platform::ansi::FromUtf8(text.toStdString()); }

}  // namespace

// Busy while a file is read or an upload runs: a close that comes meanwhile (the close
// button, the close box, Escape) waits for the end, so the handler never runs on in a
// window that is gone.
class TFormUpload::BusyGuard {
 public:
  explicit BusyGuard(TFormUpload& form) : form_(form) { form_.busy_ = true; }
  ~BusyGuard() {
    form_.busy_ = false;
    if (form_.closeRequested_) {
      form_.closeRequested_ = false;
      form_.done(QDialog::Rejected);
    }
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  TFormUpload& form_;
};

QString FileDialogFilter(const QString& filter) {
  const qsizetype bar = filter.indexOf(QLatin1Char('|'));
  if (bar < 0) return filter;
  QString patterns = filter.mid(bar + 1);
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  // The dialog takes the last parenthesised group as the patterns and, with the details
  // hidden, shows what stands before it: the description as written.
  return filter.left(bar) + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

TFormUpload::TFormUpload(QWidget* owner, UploadWindowSetup setup) : QDialog(owner), setup_(std::move(setup)) {
  setObjectName("FormUpload");
  setWindowTitle(QString::fromUtf8(kCaptionFormUpload));
  // The owner's font: the tool's windows share one look.
  if (owner) setFont(owner->font());
  CreateWidgets();
  setFixedSize(kFormUploadWidth, kFormUploadHeight);
  ComTest = std::make_unique<firmware::TZetComLanDLL>();
}

// Freeing the link wrapper closes any link still open.
TFormUpload::~TFormUpload() = default;

void TFormUpload::CreateWidgets() {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  auto* content = new QVBoxLayout;
  content->setContentsMargins(8, 6, 8, 2);
  content->setSpacing(4);
  Label1 = Named(new QLabel(QStringLiteral("Путь к файлу с прошивкой (*.firmcd)")), "Label1");
  content->addWidget(Label1);

  auto* fileRow = new QHBoxLayout;
  Edit1 = Named(new QLineEdit, "Edit1");
  Edit1->setReadOnly(true);
  Edit1->installEventFilter(this);
  Label1->setBuddy(Edit1);
  ButtonSelectFile = Named(new QPushButton(QStringLiteral("Выбрать файл")), "ButtonSelectFile");
  fileRow->addWidget(Edit1, 1);
  fileRow->addWidget(ButtonSelectFile);
  content->addLayout(fileRow);

  auto* uploadRow = new QHBoxLayout;
  ButtonUpload = Named(new QPushButton(QStringLiteral("Обновить прошивку")), "ButtonUpload");
  ButtonUpload->setEnabled(false);
  sProgressBar1 = Named(new QProgressBar, "sProgressBar1");
  sProgressBar1->setRange(0, firmware::kUploadProgressMax);
  sProgressBar1->setTextVisible(false);
  sProgressBar1->hide();
  uploadRow->addWidget(ButtonUpload);
  uploadRow->addWidget(sProgressBar1, 1);
  // Keeps the button where it is while the progress bar is hidden.
  uploadRow->addStretch(0);
  content->addLayout(uploadRow);

  LabelError = Named(new QLabel, "LabelError");
  QPalette red = LabelError->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  LabelError->setPalette(red);
  // A long message (a faulty line) is cut at the window's edge; the path field holds it whole.
  LabelError->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  LabelError->hide();
  content->addWidget(LabelError);
  content->addStretch(1);
  page->addLayout(content, 1);

  Panel1 = Named(new QFrame, "Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  auto* panel = new QHBoxLayout(Panel1);
  panel->setContentsMargins(8, 4, 8, 4);
  CheckBox1 = Named(new QCheckBox(QStringLiteral("Быстрое программирование")), "CheckBox1");
  Button1 = Named(new QPushButton(QStringLiteral("Закрыть")), "Button1");
  panel->addWidget(CheckBox1);
  panel->addStretch(1);
  panel->addWidget(Button1);
  page->addWidget(Panel1);

  for (QPushButton* b : {Button1, ButtonSelectFile, ButtonUpload}) {
    // No button answers Enter by itself: an upload starts only when it is pressed.
    b->setAutoDefault(false);
    b->setMinimumWidth(b->sizeHint().width() + 12);  // room around the caption
  }

  QObject::connect(Button1, &QPushButton::clicked, this, [this] { reject(); });
  QObject::connect(ButtonSelectFile, &QPushButton::clicked, this, [this] { ButtonSelectFileClick(); });
  QObject::connect(ButtonUpload, &QPushButton::clicked, this, [this] { ButtonUploadClick(); });
}

bool TFormUpload::LinkOpen() const { return ComTest->HasLink(); }

void TFormUpload::setVisible(bool visible) {
  // FormShow belongs to hidden -> shown only, before the first paint.
  if (visible && !isVisible()) FormShow();
  QDialog::setVisible(visible);
}

void TFormUpload::FormShow() {
  Edit1->clear();
  ButtonUpload->setEnabled(false);
  LabelError->hide();
  strBin.clear();
}

void TFormUpload::done(int result) {
  if (busy_) {
    closeRequested_ = true;
    return;
  }
  QDialog::done(result);
}

bool TFormUpload::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick) {
    Edit1DblClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFormUpload::Edit1DblClick() { ButtonSelectFile->click(); }

void TFormUpload::ShowError(const QString& message) {
  LabelError->setText(message);
  LabelError->show();
}

bool TFormUpload::FileKeyFor(const std::string& path, std::string& key, std::string& error) const {
  if (firmware::IsPlainHexName(path)) return true;
  const ToolConfig config = setup_.toolConfigPath.empty() ? ToolConfig::LoadBesideProgram()
                                                          : ToolConfig::Load(setup_.toolConfigPath);
  return config.FirmwareFileKey(key, error);
}

void TFormUpload::ButtonSelectFileClick() {
  if (busy_) return;
  QFileDialog dialog(this);
  dialog.setObjectName("OpenDialog1");
  dialog.setNameFilter(FileDialogFilter(QString::fromUtf8(kFirmwareFileFilter)));
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Cancelled: the image and the upload button stay as they were.
  if (RunModal(dialog) != QDialog::Accepted) return;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return;
  const std::string path = QFile::encodeName(chosen.first()).toStdString();

  BusyGuard busy(*this);
  ButtonUpload->setEnabled(false);
  Edit1->setText(QString::fromUtf8(kReadingFirmwareFile));
  LabelError->hide();
  QApplication::processEvents();  // the text shows before the work starts

  strBin.assign(firmware::kImageSize, '\xFF');
  std::string key;
  std::string error;
  if (!FileKeyFor(path, key, error)) {
    // Without the key an encoded file cannot be read; said where a file fault is said.
    Edit1->setText(QString::fromStdString(error));
    ShowError(QString::fromStdString(error));
    return;
  }
  firmware::ImageReadResult result = firmware::ReadImageFile(path, key);
  const QString message = QString::fromStdString(result.message);
  switch (result.outcome) {
    case firmware::ImageReadOutcome::Accepted:
      strBin = std::move(result.image);
      ButtonUpload->setEnabled(true);
      Edit1->setText(message);
      break;
    case firmware::ImageReadOutcome::Refused:
      // The partly filled image stays, but the upload button stays disabled.
      strBin = std::move(result.image);
      Edit1->setText(message);
      ShowError(message);
      break;
    case firmware::ImageReadOutcome::Unreadable:
      ShowErrorBox(this, message);
      break;
  }
}

bool TFormUpload::ReadConnection(firmware::UploadConnection& connection) {
  const UploadFieldTexts fields = setup_.fields ? setup_.fields() : UploadFieldTexts{};
  auto number = [this](const QString& text) -> std::optional<int32_t> {
    const auto value = ParseEditorInteger(text.toStdString());
    if (!value) ShowErrorBox(this, QStringLiteral("\"%1\" не является целым числом").arg(text));
    return value;
  };
  connection.overTcp = fields.ethernet;
  if (fields.ethernet) {
    // The port is converted before the speed, in the order the link is set up.
    const auto port = number(fields.tcpPort);
    if (!port) return false;
    connection.host = Ansi(fields.host);
    connection.tcpPort = *port;
  } else {
    connection.comPortName = Ansi(fields.comPortName);
  }
  const auto speed = number(fields.baudRate);
  if (!speed) return false;
  connection.baudRate = *speed;
  return true;
}

void TFormUpload::SetUploadControlsEnabled(bool enabled) {
  ButtonUpload->setEnabled(enabled);
  Edit1->setEnabled(enabled);
  ButtonSelectFile->setEnabled(enabled);
}

void TFormUpload::ButtonUploadClick() {
  if (busy_) return;
  BusyGuard busy(*this);
  uploading_ = true;
  LabelError->hide();
  SetUploadControlsEnabled(false);
  sProgressBar1->setRange(0, firmware::kUploadProgressMax);
  sProgressBar1->setValue(0);
  sProgressBar1->show();
  QApplication::processEvents();

  // Every way out: the controls back, the progress bar away, the link closed.
  ScopeExit restore([this] {
    SetUploadControlsEnabled(true);
    sProgressBar1->hide();
    ComTest->ClosePort();
    uploading_ = false;
  });

  firmware::UploadConnection connection;
  if (!ReadConnection(connection)) return;
  firmware::UploadHooks hooks;
  hooks.progress = [this](int position) { sProgressBar1->setValue(position); };
  hooks.processEvents = [] { QApplication::processEvents(); };
  hooks.fastProgramming = [this] { return CheckBox1->isChecked(); };
  const firmware::UploadResult result = firmware::UploadDialogue(*ComTest, std::move(hooks)).Run(connection, strBin);
  if (result.succeeded) ShowInformationBox(this, QString::fromStdString(result.message));
  else ShowError(QString::fromStdString(result.message));
}

}  // namespace admin
