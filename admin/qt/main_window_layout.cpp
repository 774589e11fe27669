// TFMain's widgets and their arrangement.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "admin/qt/main_window.h"
#include "admin/qt/port_combo_box.h"
#include "admin/qt/tool_icons.h"

namespace admin {

namespace {

constexpr int kLeftColumnWidth = 293;

// The designed fonts, with what Debian offers where they are missing.
QFont DesignFont(QStringList families, int points, bool bold = false) {
  QFont font;
  font.setFamilies(families);
  font.setPointSize(points);
  font.setBold(bold);
  return font;
}

template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QComboBox* NumberCombo(const char* name, const QStringList& items) {
  auto* combo = Named(new QComboBox, name);
  combo->setEditable(true);
  combo->addItems(items);
  combo->lineEdit()->setMaxLength(7);
  combo->setInsertPolicy(QComboBox::NoInsert);
  return combo;
}

}  // namespace

void TFMain::CreateWidgets() {
  setFont(DesignFont({"Tahoma", "DejaVu Sans"}, 8));
  setMinimumSize(800, 600);
  setWindowIcon(ApplicationIcon());

  auto* central = new QWidget;
  auto* columns = new QHBoxLayout;
  columns->addWidget(CreateLeftColumn());

  auto* right = new QVBoxLayout;
  Panel5 = Named(new QLabel, "Panel5");
  Panel5->setFont(DesignFont({"Arial", "Liberation Sans", "DejaVu Sans"}, 10, true));
  Panel5->setFrameShape(QFrame::StyledPanel);
  Panel5->setMinimumHeight(28);
  Panel5->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  Panel5->setAlignment(Qt::AlignCenter);
  right->addWidget(Panel5);
  PageControl1 = Named(new QTabWidget, "PageControl1");
  PageControl1->addTab(CreateEditorTab(), QStringLiteral("Подключение и тестирование индикатора клиента"));
  PageControl1->addTab(CreateServiceTab(), QStringLiteral("Сервис"));
  right->addWidget(PageControl1, 1);
  right->addStretch(0);
  columns->addLayout(right, 1);

  auto* page = new QVBoxLayout(central);
  page->addLayout(columns, 1);
  page->addWidget(CreateBottomBar());
  setCentralWidget(central);
  CreateStatusBar();
}

QWidget* TFMain::CreateLeftColumn() {
  auto* column = new QWidget;
  column->setFixedWidth(kLeftColumnWidth);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* toolBar = Named(new QToolBar, "ToolBar1");
  toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolButton1 = Named(new QToolButton, "ToolButton1");
  ToolButton1->setText(QStringLiteral("Добавить"));
  ToolButton1->setIcon(AddIcon());
  ToolButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolButton2 = Named(new QToolButton, "ToolButton2");
  ToolButton2->setText(QStringLiteral("Удалить"));
  ToolButton2->setIcon(RemoveIcon());
  ToolButton2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toolBar->addWidget(ToolButton1);
  toolBar->addWidget(ToolButton2);
  layout->addWidget(toolBar);

  ListScales = Named(new QTableWidget(0, 2), "ListScales");
  ListScales->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Список индикаторов")});
  ListScales->setColumnWidth(0, 45);
  ListScales->setColumnWidth(1, 220);
  ListScales->horizontalHeader()->setStretchLastSection(false);
  ListScales->horizontalHeader()->setSectionsClickable(false);
  ListScales->horizontalHeader()->setFont(font());
  ListScales->verticalHeader()->hide();
  ListScales->setShowGrid(true);
  ListScales->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListScales->setSelectionMode(QAbstractItemView::SingleSelection);
  ListScales->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListScales->setSortingEnabled(false);
  ListScales->setFont(DesignFont({"Arial", "Liberation Sans", "DejaVu Sans"}, 12, true));
  ListScales->verticalHeader()->setDefaultSectionSize(QFontMetrics(ListScales->font()).height() + 6);
  // The selection stays as visible when the list loses the focus.
  QPalette palette = ListScales->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  ListScales->setPalette(palette);
  layout->addWidget(ListScales, 1);
  return column;
}

QWidget* TFMain::CreateEditorTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);

  auto* record = new QGridLayout;
  LabeledEditNum = Named(new QLineEdit, "LabeledEditNum");
  LabeledEditNum->setMaxLength(5);
  LabeledEditNum->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), LabeledEditNum));
  LabeledEditNum->setAlignment(Qt::AlignCenter);
  LabeledEditNum->setFixedWidth(QFontMetrics(LabeledEditNum->font()).horizontalAdvance("000000") + 16);
  auto* numLabel = Named(new QLabel(QStringLiteral("Логический номер в 1С:")), "LabelNum");
  numLabel->setBuddy(LabeledEditNum);
  record->addWidget(numLabel, 0, 0);
  record->addWidget(LabeledEditNum, 0, 1, Qt::AlignLeft);

  ComboBoxVesType = Named(new QComboBox, "ComboBoxVesType");
  ComboBoxVesType->addItem(QStringLiteral("0:  ZET-CD-20-2 (2 ряда по 20 символов)"));
  ComboBoxVesType->setMaxVisibleItems(25);
  auto* typeLabel = Named(new QLabel(QStringLiteral("Модель индикатора:")), "LabelVesType");
  typeLabel->setBuddy(ComboBoxVesType);
  record->addWidget(typeLabel, 1, 0);
  record->addWidget(ComboBoxVesType, 1, 1, Qt::AlignLeft);

  LabelTextOnDisplay = Named(new QLabel(QStringLiteral("Текст на индикаторе:")), "LabelTextOnDisplay");
  RadioButton1 = Named(new QRadioButton(QStringLiteral("Переносить по символам")), "RadioButton1");
  RadioButton2 = Named(new QRadioButton(QStringLiteral("Переносить по строкам")), "RadioButton2");
  for (QWidget* w : {static_cast<QWidget*>(LabelTextOnDisplay), static_cast<QWidget*>(RadioButton1),
                     static_cast<QWidget*>(RadioButton2)})
    w->setEnabled(false);
  auto* wrapping = new QWidget;  // its own group of radio buttons
  auto* wrappingLayout = new QHBoxLayout(wrapping);
  wrappingLayout->setContentsMargins(0, 0, 0, 0);
  wrappingLayout->addWidget(RadioButton1);
  wrappingLayout->addWidget(RadioButton2);
  wrappingLayout->addStretch(1);
  record->addWidget(LabelTextOnDisplay, 2, 0);
  record->addWidget(wrapping, 2, 1);
  record->setColumnStretch(1, 1);
  layout->addLayout(record);

  layout->addWidget(CreateConnectionGroup());
  layout->addWidget(CreateTestGroup(), 1);
  return tab;
}

