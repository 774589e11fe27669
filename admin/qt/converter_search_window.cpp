#include "admin/qt/converter_search_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

#include "admin/core/converter_search_layout.h"
#include "admin/core/window_texts.h"
#include "admin/qt/widget_helpers.h"

namespace admin {

namespace {

constexpr const ConverterSearchLayout& kLayout = kConverterSearchLayout;
constexpr const ConverterSearchTexts& kTexts = kConverterSearchTexts;

// The window's texts keep the line breaks they were written with; a label breaks at "\n".
QString LabelText(const char* utf8) { return QString::fromUtf8(utf8).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

QComboBox* Combo(const char* name, const QStringList& items, bool editable) {
  auto* combo = Named(new QComboBox, name);
  combo->setEditable(editable);
  combo->addItems(items);
  if (editable) {
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The limit is on typing only: a speed the window fills in from a converter's report
    // must stay whole, and a line edit's maximum length would cut it.
    auto* limit = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(".{0,%1}").arg(kMostTypedComboCharacters)), combo);
    combo->lineEdit()->setValidator(limit);
  }
  return combo;
}

// The designed place, `down` pixels lower.
QRect Designed(const ControlRect& place, int down = 0) {
  return {place.left, place.top + down, place.width, place.height};
}

// A widget at its designed place, wider or taller only where its text needs more room
// than the designed font gave it.
void Place(QWidget* widget, const ControlRect& place) {
  widget->setGeometry(place.left, place.top, std::max(place.width, widget->sizeHint().width()), place.height);
}

// An autosized label at its designed place.
void PlaceLabel(QLabel* label, const ControlOrigin& place, int down = 0) {
  label->adjustSize();
  label->move(place.left, place.top + down);
}

// A label that ends just before its field; with a wider font it grows to the left.
void PlaceLabelBefore(QLabel* label, const ControlOrigin& place, const QWidget* field) {
  label->adjustSize();
  label->move(std::min(place.left, field->x() - kLayout.labelGap - label->width()), place.top);
}

// A word-wrapped label at its designed width; answers how much taller than designed it is.
int PlaceWrapped(QLabel* label, const ControlRect& place, int down = 0) {
  const int needed = label->heightForWidth(place.width);
  label->setGeometry(place.left, place.top + down, place.width, std::max(place.height, needed));
  return std::max(0, needed - place.height);
}

}  // namespace

ConverterSearchWindow::ConverterSearchWindow(QWidget* owner, ToolConfig config)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      boxes_(this),
      endpoint_([this] { model_.DatagramsArrived(); }),
      researchTimer_(this, "researchTimer", [this] { model_.ResearchTimerFired(); }),
      model_(ConverterSearchSetup{std::move(config)}, *this, boxes_, endpoint_, researchTimer_) {
  setObjectName("converterSearchWindow");
  setWindowTitle(QString::fromUtf8(kConverterSearchCaption));
  // Tahoma where installed; else the narrow face closest to its widths, which the packed
  // layout of this window needs.
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  setFont(font);
  CreateWidgets();
  PlaceWidgets();
  ConnectControls();
}

// Reports that arrive from now on are lost: the model closes the endpoint with the window.
ConverterSearchWindow::~ConverterSearchWindow() = default;

