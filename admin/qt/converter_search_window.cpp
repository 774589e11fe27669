#include "admin/qt/converter_search_window.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

#include "admin/qt/modal_dialogs.h"
#include "admin/core/discovery/configuration.h"
#include "admin/core/discovery/line_control.h"

namespace admin::discovery {

namespace {

constexpr int kClientWidth = 697;
constexpr int kClientHeight = 482;
constexpr int kPanelHeight = 41;
constexpr int kLabelGap = 6;  // between a field's label and the field
constexpr int kMostComboCharacters = 7;

constexpr char kSearchCaption[] = "Поиск   (только типы: ZET-TCP-200/300, ZET-TCP-D, ZET-TCP-T)";
constexpr char kSearchHint[] =
    "Если устройство подключено в локальную сеть и поиск не дает результатов, то попробуйте:\r\n"
    "1. Отключите фаервол (брандмауэр) и повторите поиск.\r\n"
    "2. Подключите устройство в тот коммутатор (свич, роутер, хаб) к которому подключен компьютер.\r\n"
    "    А еще лучше напрямую в компьютер. (Желательно, чтоб активная была только одна сетевая карта).\r\n"
    "    Повторите поиск.";
constexpr char kAddressHint[] =
    "Установите IP адрес устройства с подсети вашего компьютера.\r\n"
    "\r\n"
    "В большинстве случаев маска подсети = 255.255.255.0\r\n"
    "и только последнее число IP устройства должно отличаться\r\n"
    "от IP компьютера.\r\n"
    "Например, IP компьютера  = 192.168.0.101\r\n"
    "IP устройства  установите = 192.168.0.69  (например)";

// The window's texts keep the line breaks they were written with; a label breaks at "\n".
QString LabelText(const char* utf8) { return QString::fromUtf8(utf8).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QComboBox* Combo(const char* name, const QStringList& items, bool editable) {
  auto* combo = Named(new QComboBox, name);
  combo->setEditable(editable);
  combo->addItems(items);
  if (editable) {
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The limit is on typing only: a speed the window fills in from a converter's report
    // must stay whole, and a line edit's maximum length would cut it.
    auto* limit = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(".{0,%1}").arg(kMostComboCharacters)), combo);
    combo->lineEdit()->setValidator(limit);
  }
  return combo;
}

// A widget at its designed place, wider or taller only where its text needs more room
// than the designed font gave it.
void Place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, std::max(width, widget->sizeHint().width()), height);
}

// An autosized label at its designed place.
void PlaceLabel(QLabel* label, int left, int top) {
  label->adjustSize();
  label->move(left, top);
}

// A label that ends just before its field; with a wider font it grows to the left.
void PlaceLabelBefore(QLabel* label, int left, int top, const QWidget* field) {
  label->adjustSize();
  label->move(std::min(left, field->x() - kLabelGap - label->width()), top);
}

// A word-wrapped label at its designed width; answers how much taller than designed it is.
int PlaceWrapped(QLabel* label, int left, int top, int width, int height) {
  const int needed = label->heightForWidth(width);
  label->setGeometry(left, top, width, std::max(height, needed));
  return std::max(0, needed - height);
}

}  // namespace

TFFindEthernet::TFFindEthernet(QWidget* owner, ToolConfig config)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      config_(std::move(config)),
      IdUDPServer1([this](const std::string& datagram) { IdUDPServer1UDPRead(datagram); }) {
  setObjectName("FFindEthernet");
  setWindowTitle(QString::fromUtf8(kFindEthernetCaption));
  // Tahoma where installed; else the narrow face closest to its widths, which the packed
  // layout of this window needs.
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  setFont(font);
  CreateWidgets();
  PlaceWidgets();
  ConnectHandlers();
}

TFFindEthernet::~TFFindEthernet() {
  // Reports that arrive from now on are lost: the endpoint closes with the window.
  IdUDPServer1.Close();
}