QWidget* TFMain::CreateConnectionGroup() {
  auto* group = Named(new QGroupBox(QStringLiteral("Параметры подключения")), "GroupBoxConnection");
  auto* grid = new QGridLayout(group);
  RadioComPort = Named(new QRadioButton(QStringLiteral("COM-порт")), "RadioComPort");
  RadioEthernet = Named(new QRadioButton(QStringLiteral("Ethernet")), "RadioEthernet");
  ComboBoxComPorts = Named(new TPortComboBox, "ComboBoxComPorts");
  ComboBoxComPorts->setEditable(true);
  ComboBoxComPorts->setInsertPolicy(QComboBox::NoInsert);
  ComboBoxComPorts->setMinimumWidth(160);
  EditEthernet = Named(new QLineEdit, "EditEthernet");
  EditEthernet->setMinimumWidth(160);
  // The button that opens the converter search.
  EditEthernetRightButton = EditEthernet->addAction(SearchIcon(), QLineEdit::TrailingPosition);
  EditEthernetRightButton->setObjectName("EditEthernetRightButton");
  EditEthernetRightButton->setToolTip(QStringLiteral("Поиск Ethernet-переходников"));
  ComboBoxBaudRate = NumberCombo("ComboBoxBaudRate", {"1200", "2400", "4800", "9600", "19200"});
  ComboBoxTcpPort = NumberCombo("ComboBoxTcpPort", {"20108"});
  CheckBoxLeaveConnect = Named(new QCheckBox(QStringLiteral("Не разрывать соединение")), "CheckBoxLeaveConnect");

  auto* speedLabel = Named(new QLabel(QStringLiteral("Скорость:")), "LabelBaudRate");
  speedLabel->setBuddy(ComboBoxBaudRate);
  auto* portLabel = Named(new QLabel(QStringLiteral("TCP-порт:")), "LabelTcpPort");
  portLabel->setBuddy(ComboBoxTcpPort);
  grid->addWidget(RadioComPort, 0, 0);
  grid->addWidget(ComboBoxComPorts, 0, 1);
  grid->addWidget(speedLabel, 0, 2, Qt::AlignRight);
  grid->addWidget(ComboBoxBaudRate, 0, 3);
  grid->addWidget(RadioEthernet, 1, 0);
  grid->addWidget(EditEthernet, 1, 1);
  grid->addWidget(portLabel, 1, 2, Qt::AlignRight);
  grid->addWidget(ComboBoxTcpPort, 1, 3);
  grid->addWidget(CheckBoxLeaveConnect, 2, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(4, 1);
  return group;
}

QWidget* TFMain::CreateTestGroup() {
  auto* group = Named(new QGroupBox(QStringLiteral("Тестирование связи")), "GroupBoxTest");
  auto* layout = new QVBoxLayout(group);

  auto* top = new QHBoxLayout;
  auto* textColumn = new QVBoxLayout;
  auto* textLabel = Named(new QLabel(QStringLiteral("Текст:")), "LabelText");
  Memo1 = Named(new QPlainTextEdit, "Memo1");
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setPlainText(QStringLiteral("Товар тест\n1х2.34\n567.89"));
  Memo1->setFixedHeight(QFontMetrics(Memo1->font()).lineSpacing() * 5 + 24);
  textLabel->setBuddy(Memo1);
  textColumn->addWidget(textLabel);
  textColumn->addWidget(Memo1);
  top->addLayout(textColumn, 1);

  auto* buttons = new QVBoxLayout;
  Button5 = Named(new QPushButton(QStringLiteral("Отправить строку")), "Button5");
  Button3 = Named(new QPushButton(QStringLiteral("Отправить текущее время")), "Button3");
  Button7 = Named(new QPushButton(QStringLiteral("Что нужно настроить в индикаторе")), "Button7");
  ButtonSourceCode = Named(new QPushButton(QStringLiteral("Исходный код для подключения в 1С")), "ButtonSourceCode");
  ButtonSourceCode->setEnabled(false);  // nothing enables it; it has no action
  buttons->addSpacing(QFontMetrics(font()).height());
  for (QPushButton* b : {Button5, Button3, Button7, ButtonSourceCode}) {
    b->setMinimumWidth(b->sizeHint().width() + 12);  // room around the longest caption
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  top->addLayout(buttons);
  layout->addLayout(top);

  RichEdit1 = Named(new QTextEdit, "RichEdit1");
  RichEdit1->setReadOnly(true);
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEdit1->setFont(DesignFont({"Courier New", "Liberation Mono", "DejaVu Sans Mono"}, 10));
  RichEdit1->document()->setDefaultFont(RichEdit1->font());
  layout->addWidget(RichEdit1, 1);

  auto* clear = Named(new TLinkLabel(QStringLiteral("Очистить окно сообщений")), "Label5");
  clear->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  clear->setCursor(Qt::PointingHandCursor);
  clear->onClick = [this] { Label5Click(); };
  Label5 = clear;
  layout->addWidget(Label5, 0, Qt::AlignLeft);
  return group;
}

QWidget* TFMain::CreateServiceTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  Button4 = Named(new QPushButton(QStringLiteral("Загрузить прошивку...")), "Button4");
  layout->addWidget(Button4, 0, Qt::AlignLeft);
  layout->addStretch(1);
  return tab;
}

QWidget* TFMain::CreateBottomBar() {
  auto* bar = Named(new QWidget, "PanelBottom");
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  Button12 = Named(new QPushButton(QStringLiteral("Защитить настройки паролем")), "Button12");
  ButtonClose = Named(new QPushButton(QStringLiteral("Закрыть")), "ButtonClose");
  ButtonApply = Named(new QPushButton(QStringLiteral("Сохранить")), "ButtonApply");
  layout->addWidget(Button12);
  layout->addStretch(1);
  layout->addWidget(ButtonClose);
  layout->addWidget(ButtonApply);
  return bar;
}

void TFMain::CreateStatusBar() {
  const int widths[3] = {250, 300, 50};
  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = Named(new QLabel, i == 0 ? "StatusPanel0" : i == 1 ? "StatusPanel1" : "StatusPanel2");
    StatusPanels[i]->setFixedWidth(widths[i]);
    StatusPanels[i]->setFrameShape(QFrame::StyledPanel);
    statusBar()->addWidget(StatusPanels[i]);
  }
  StatusPanels[0]->setText(QStringLiteral("Версия драйвера: 0"));
}

}  // namespace admin
