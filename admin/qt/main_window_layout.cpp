// The main window's widgets and their arrangement.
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

#include "admin/core/window_texts.h"
#include "admin/qt/link_label.h"
#include "admin/qt/main_window.h"
#include "admin/qt/port_combo_box.h"
#include "admin/qt/tool_icons.h"
#include "admin/qt/widget_helpers.h"

namespace admin {

namespace {

constexpr const MainWindowTexts& kTexts = kMainWindowTexts;

// The designed fonts, with what Debian offers where they are missing.
QFont DesignFont(QStringList families, int points, bool bold = false) {
  QFont font;
  font.setFamilies(families);
  font.setPointSize(points);
  font.setBold(bold);
  return font;
}

// The three lines of the test text at start.
QString InitialTestText() { return Items(kInitialTestLines).join(QLatin1Char('\n')); }

QComboBox* NumberCombo(const char* name, const QStringList& items) {
  auto* combo = Named(new QComboBox, name);
  combo->setEditable(true);
  combo->addItems(items);
  combo->lineEdit()->setMaxLength(kMostTypedFieldCharacters);
  combo->setInsertPolicy(QComboBox::NoInsert);
  return combo;
}

}  // namespace

void MainWindow::CreateWidgets() {
  setFont(DesignFont({"Tahoma", "DejaVu Sans"}, 8));
  setMinimumSize(kMainWindowMinimumWidth, kMainWindowMinimumHeight);
  setWindowIcon(ApplicationIcon());

  auto* central = new QWidget;
  auto* columns = new QHBoxLayout;
  columns->addWidget(CreateLeftColumn());

  auto* right = new QVBoxLayout;
  selectionHint = Named(new QLabel, "selectionHint");
  selectionHint->setFont(DesignFont({"Arial", "Liberation Sans", "DejaVu Sans"}, 10, true));
  selectionHint->setFrameShape(QFrame::StyledPanel);
  selectionHint->setMinimumHeight(28);
  selectionHint->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  selectionHint->setAlignment(Qt::AlignCenter);
  right->addWidget(selectionHint);
  pages = Named(new QTabWidget, "pages");
  pages->addTab(CreateEditorTab(), QString::fromUtf8(kTexts.editorTab));
  pages->addTab(CreateServiceTab(), QString::fromUtf8(kTexts.serviceTab));
  right->addWidget(pages, 1);
  right->addStretch(0);
  columns->addLayout(right, 1);

  auto* page = new QVBoxLayout(central);
  page->addLayout(columns, 1);
  page->addWidget(CreateBottomBar());
  setCentralWidget(central);
  CreateStatusBar();
}

QWidget* MainWindow::CreateLeftColumn() {
  auto* column = new QWidget;
  column->setFixedWidth(kLeftColumnWidth);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* toolBar = Named(new QToolBar, "displayToolBar");
  toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  addDisplayButton = Named(new QToolButton, "addDisplayButton");
  addDisplayButton->setText(QString::fromUtf8(kTexts.addDisplayButton));
  addDisplayButton->setIcon(AddIcon());
  addDisplayButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  removeDisplayButton = Named(new QToolButton, "removeDisplayButton");
  removeDisplayButton->setText(QString::fromUtf8(kTexts.removeDisplayButton));
  removeDisplayButton->setIcon(RemoveIcon());
  removeDisplayButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toolBar->addWidget(addDisplayButton);
  toolBar->addWidget(removeDisplayButton);
  layout->addWidget(toolBar);

  displayList = Named(new QTableWidget(0, 2), "displayList");
  displayList->setHorizontalHeaderLabels(
      {QString::fromUtf8(kTexts.numberColumn), QString::fromUtf8(kTexts.displayColumn)});
  displayList->setColumnWidth(0, kNumberColumnWidth);
  displayList->setColumnWidth(1, kDisplayColumnWidth);
  displayList->horizontalHeader()->setStretchLastSection(false);
  displayList->horizontalHeader()->setSectionsClickable(false);
  displayList->horizontalHeader()->setFont(font());
  displayList->verticalHeader()->hide();
  displayList->setShowGrid(true);
  displayList->setSelectionBehavior(QAbstractItemView::SelectRows);
  displayList->setSelectionMode(QAbstractItemView::SingleSelection);
  displayList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  displayList->setSortingEnabled(false);
  displayList->setFont(DesignFont({"Arial", "Liberation Sans", "DejaVu Sans"}, 12, true));
  displayList->verticalHeader()->setDefaultSectionSize(QFontMetrics(displayList->font()).height() + 6);
  // The selection stays as visible when the list loses the focus.
  QPalette palette = displayList->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  displayList->setPalette(palette);
  layout->addWidget(displayList, 1);
  return column;
}

QWidget* MainWindow::CreateEditorTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  // Little room above and below: at the window's smallest size every row is needed.
  const QMargins margins = layout->contentsMargins();
  layout->setContentsMargins(margins.left(), 4, margins.right(), 4);