void TFFindEthernet::CreateWidgets() {
  ButtonSearch = Named(new QPushButton(QString::fromUtf8(kSearchCaption), this), "ButtonSearch");
  Label1 = Named(new QLabel(QStringLiteral("Найденные устройства:"), this), "Label1");

  ListView1 = Named(new QTableWidget(0, 3, this), "ListView1");
  ListView1->setHorizontalHeaderLabels({QStringLiteral("MAC адрес"), QStringLiteral("IP адрес"),
                                        QStringLiteral("Маска подсети")});
  ListView1->verticalHeader()->hide();
  ListView1->verticalHeader()->setDefaultSectionSize(ListView1->fontMetrics().height() + 6);
  ListView1->horizontalHeader()->setStretchLastSection(false);
  ListView1->horizontalHeader()->setSectionsClickable(false);
  ListView1->horizontalHeader()->setHighlightSections(false);
  ListView1->setShowGrid(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setWordWrap(false);
  ListView1->setTextElideMode(Qt::ElideNone);
  // Columns of 120 pixels, wider where the font needs it for a whole MAC text or address.
  const QFontMetrics metrics = ListView1->fontMetrics();
  const int columnWidth = std::max({120, metrics.horizontalAdvance(QStringLiteral("DD DD DD DD DD DD ")) + 12,
                                    metrics.horizontalAdvance(QStringLiteral("255.255.255.255")) + 12});
  for (int column = 0; column < 3; ++column) ListView1->setColumnWidth(column, columnWidth);
  // The chosen row stays marked while another control has the focus.
  QPalette palette = ListView1->palette();
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  ListView1->setPalette(palette);

  ButtonClearRes = Named(new QPushButton(QStringLiteral("Очистить результаты поиска"), this), "ButtonClearRes");
  Label8 = Named(new QLabel(LabelText(kSearchHint), this), "Label8");
  Label8->setWordWrap(true);
  Label8->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Label2 = Named(new QLabel(QStringLiteral("Параметры выбраного устройства:"), this), "Label2");
  Label3 = Named(new QLabel(QStringLiteral("IP адрес"), this), "Label3");
  EditIP = Named(new QLineEdit(this), "EditIP");
  Label4 = Named(new QLabel(QStringLiteral("Маска подсети"), this), "Label4");
  Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  EditMask = Named(new QLineEdit(this), "EditMask");
  Label7 = Named(new QLabel(QStringLiteral("Скорость COM-порта"), this), "Label7");
  ComboBoxBaudRate = Combo("ComboBoxBaudRate", {"1200", "2400", "4800", "9600", "19200", "115200"}, true);
  ComboBoxBaudRate->setParent(this);
  ComboBoxBaudRate->setEditText(QStringLiteral("4800"));
  Label9 = Named(new QLabel(QStringLiteral("Parity/data/stop"), this), "Label9");
  ComboBoxParity = Combo("ComboBoxParity", {"NONE", "ODD", "EVEN", "MARK", "SPACE"}, false);
  ComboBoxParity->setParent(this);
  ComboBoxBitN = Combo("ComboBoxBitN", {"5", "6", "7", "8"}, false);
  ComboBoxBitN->setParent(this);
  ComboBoxBitN->setCurrentIndex(3);
  ComboBoxStopBit = Combo("ComboBoxStopBit", {"1", "2"}, false);
  ComboBoxStopBit->setParent(this);
  Label3->setBuddy(EditIP);
  Label4->setBuddy(EditMask);
  Label7->setBuddy(ComboBoxBaudRate);
  ButtonUpply = Named(new QPushButton(QStringLiteral("Установить"), this), "ButtonUpply");

  Bevel1 = Named(new QFrame(this), "Bevel1");
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Label5 = Named(new QLabel(QStringLiteral("IP адреса вашего компьютера:"), this), "Label5");
  MemoIP = Named(new QPlainTextEdit(this), "MemoIP");
  MemoIP->setReadOnly(true);
  MemoIP->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette memoPalette = MemoIP->palette();
  memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Window));
  MemoIP->setPalette(memoPalette);
  Label6 = Named(new QLabel(LabelText(kAddressHint), this), "Label6");
  Label6->setWordWrap(true);
  Label6->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Panel1 = Named(new QWidget(this), "Panel1");
  Button1 = Named(new QPushButton(QStringLiteral("OK"), Panel1), "Button1");
  Button2 = Named(new QPushButton(QStringLiteral("Отмена"), Panel1), "Button2");
  for (QPushButton* button : {ButtonSearch, ButtonClearRes, ButtonUpply, Button1, Button2}) button->setAutoDefault(false);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(kResearchDelayMs);
}