void ConverterSearchWindow::CreateWidgets() {
  searchButton = Named(new QPushButton(QString::fromUtf8(kSearchButtonCaption), this), "searchButton");
  foundLabel = Named(new QLabel(QString::fromUtf8(kTexts.foundLabel), this), "foundLabel");

  deviceList = Named(new QTableWidget(0, 3, this), "deviceList");
  deviceList->setHorizontalHeaderLabels({QString::fromUtf8(kTexts.macColumn), QString::fromUtf8(kTexts.addressColumn),
                                        QString::fromUtf8(kTexts.maskColumn)});
  deviceList->verticalHeader()->hide();
  deviceList->verticalHeader()->setDefaultSectionSize(deviceList->fontMetrics().height() + 6);
  deviceList->horizontalHeader()->setStretchLastSection(false);
  deviceList->horizontalHeader()->setSectionsClickable(false);
  deviceList->horizontalHeader()->setHighlightSections(false);
  deviceList->setShowGrid(true);
  deviceList->setSelectionBehavior(QAbstractItemView::SelectRows);
  deviceList->setSelectionMode(QAbstractItemView::SingleSelection);
  deviceList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  deviceList->setWordWrap(false);
  deviceList->setTextElideMode(Qt::ElideNone);
  // Columns of the designed width, wider where the font needs it for a whole MAC text or address.
  const QFontMetrics metrics = deviceList->fontMetrics();
  const int columnWidth = std::max({kLayout.deviceListColumnWidth,
                                    metrics.horizontalAdvance(QStringLiteral("DD DD DD DD DD DD ")) + 12,
                                    metrics.horizontalAdvance(QStringLiteral("255.255.255.255")) + 12});
  for (int column = 0; column < 3; ++column) deviceList->setColumnWidth(column, columnWidth);
  // The chosen row stays marked while another control has the focus.
  QPalette palette = deviceList->palette();
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  deviceList->setPalette(palette);

  clearResultsButton =
      Named(new QPushButton(QString::fromUtf8(kTexts.clearResultsButton), this), "clearResultsButton");
  searchHintLabel = Named(new QLabel(LabelText(kSearchHint), this), "searchHintLabel");
  searchHintLabel->setWordWrap(true);
  searchHintLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  parametersLabel = Named(new QLabel(QString::fromUtf8(kTexts.parametersLabel), this), "parametersLabel");
  addressLabel = Named(new QLabel(QString::fromUtf8(kTexts.addressLabel), this), "addressLabel");
  addressEdit = Named(new QLineEdit(this), "addressEdit");
  maskLabel = Named(new QLabel(QString::fromUtf8(kTexts.maskLabel), this), "maskLabel");
  maskLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  maskEdit = Named(new QLineEdit(this), "maskEdit");
  speedLabel = Named(new QLabel(QString::fromUtf8(kTexts.speedLabel), this), "speedLabel");
  speedCombo = Combo("speedCombo", Items(kConverterBaudRateItems), true);
  speedCombo->setParent(this);
  speedCombo->setEditText(QString::fromUtf8(kInitialConverterBaudRate));
  framingLabel = Named(new QLabel(QString::fromUtf8(kTexts.framingLabel), this), "framingLabel");
  parityCombo = Combo("parityCombo", Items(kParityItems), false);
  parityCombo->setParent(this);
  dataBitsCombo = Combo("dataBitsCombo", Items(kDataBitsItems), false);
  dataBitsCombo->setParent(this);
  dataBitsCombo->setCurrentIndex(discovery::Framing{}.dataBitsIndex);
  stopBitsCombo = Combo("stopBitsCombo", Items(kStopBitsItems), false);
  stopBitsCombo->setParent(this);
  addressLabel->setBuddy(addressEdit);
  maskLabel->setBuddy(maskEdit);
  speedLabel->setBuddy(speedCombo);
  applyButton = Named(new QPushButton(QString::fromUtf8(kTexts.applyButton), this), "applyButton");

  separator = Named(new QFrame(this), "separator");
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  ownAddressesLabel = Named(new QLabel(QString::fromUtf8(kTexts.ownAddressesLabel), this), "ownAddressesLabel");
  ownAddressesMemo = Named(new QPlainTextEdit(this), "ownAddressesMemo");
  ownAddressesMemo->setReadOnly(true);
  ownAddressesMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette memoPalette = ownAddressesMemo->palette();
  memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Window));
  ownAddressesMemo->setPalette(memoPalette);
  addressHintLabel = Named(new QLabel(LabelText(kAddressHint), this), "addressHintLabel");
  addressHintLabel->setWordWrap(true);
  addressHintLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  bottomPanel = Named(new QWidget(this), "bottomPanel");
  okButton = Named(new QPushButton(QString::fromUtf8(kTexts.okButton), bottomPanel), "okButton");
  cancelButton = Named(new QPushButton(QString::fromUtf8(kTexts.cancelButton), bottomPanel), "cancelButton");
  for (QPushButton* button : {searchButton, clearResultsButton, applyButton, okButton, cancelButton}) button->setAutoDefault(false);
}

void ConverterSearchWindow::PlaceWidgets() {
  Place(searchButton, kLayout.searchButton);
  PlaceLabel(foundLabel, kLayout.foundLabel);
  deviceList->setGeometry(Designed(kLayout.deviceList));
  Place(clearResultsButton, kLayout.clearResultsButton);
  // Where the hint needs more lines than designed, everything below it moves down.
  const int hintGrowth = PlaceWrapped(searchHintLabel, kLayout.searchHint);

  PlaceLabel(parametersLabel, kLayout.parametersLabel);
  addressEdit->setGeometry(Designed(kLayout.addressEdit));
  PlaceLabelBefore(addressLabel, kLayout.addressLabel, addressEdit);
  maskEdit->setGeometry(Designed(kLayout.maskEdit));
  PlaceLabelBefore(maskLabel, kLayout.maskLabel, maskEdit);
  speedCombo->setGeometry(Designed(kLayout.speedCombo));
  PlaceLabelBefore(speedLabel, kLayout.speedLabel, speedCombo);
  parityCombo->setGeometry(Designed(kLayout.parityCombo));
  dataBitsCombo->setGeometry(Designed(kLayout.dataBitsCombo));
  stopBitsCombo->setGeometry(Designed(kLayout.stopBitsCombo));
  PlaceLabelBefore(framingLabel, kLayout.framingLabel, parityCombo);
  Place(applyButton, kLayout.applyButton);

  separator->setGeometry(Designed(kLayout.separator, hintGrowth));
  PlaceLabel(ownAddressesLabel, kLayout.ownAddressesLabel, hintGrowth);
  ownAddressesMemo->setGeometry(Designed(kLayout.ownAddressesMemo, hintGrowth));
  PlaceWrapped(addressHintLabel, kLayout.addressHint, hintGrowth);

  const int hintBottom = addressHintLabel->geometry().bottom() + 1;
  const int height =
      std::max(kLayout.clientHeight + hintGrowth, hintBottom + kLayout.panelGap + kLayout.bottomPanelHeight);
  bottomPanel->setGeometry(0, height - kLayout.bottomPanelHeight, kLayout.clientWidth, kLayout.bottomPanelHeight);
  okButton->setGeometry(Designed(kLayout.okButton));
  cancelButton->setGeometry(Designed(kLayout.cancelButton));
  setFixedSize(kLayout.clientWidth, height);
}