  auto* record = new QGridLayout;
  numberEdit = Named(new QLineEdit, "numberEdit");
  numberEdit->setMaxLength(kMostTypedNumberDigits);
  numberEdit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), numberEdit));
  numberEdit->setAlignment(Qt::AlignCenter);
  numberEdit->setFixedWidth(QFontMetrics(numberEdit->font()).horizontalAdvance("000000") + 16);
  auto* numLabel = Named(new QLabel(QString::fromUtf8(kTexts.numberLabel)), "numberLabel");
  numLabel->setBuddy(numberEdit);
  record->addWidget(numLabel, 0, 0);
  record->addWidget(numberEdit, 0, 1, Qt::AlignLeft);

  modelCombo = Named(new QComboBox, "modelCombo");
  modelCombo->addItems(Items(kDisplayModels));
  modelCombo->setMaxVisibleItems(25);
  auto* typeLabel = Named(new QLabel(QString::fromUtf8(kTexts.modelLabel)), "modelLabel");
  typeLabel->setBuddy(modelCombo);
  record->addWidget(typeLabel, 1, 0);
  record->addWidget(modelCombo, 1, 1, Qt::AlignLeft);

  wrappingLabel = Named(new QLabel(QString::fromUtf8(kTexts.wrappingLabel)), "wrappingLabel");
  wrapByCharactersRadio =
      Named(new QRadioButton(QString::fromUtf8(kTexts.wrapByCharactersRadio)), "wrapByCharactersRadio");
  wrapByLinesRadio = Named(new QRadioButton(QString::fromUtf8(kTexts.wrapByLinesRadio)), "wrapByLinesRadio");
  for (QWidget* w : {static_cast<QWidget*>(wrappingLabel), static_cast<QWidget*>(wrapByCharactersRadio),
                     static_cast<QWidget*>(wrapByLinesRadio)})
    w->setEnabled(false);
  // Its own group of radio buttons, one above the other: side by side they need more room
  // than the window has at its smallest size.
  auto* wrapping = new QWidget;
  auto* wrappingLayout = new QVBoxLayout(wrapping);
  wrappingLayout->setContentsMargins(0, 0, 0, 0);
  wrappingLayout->setSpacing(0);
  wrappingLayout->addWidget(wrapByCharactersRadio);
  wrappingLayout->addWidget(wrapByLinesRadio);
  record->addWidget(wrappingLabel, 2, 0, Qt::AlignTop);
  record->addWidget(wrapping, 2, 1);
  record->setColumnStretch(1, 1);
  layout->addLayout(record);

  layout->addWidget(CreateConnectionGroup());
  layout->addWidget(CreateTestGroup(), 1);
  return tab;
}