void TFFindEthernet::PlaceWidgets() {
  Place(ButtonSearch, 8, 8, 393, 25);
  PlaceLabel(Label1, 16, 40);
  ListView1->setGeometry(24, 59, 393, 142);
  Place(ButtonClearRes, 16, 207, 201, 25);
  // Where the hint needs more lines than designed, everything below it moves down.
  const int hintGrowth = PlaceWrapped(Label8, 16, 238, 539, 65);

  PlaceLabel(Label2, 461, 56);
  EditIP->setGeometry(534, 88, 139, 21);
  PlaceLabelBefore(Label3, 485, 91, EditIP);
  EditMask->setGeometry(534, 115, 139, 21);
  PlaceLabelBefore(Label4, 452, 118, EditMask);
  ComboBoxBaudRate->setGeometry(537, 142, 139, 21);
  PlaceLabelBefore(Label7, 423, 145, ComboBoxBaudRate);
  ComboBoxParity->setGeometry(534, 169, 59, 21);
  ComboBoxBitN->setGeometry(599, 169, 34, 21);
  ComboBoxStopBit->setGeometry(639, 169, 34, 21);
  PlaceLabelBefore(Label9, 449, 172, ComboBoxParity);
  Place(ButtonUpply, 534, 196, 139, 25);

  Bevel1->setGeometry(22, 309 + hintGrowth, 633, 2);
  PlaceLabel(Label5, 22, 311 + hintGrowth);
  MemoIP->setGeometry(22, 330 + hintGrowth, 201, 98);
  PlaceWrapped(Label6, 235, 330 + hintGrowth, 330, 91);

  const int height = std::max(kClientHeight + hintGrowth, Label6->geometry().bottom() + 1 + 8 + kPanelHeight);
  Panel1->setGeometry(0, height - kPanelHeight, kClientWidth, kPanelHeight);
  Button1->setGeometry(272, 8, 75, 25);
  Button2->setGeometry(353, 8, 75, 25);
  setFixedSize(kClientWidth, height);
}

void TFFindEthernet::ConnectHandlers() {
  connect(ButtonSearch, &QPushButton::clicked, this, [this] { ButtonSearchClick(); });
  connect(ButtonClearRes, &QPushButton::clicked, this, [this] { ButtonClearResClick(); });
  connect(ButtonUpply, &QPushButton::clicked, this, [this] { ButtonUpplyClick(); });
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(ListView1, &QTableWidget::clicked, this, [this] { ListView1Click(); });
  // A row's state changes when it is chosen and when it is left: both are changes of that row.
  connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            for (const QItemSelection* changed : {&deselected, &selected}) {
              for (const QModelIndex& index : changed->indexes()) {
                if (index.column() == 0) ListView1Change(index.row());
              }
            }
          });
}

void TFFindEthernet::setVisible(bool visible) {
  // The showing steps belong to hidden -> shown only. They run from the event loop, so
  // that a modal run of the window is already waiting for its result when the steps end
  // it (the endpoint cannot open) or the search pause handles a click on "OK".
  const bool showing = visible && !isVisible();
  QDialog::setVisible(visible);
  if (showing) {
    QMetaObject::invokeMethod(this, [this] { if (isVisible()) FormShow(); }, Qt::QueuedConnection);
  }
  if (!visible) Timer1->stop();
}

void TFFindEthernet::FormShow() {
  MemoIP->clear();
  ButtonClearResClick();
  // The computer's own addresses, IPv4 only; loopback tells the user nothing about the network.
  for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
    const QString text = address.toString();
    if (address.isLoopback() || text.contains(QLatin1Char(':'))) continue;
    MemoIP->appendPlainText(text);
  }
  std::string error;
  if (!IdUDPServer1.Open(error)) {
    // Nothing is sent, and the window closes without a result for the caller.
    ShowSystemError(error);
    reject();
    return;
  }
  ButtonSearchClick();
}

void TFFindEthernet::ButtonSearchClick() {
  std::string error;
  if (!IdUDPServer1.Search(error)) ShowSystemError(error);
}