void ConverterSearchWindow::ConnectControls() {
  connect(searchButton, &QPushButton::clicked, this, [this] { model_.Search(); });
  connect(clearResultsButton, &QPushButton::clicked, this, [this] { model_.ClearResults(); });
  connect(applyButton, &QPushButton::clicked, this, [this] { model_.ApplyConverterSettings(); });
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(deviceList, &QTableWidget::clicked, this, [this] { model_.ListClicked(); });
  // A row's state changes when it is chosen and when it is left: both are changes of that row.
  connect(deviceList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            const auto rows = deviceList->selectionModel()->selectedRows();
            model_.SetChosenRow(rows.isEmpty() ? -1 : rows.first().row());
            for (const QItemSelection* changed : {&deselected, &selected}) {
              for (const QModelIndex& index : changed->indexes()) {
                if (index.column() == 0) model_.RowChanged(index.row());
              }
            }
          });
  connect(addressEdit, &QLineEdit::textChanged, this, [this](const QString& text) { model_.EditAddress(text.toStdString()); });
  connect(maskEdit, &QLineEdit::textChanged, this, [this](const QString& text) { model_.EditMask(text.toStdString()); });
  connect(speedCombo, &QComboBox::editTextChanged, this,
          [this](const QString& text) { model_.EditBaudRate(text.toStdString()); });
  connect(parityCombo, &QComboBox::currentIndexChanged, this, [this](int index) { model_.ChooseParity(index); });
  connect(dataBitsCombo, &QComboBox::currentIndexChanged, this, [this](int index) { model_.ChooseDataBits(index); });
  connect(stopBitsCombo, &QComboBox::currentIndexChanged, this, [this](int index) { model_.ChooseStopBits(index); });
}

std::string ConverterSearchWindow::AddressText() const { return model_.Fields().address; }

void ConverterSearchWindow::setVisible(bool visible) {
  // The showing steps belong to hidden -> shown only. They run from the event loop, so
  // that a modal run of the window is already waiting for its result when the steps end
  // it (the endpoint cannot open) or the search pause handles a click on "OK".
  const bool showing = visible && !isVisible();
  QDialog::setVisible(visible);
  if (showing) {
    QMetaObject::invokeMethod(this, [this] { if (isVisible()) model_.Shown(); }, Qt::QueuedConnection);
  }
  if (!visible) model_.Hidden();
}

void ConverterSearchWindow::ShowOwnAddresses() {
  ownAddressesMemo->clear();
  for (const std::string& address : model_.OwnAddresses()) ownAddressesMemo->appendPlainText(QString::fromStdString(address));
}

void ConverterSearchWindow::ShowRows() {
  const auto& rows = model_.Found().Rows();
  // Rewriting the rows is not a change of their state: the fields keep their values.
  const QSignalBlocker blockList(deviceList);
  const QSignalBlocker blockSelection(deviceList->selectionModel());
  if (rows.empty()) deviceList->clearSelection();
  deviceList->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const discovery::FoundDevice& device = rows[static_cast<std::size_t>(row)];
    const std::string* texts[3] = {&device.macText, &device.address, &device.mask};
    for (int column = 0; column < 3; ++column) {
      QTableWidgetItem* item = deviceList->item(row, column);
      if (!item) {
        item = new QTableWidgetItem;
        deviceList->setItem(row, column, item);
      }
      item->setText(QString::fromStdString(*texts[column]));
    }
  }
}

void ConverterSearchWindow::ShowFields() {
  const discovery::ConfigurationFields& fields = model_.Fields();
  addressEdit->setText(QString::fromStdString(fields.address));
  maskEdit->setText(QString::fromStdString(fields.mask));
  speedCombo->setEditText(QString::fromStdString(fields.baudRate));
  dataBitsCombo->setCurrentIndex(fields.framing.dataBitsIndex);
  stopBitsCombo->setCurrentIndex(fields.framing.stopBitsIndex);
  parityCombo->setCurrentIndex(fields.framing.parityIndex);
}

void ConverterSearchWindow::FocusAddress() { addressEdit->setFocus(); }

void ConverterSearchWindow::ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void ConverterSearchWindow::CloseWithoutResult() { reject(); }

}  // namespace admin