QWidget* MainWindow::CreateConnectionGroup() {
  auto* group = Named(new QGroupBox(QString::fromUtf8(kTexts.connectionGroup)), "connectionGroup");
  auto* grid = new QGridLayout(group);
  serialPortRadio = Named(new QRadioButton(QString::fromUtf8(kTexts.serialPortRadio)), "serialPortRadio");
  ethernetRadio = Named(new QRadioButton(QString::fromUtf8(kTexts.ethernetRadio)), "ethernetRadio");
  serialPortCombo = Named(new PortComboBox, "serialPortCombo");
  serialPortCombo->setEditable(true);
  serialPortCombo->setInsertPolicy(QComboBox::NoInsert);
  serialPortCombo->setMinimumWidth(160);
  hostEdit = Named(new QLineEdit, "hostEdit");
  hostEdit->setMinimumWidth(160);
  // The button that opens the converter search.
  hostSearchAction = hostEdit->addAction(SearchIcon(), QLineEdit::TrailingPosition);
  hostSearchAction->setObjectName("hostSearchAction");
  hostSearchAction->setToolTip(QString::fromUtf8(kTexts.hostSearchTip));
  baudRateCombo = NumberCombo("baudRateCombo", Items(kBaudRateItems));
  tcpPortCombo = NumberCombo("tcpPortCombo", Items(kTcpPortItems));
  keepConnectionCheck = Named(new QCheckBox(QString::fromUtf8(kTexts.keepConnectionCheck)), "keepConnectionCheck");

  auto* speedLabel = Named(new QLabel(QString::fromUtf8(kTexts.baudRateLabel)), "baudRateLabel");
  speedLabel->setBuddy(baudRateCombo);
  auto* portLabel = Named(new QLabel(QString::fromUtf8(kTexts.tcpPortLabel)), "tcpPortLabel");
  portLabel->setBuddy(tcpPortCombo);
  grid->addWidget(serialPortRadio, 0, 0);
  grid->addWidget(serialPortCombo, 0, 1);
  grid->addWidget(speedLabel, 0, 2, Qt::AlignRight);
  grid->addWidget(baudRateCombo, 0, 3);
  grid->addWidget(ethernetRadio, 1, 0);
  grid->addWidget(hostEdit, 1, 1);
  grid->addWidget(portLabel, 1, 2, Qt::AlignRight);
  grid->addWidget(tcpPortCombo, 1, 3);
  grid->addWidget(keepConnectionCheck, 2, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(4, 1);
  return group;
}

QWidget* MainWindow::CreateTestGroup() {
  auto* group = Named(new QGroupBox(QString::fromUtf8(kTexts.testGroup)), "testGroup");
  auto* layout = new QVBoxLayout(group);

  auto* top = new QHBoxLayout;
  auto* textColumn = new QVBoxLayout;
  auto* textLabel = Named(new QLabel(QString::fromUtf8(kTexts.testTextLabel)), "testTextLabel");
  testTextEdit = Named(new QPlainTextEdit, "testTextEdit");
  testTextEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  testTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  testTextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  testTextEdit->setPlainText(InitialTestText());
  testTextEdit->setFixedHeight(QFontMetrics(testTextEdit->font()).lineSpacing() * 5 + 24);
  textLabel->setBuddy(testTextEdit);
  textColumn->addWidget(textLabel);
  textColumn->addWidget(testTextEdit);
  top->addLayout(textColumn, 1);

  auto* buttons = new QVBoxLayout;
  sendTextButton = Named(new QPushButton(QString::fromUtf8(kTexts.sendTextButton)), "sendTextButton");
  sendTimeButton = Named(new QPushButton(QString::fromUtf8(kTexts.sendTimeButton)), "sendTimeButton");
  setupHintButton = Named(new QPushButton(QString::fromUtf8(kTexts.setupHintButton)), "setupHintButton");
  sourceCodeButton = Named(new QPushButton(QString::fromUtf8(kTexts.sourceCodeButton)), "sourceCodeButton");
  sourceCodeButton->setEnabled(false);  // nothing enables it; it has no action
  buttons->addSpacing(QFontMetrics(font()).height());
  for (QPushButton* b : {sendTextButton, sendTimeButton, setupHintButton, sourceCodeButton}) {
    b->setMinimumWidth(b->sizeHint().width() + 12);  // room around the longest caption
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  top->addLayout(buttons);
  layout->addLayout(top);

  messageLog = Named(new QTextEdit, "messageLog");
  messageLog->setReadOnly(true);
  messageLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  messageLog->setFont(DesignFont({"Courier New", "Liberation Mono", "DejaVu Sans Mono"}, 10));
  messageLog->document()->setDefaultFont(messageLog->font());
  // At the window's smallest size the log still shows three entries; it grows with the window.
  messageLog->setMinimumHeight(3 * QFontMetrics(messageLog->font()).lineSpacing() + 2 * messageLog->frameWidth() +
                               2 * static_cast<int>(messageLog->document()->documentMargin()));
  layout->addWidget(messageLog, 1);

  auto* clear = Named(new LinkLabel(QString::fromUtf8(kTexts.clearLogLabel)), "clearLogLabel");
  clear->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  clear->setCursor(Qt::PointingHandCursor);
  clearLogLabel = clear;
  layout->addWidget(clearLogLabel, 0, Qt::AlignLeft);
  return group;
}

QWidget* MainWindow::CreateServiceTab() {
  auto* tab = new QWidget;
  auto* layout = new QVBoxLayout(tab);
  loadFirmwareButton = Named(new QPushButton(QString::fromUtf8(kTexts.loadFirmwareButton)), "loadFirmwareButton");
  layout->addWidget(loadFirmwareButton, 0, Qt::AlignLeft);
  layout->addStretch(1);
  return tab;
}

QWidget* MainWindow::CreateBottomBar() {
  auto* bar = Named(new QWidget, "bottomBar");
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  passwordButton = Named(new QPushButton(QString::fromUtf8(kTexts.passwordButton)), "passwordButton");
  closeButton = Named(new QPushButton(QString::fromUtf8(kTexts.closeButton)), "closeButton");
  saveButton = Named(new QPushButton(QString::fromUtf8(kTexts.saveButton)), "saveButton");
  layout->addWidget(passwordButton);
  layout->addStretch(1);
  layout->addWidget(closeButton);
  layout->addWidget(saveButton);
  return bar;
}

void MainWindow::CreateStatusBar() {
  for (int i = 0; i < 3; ++i) {
    statusPanels[i] = Named(new QLabel, i == 0 ? "statusPanel0" : i == 1 ? "statusPanel1" : "statusPanel2");
    statusPanels[i]->setFixedWidth(kStatusPanelWidths[i]);
    statusPanels[i]->setFrameShape(QFrame::StyledPanel);
    statusBar()->addWidget(statusPanels[i]);
  }
  statusPanels[0]->setText(QString::fromStdString(model_.VersionText()));
}

}  // namespace admin