void TFFindEthernet::ButtonClearResClick() {
  {
    // Emptying the list is not a change of its rows: the serial boxes keep their values.
    const QSignalBlocker blockList(ListView1);
    const QSignalBlocker blockSelection(ListView1->selectionModel());
    ListView1->clearSelection();
    ListView1->setRowCount(0);
  }
  found_.Clear();
  EditIP->clear();
  EditMask->clear();
}

void TFFindEthernet::IdUDPServer1UDPRead(const std::string& datagram) {
  const auto row = found_.HandleReport(datagram);
  if (row) ShowRow(static_cast<int>(*row));
}

void TFFindEthernet::ShowRow(int row) {
  const FoundDevice& device = found_.Rows()[static_cast<std::size_t>(row)];
  if (row >= ListView1->rowCount()) ListView1->setRowCount(row + 1);
  const std::string* texts[3] = {&device.macText, &device.address, &device.mask};
  for (int column = 0; column < 3; ++column) {
    QTableWidgetItem* item = ListView1->item(row, column);
    if (!item) {
      item = new QTableWidgetItem;
      ListView1->setItem(row, column, item);
    }
    item->setText(QString::fromStdString(*texts[column]));
  }
  // The fields are not filled from a report, only from a row the user chooses: a report
  // that comes while the user edits (a late answer, another converter's, or the chosen
  // one's with its old values) would otherwise change what the next "Установить" sends.
}

int TFFindEthernet::SelectedRow() const {
  const auto rows = ListView1->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TFFindEthernet::ListView1Change(int row) { FillFieldsFromRow(row); }

void TFFindEthernet::ListView1Click() {
  const int row = SelectedRow();
  if (row >= 0) FillFieldsFromRow(row);
}

void TFFindEthernet::FillFieldsFromRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= found_.Rows().size()) return;
  const FoundDevice& device = found_.Rows()[static_cast<std::size_t>(row)];
  if (device.address.empty() || device.mask.empty()) return;
  EditIP->setText(QString::fromStdString(device.address));
  EditMask->setText(QString::fromStdString(device.mask));
  ComboBoxBaudRate->setEditText(QString::number(device.Speed()));
  const Framing framing = FramingFromLineControl(device.LineControl());
  ComboBoxBitN->setCurrentIndex(framing.dataBitsIndex);
  ComboBoxStopBit->setCurrentIndex(framing.stopBitsIndex);
  ComboBoxParity->setCurrentIndex(framing.parityIndex);
}

void TFFindEthernet::ButtonUpplyClick() {
  const int row = SelectedRow();
  const std::string macText = row >= 0 ? found_.Rows()[static_cast<std::size_t>(row)].macText : std::string();
  ConfigurationFields fields;
  fields.address = EditIP->text().toStdString();
  fields.mask = EditMask->text().toStdString();
  fields.speed = ComboBoxBaudRate->currentText().toStdString();
  fields.framing.dataBitsIndex = ComboBoxBitN->currentIndex();
  fields.framing.stopBitsIndex = ComboBoxStopBit->currentIndex();
  fields.framing.parityIndex = ComboBoxParity->currentIndex();
  const ConfigurationOutcome outcome = PrepareConfiguration(row >= 0 ? &macText : nullptr, fields, config_);
  // What the steps wrote back stays, whatever happened after them.
  EditIP->setText(QString::fromStdString(fields.address));
  EditMask->setText(QString::fromStdString(fields.mask));
  switch (outcome.result) {
    case ConfigurationResult::NoRowChosen:
      return;
    case ConfigurationResult::InvalidAddress:
      ShowErrorBox(this, QString::fromUtf8(kInvalidAddressMessage));
      EditIP->setFocus();
      return;
    case ConfigurationResult::Failed:
      ShowSystemError(outcome.error);
      return;
    case ConfigurationResult::Ready:
      break;
  }
  std::string error;
  if (!IdUDPServer1.Broadcast(outcome.datagram, error)) {
    ShowSystemError(error);
    return;
  }
  // One search 3000 ms after the first of several quick settings, not one per setting.
  if (!Timer1->isActive()) Timer1->start();
}

void TFFindEthernet::Timer1Timer() {
  Timer1->stop();
  ButtonSearchClick();
}

void TFFindEthernet::ShowSystemError(const std::string& error) { ShowErrorBox(this, QString::fromStdString(error)); }

}  // namespace admin::discovery
