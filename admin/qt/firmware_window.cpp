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
#include <utility>

#include "admin/core/window_texts.h"
#include "admin/qt/modal_dialogs.h"
#include "admin/qt/widget_helpers.h"

namespace admin {

namespace {
constexpr const FirmwareWindowTexts& kTexts = kFirmwareWindowTexts;
}  // namespace

QString FileDialogFilter(const QString& filter) {
  const qsizetype bar = filter.indexOf(QLatin1Char('|'));
  if (bar < 0) return filter;
  QString patterns = filter.mid(bar + 1);
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  // The dialog takes the last parenthesised group as the patterns and, with the details
  // hidden, shows what stands before it: the description as written.
  return filter.left(bar) + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

FirmwareWindow::FirmwareWindow(QWidget* owner, FirmwareWindowSetup setup)
    : QDialog(owner), boxes_(this), model_(std::move(setup), *this, boxes_, link_) {
  setObjectName("firmwareWindow");
  setWindowTitle(QString::fromUtf8(kFirmwareWindowCaption));
  // The owner's font: the tool's windows share one look.
  if (owner) setFont(owner->font());
  CreateWidgets();
  setFixedSize(kFirmwareWindowWidth, kFirmwareWindowHeight);
}

// The link wrapper closes any link still open.
FirmwareWindow::~FirmwareWindow() = default;

void FirmwareWindow::CreateWidgets() {
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  auto* content = new QVBoxLayout;
  content->setContentsMargins(8, 6, 8, 2);
  content->setSpacing(4);
  pathLabel = Named(new QLabel(QString::fromUtf8(kFirmwarePathLabel)), "pathLabel");
  content->addWidget(pathLabel);

  auto* fileRow = new QHBoxLayout;
  pathEdit = Named(new QLineEdit, "pathEdit");
  pathEdit->setReadOnly(true);
  pathEdit->installEventFilter(this);
  pathLabel->setBuddy(pathEdit);
  selectFileButton = Named(new QPushButton(QString::fromUtf8(kTexts.selectFileButton)), "selectFileButton");
  fileRow->addWidget(pathEdit, 1);
  fileRow->addWidget(selectFileButton);
  content->addLayout(fileRow);

  auto* uploadRow = new QHBoxLayout;
  uploadButton = Named(new QPushButton(QString::fromUtf8(kTexts.uploadButton)), "uploadButton");
  uploadButton->setEnabled(false);
  progressBar = Named(new QProgressBar, "progressBar");
  progressBar->setRange(0, FirmwareWindowModel::ProgressMaximum());
  progressBar->setTextVisible(false);
  progressBar->hide();
  uploadRow->addWidget(uploadButton);
  uploadRow->addWidget(progressBar, 1);
  // Keeps the button where it is while the progress bar is hidden.
  uploadRow->addStretch(0);
  content->addLayout(uploadRow);

  errorLabel = Named(new QLabel, "errorLabel");
  QPalette red = errorLabel->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  errorLabel->setPalette(red);
  // A long message (a faulty line) is cut at the window's edge; the path field holds it whole.
  errorLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  errorLabel->hide();
  content->addWidget(errorLabel);
  content->addStretch(1);
  page->addLayout(content, 1);

  bottomPanel = Named(new QFrame, "bottomPanel");
  bottomPanel->setFrameShape(QFrame::StyledPanel);
  auto* panel = new QHBoxLayout(bottomPanel);
  panel->setContentsMargins(8, 4, 8, 4);
  fastProgrammingCheck = Named(new QCheckBox(QString::fromUtf8(kTexts.fastProgrammingCheck)), "fastProgrammingCheck");
  closeButton = Named(new QPushButton(QString::fromUtf8(kTexts.closeButton)), "closeButton");
  panel->addWidget(fastProgrammingCheck);
  panel->addStretch(1);
  panel->addWidget(closeButton);
  page->addWidget(bottomPanel);

  for (QPushButton* b : {closeButton, selectFileButton, uploadButton}) {
    // No button answers Enter by itself: an upload starts only when it is pressed.
    b->setAutoDefault(false);
    b->setMinimumWidth(b->sizeHint().width() + 12);  // room around the caption
  }

  QObject::connect(closeButton, &QPushButton::clicked, this, [this] { reject(); });
  QObject::connect(selectFileButton, &QPushButton::clicked, this, [this] { model_.SelectFile(); });
  QObject::connect(uploadButton, &QPushButton::clicked, this, [this] { model_.Upload(); });
  QObject::connect(fastProgrammingCheck, &QCheckBox::toggled, this,
                   [this](bool fast) { model_.SetFastProgramming(fast); });
}

void FirmwareWindow::setVisible(bool visible) {
  // The showing steps belong to hidden -> shown only, before the first paint.
  if (visible && !isVisible()) model_.Shown();
  QDialog::setVisible(visible);
}

void FirmwareWindow::done(int result) {
  if (model_.CloseRequested()) QDialog::done(result);
}

void FirmwareWindow::Close() { QDialog::done(QDialog::Rejected); }

bool FirmwareWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pathEdit && event->type() == QEvent::MouseButtonDblClick) {
    model_.SelectFile();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void FirmwareWindow::ShowState() {
  pathEdit->setText(QString::fromStdString(model_.PathText()));
  pathEdit->setEnabled(model_.FileControlsEnabled());
  selectFileButton->setEnabled(model_.FileControlsEnabled());
  uploadButton->setEnabled(model_.UploadEnabled());
  errorLabel->setText(QString::fromStdString(model_.ErrorText()));
  errorLabel->setVisible(model_.ErrorShown());
  // Hidden, the bar forgets its value, so that every upload shows its progress from 0.
  if (model_.ProgressShown()) progressBar->setValue(model_.Progress());
  else progressBar->reset();
  progressBar->setVisible(model_.ProgressShown());
}

void FirmwareWindow::ProcessPendingEvents() { QApplication::processEvents(); }

std::optional<std::string> FirmwareWindow::ChooseFile() {
  QFileDialog dialog(this);
  dialog.setObjectName("firmwareFileDialog");
  dialog.setNameFilter(FileDialogFilter(QString::fromUtf8(kFirmwareFileFilter)));
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (RunModal(dialog) != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen.first()).toStdString();
}

}  // namespace admin
