// The converter search window on Qt: its layout and texts (not shown), and, inside a
// namespace pair made for the test, that its controls, its socket and its timer drive the
// model: the search at showing, rows and fields, the configuration with its one re-search
// 3000 ms later, clearing, and the host field's button in the main window. The protocol's
// rules are the model's tests.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "admin/core/discovery/datagrams.h"
#include "admin/qt/converter_search_window.h"
#include "admin/qt/main_window.h"
#include "tests/admin/qt/main_window_fixture.h"
#include "tests/discovery/converter_sim_process.h"
#include "tests/discovery/device_report.h"
#include "tests/discovery/namespace_pair.h"

using namespace gui_testing;
using discovery_testing::ConverterSimProcess;
using discovery_testing::Report;
using Clock = std::chrono::steady_clock;

namespace {

// Processes events until `done` or the time is up.
bool Until(const std::function<bool()>& done, int timeoutMs = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) QTest::qWait(10);
  return done();
}

void ProcessFor(int ms) { Until([] { return false; }, ms); }

int Ms(Clock::duration d) { return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

admin::ToolConfig SampleConfig() { return admin::ToolConfig::Load(testing_support::BinDir() + "/DisplayAdmin.conf"); }

// The search window's widgets, found by their object names.
struct Widgets {
  explicit Widgets(const QWidget& w)
      : search(Find<QPushButton>(&w, "searchButton")),
        found(Find<QLabel>(&w, "foundLabel")),
        list(Find<QTableWidget>(&w, "deviceList")),
        clear(Find<QPushButton>(&w, "clearResultsButton")),
        searchHint(Find<QLabel>(&w, "searchHintLabel")),
        parameters(Find<QLabel>(&w, "parametersLabel")),
        addressLabel(Find<QLabel>(&w, "addressLabel")),
        address(Find<QLineEdit>(&w, "addressEdit")),
        maskLabel(Find<QLabel>(&w, "maskLabel")),
        mask(Find<QLineEdit>(&w, "maskEdit")),
        speedLabel(Find<QLabel>(&w, "speedLabel")),
        speed(Find<QComboBox>(&w, "speedCombo")),
        framingLabel(Find<QLabel>(&w, "framingLabel")),
        parity(Find<QComboBox>(&w, "parityCombo")),
        dataBits(Find<QComboBox>(&w, "dataBitsCombo")),
        stopBits(Find<QComboBox>(&w, "stopBitsCombo")),
        apply(Find<QPushButton>(&w, "applyButton")),
        separator(Find<QFrame>(&w, "separator")),
        ownLabel(Find<QLabel>(&w, "ownAddressesLabel")),
        memo(Find<QPlainTextEdit>(&w, "ownAddressesMemo")),
        addressHint(Find<QLabel>(&w, "addressHintLabel")),
        panel(Find<QWidget>(&w, "bottomPanel")),
        ok(Find<QPushButton>(&w, "okButton")),
        cancel(Find<QPushButton>(&w, "cancelButton")),
        timer(Find<QTimer>(&w, "researchTimer")) {}
  QPushButton* search;
  QLabel* found;
  QTableWidget* list;
  QPushButton* clear;
  QLabel* searchHint;
  QLabel* parameters;
  QLabel* addressLabel;
  QLineEdit* address;
  QLabel* maskLabel;
  QLineEdit* mask;
  QLabel* speedLabel;
  QComboBox* speed;
  QLabel* framingLabel;
  QComboBox* parity;
  QComboBox* dataBits;
  QComboBox* stopBits;
  QPushButton* apply;
  QFrame* separator;
  QLabel* ownLabel;
  QPlainTextEdit* memo;
  QLabel* addressHint;
  QWidget* panel;
  QPushButton* ok;
  QPushButton* cancel;
  QTimer* timer;
};
Widgets Of(const QWidget& window) { return Widgets(window); }

// Everything that reaches UDP port 1500 on the converter side, with the time it came.
// Its socket can also speak there as a converter of the test's own making.
class ConverterSideWatcher {
 public:
  struct Datagram {
    Clock::time_point at;
    std::string bytes;
  };

  ConverterSideWatcher() {
    std::promise<void> ready;
    thread_ = std::thread([this, &ready] {
      discovery_testing::OnConverterSide side;
      fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      const int on = 1;
      setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(admin::discovery::kDiscoveryPort);
      bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
      ready.set_value();
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 20) != 1) continue;
        char buffer[2048];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0) continue;
        const std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back({Clock::now(), std::string(buffer, static_cast<size_t>(n))});
      }
    });
    ready.get_future().wait();
  }
  ~ConverterSideWatcher() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }

  // Broadcast from the converter side.
  void Send(const std::string& bytes) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    to.sin_port = htons(admin::discovery::kDiscoveryPort);
    EXPECT_EQ(sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(bytes.size()));
  }

  // The times at which datagrams with exactly these bytes came.
  std::vector<Clock::time_point> TimesOf(std::string_view bytes) const {
    std::vector<Clock::time_point> times;
    for (const Datagram& d : Received()) {
      if (d.bytes == bytes) times.push_back(d.at);
    }
    return times;
  }
  size_t Count(std::string_view bytes) const { return TimesOf(bytes).size(); }
  // Configuration datagrams: 40 bytes that are not a probe.
  std::vector<Datagram> Configurations() const {
    std::vector<Datagram> found;
    for (const Datagram& d : Received()) {
      if (d.bytes.size() == 40 && d.bytes != admin::discovery::kFirstProbe && d.bytes != admin::discovery::kSecondProbe)
        found.push_back(d);
    }
    return found;
  }

 private:
  std::vector<Datagram> Received() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

  std::thread thread_;
  std::atomic<bool> stop_{false};
  int fd_ = -1;
  mutable std::mutex mutex_;
  std::vector<Datagram> received_;
};

QStringList RowTexts(const QTableWidget* list, int row) {
  QStringList texts;
  for (int column = 0; column < list->columnCount(); ++column) texts << list->item(row, column)->text();
  return texts;
}

int RowOf(const QTableWidget* list, const QString& mac) {
  for (int row = 0; row < list->rowCount(); ++row) {
    if (list->item(row, 0)->text() == mac) return row;
  }
  return -1;
}

void ClickRow(QTableWidget* list, int row) {
  const QRect cell = list->visualRect(list->model()->index(row, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

struct SerialBoxes {
  QString speed, parity, dataBits, stopBits;
  bool operator==(const SerialBoxes&) const = default;
};

SerialBoxes BoxesOf(const admin::ConverterSearchWindow& w) {
  return {Of(w).speed->currentText(), Of(w).parity->currentText(), Of(w).dataBits->currentText(),
          Of(w).stopBits->currentText()};
}

std::ostream& operator<<(std::ostream& out, const SerialBoxes& b) {
  return out << b.speed.toStdString() << " " << b.parity.toStdString() << " " << b.dataBits.toStdString() << " "
             << b.stopBits.toStdString();
}

// converter-sims on the converter side, stopped when this goes.
class Converters {
 public:
  explicit Converters(std::initializer_list<std::vector<std::string>> options) {
    for (const auto& o : options) sims_.push_back(std::make_unique<ConverterSimProcess>(o));
  }
  bool Ready() const {
    return std::all_of(sims_.begin(), sims_.end(), [](const auto& sim) { return sim->Ready(); });
  }
  void Stop() {
    for (auto& sim : sims_) sim->Stop();
  }

 private:
  std::vector<std::unique_ptr<ConverterSimProcess>> sims_;
};

// Two converters: one in the tool's subnet (10.250.0.0/24), one outside it.
const std::vector<std::string> kSimA = {"--mac", "02:00:00:00:00:0A", "--ip",       "10.250.0.20",
                                        "--mask", "255.255.255.0",    "--framing", "8N1"};
const std::vector<std::string> kSimB = {"--mac",  "02:00:00:00:00:0B", "--ip",   "192.168.77.5", "--mask",
                                        "255.255.0.0", "--baud",      "115200", "--framing",     "7E2"};
const QString kMacA = "02 00 00 00 00 0A ";
const QString kMacB = "02 00 00 00 00 0B ";

// Every label shows all of its text, and no control lies over another one.
void ExpectNothingCut(const QWidget& window) {
  const auto children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* w : children) {
    const std::string name = w->objectName().toStdString();
    EXPECT_TRUE(window.rect().contains(w->geometry())) << name;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->wordWrap()) {
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
      } else {
        EXPECT_GE(label->width(), label->sizeHint().width()) << name;
      }
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      EXPECT_GE(button->width(), button->sizeHint().width()) << name;
    }
    for (QWidget* other : children) {
      if (other != w && other->objectName() < w->objectName()) {
        EXPECT_FALSE(w->geometry().intersects(other->geometry())) << name << " / " << other->objectName().toStdString();
      }
    }
  }
}

TEST(DiscoveryWindowLayout, ControlsTextsAndInitialValues) {
  App();
  // Never shown here: showing would open the endpoint and search.
  admin::ConverterSearchWindow w(nullptr, SampleConfig());
  EXPECT_EQ(w.windowTitle(), Q("Поиск в локальной сети (только типы: ZET-TCP-200/300, ZET-TCP-D, ZET-TCP-T)"));
  EXPECT_EQ(w.width(), 697);
  EXPECT_GE(w.height(), 482);
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_EQ(w.font().pixelSize(), 11);
  EXPECT_EQ(w.font().families().value(0), "Tahoma");

  const struct {
    QWidget* widget;
    QRect designed;
  } placed[] = {
      {Of(w).list, {24, 59, 393, 142}},   {Of(w).address, {534, 88, 139, 21}},        {Of(w).mask, {534, 115, 139, 21}},
      {Of(w).speed, {537, 142, 139, 21}}, {Of(w).parity, {534, 169, 59, 21}},
      {Of(w).dataBits, {599, 169, 34, 21}}, {Of(w).stopBits, {639, 169, 34, 21}}, {Of(w).ok, {272, 8, 75, 25}},
      {Of(w).cancel, {353, 8, 75, 25}},
  };
  for (const auto& p : placed) EXPECT_EQ(p.widget->geometry(), p.designed) << p.widget->objectName().toStdString();
  EXPECT_EQ(Of(w).search->pos(), QPoint(8, 8));
  EXPECT_GE(Of(w).search->width(), 393);
  EXPECT_EQ(Of(w).apply->pos(), QPoint(534, 196));
  EXPECT_EQ(Of(w).panel->geometry(), QRect(0, w.height() - 41, 697, 41));
  ExpectNothingCut(w);

  const std::pair<QAbstractButton*, const char*> buttons[] = {
      {Of(w).search, "Поиск   (только типы: ZET-TCP-200/300, ZET-TCP-D, ZET-TCP-T)"},
      {Of(w).clear, "Очистить результаты поиска"},
      {Of(w).apply, "Установить"},
      {Of(w).ok, "OK"},
      {Of(w).cancel, "Отмена"},
  };
  for (auto [button, text] : buttons) EXPECT_EQ(button->text(), Q(text));
  const std::pair<QLabel*, const char*> labels[] = {
      {Of(w).found, "Найденные устройства:"}, {Of(w).parameters, "Параметры выбраного устройства:"},
      {Of(w).addressLabel, "IP адрес"},              {Of(w).maskLabel, "Маска подсети"},
      {Of(w).speedLabel, "Скорость COM-порта"},    {Of(w).framingLabel, "Parity/data/stop"},
      {Of(w).ownLabel, "IP адреса вашего компьютера:"},
      {Of(w).searchHint,
       "Если устройство подключено в локальную сеть и поиск не дает результатов, то попробуйте:\n"
       "1. Отключите фаервол (брандмауэр) и повторите поиск.\n"
       "2. Подключите устройство в тот коммутатор (свич, роутер, хаб) к которому подключен компьютер.\n"
       "    А еще лучше напрямую в компьютер. (Желательно, чтоб активная была только одна сетевая карта).\n"
       "    Повторите поиск."},
      {Of(w).addressHint,
       "Установите IP адрес устройства с подсети вашего компьютера.\n\n"
       "В большинстве случаев маска подсети = 255.255.255.0\n"
       "и только последнее число IP устройства должно отличаться\n"
       "от IP компьютера.\n"
       "Например, IP компьютера  = 192.168.0.101\n"
       "IP устройства  установите = 192.168.0.69  (например)"},
  };
  for (auto [label, text] : labels) EXPECT_EQ(label->text(), Q(text)) << text;

  QStringList headers;
  for (int c = 0; c < Of(w).list->columnCount(); ++c) {
    headers << Of(w).list->horizontalHeaderItem(c)->text();
    EXPECT_GE(Of(w).list->columnWidth(c), 120);
  }
  EXPECT_EQ(headers, (QStringList{Q("MAC адрес"), Q("IP адрес"), Q("Маска подсети")}));
  EXPECT_TRUE(Of(w).list->showGrid());
  EXPECT_EQ(Of(w).list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(Of(w).list->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(Of(w).list->palette().color(QPalette::Inactive, QPalette::Highlight),
            Of(w).list->palette().color(QPalette::Active, QPalette::Highlight));

  auto items = [](const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
    return list;
  };
  EXPECT_EQ(items(Of(w).speed), (QStringList{"1200", "2400", "4800", "9600", "19200", "115200"}));
  EXPECT_EQ(items(Of(w).parity), (QStringList{"NONE", "ODD", "EVEN", "MARK", "SPACE"}));
  EXPECT_EQ(items(Of(w).dataBits), (QStringList{"5", "6", "7", "8"}));
  EXPECT_EQ(items(Of(w).stopBits), (QStringList{"1", "2"}));
  EXPECT_TRUE(Of(w).speed->isEditable());
  for (QComboBox* box : {Of(w).parity, Of(w).dataBits, Of(w).stopBits}) EXPECT_FALSE(box->isEditable());
  EXPECT_EQ(BoxesOf(w), (SerialBoxes{"4800", "NONE", "8", "1"}));
  // At most seven characters can be typed.
  Of(w).speed->lineEdit()->clear();
  QTest::keyClicks(Of(w).speed->lineEdit(), "123456789");
  EXPECT_EQ(Of(w).speed->currentText(), "1234567");

  EXPECT_TRUE(Of(w).memo->isReadOnly());
  EXPECT_EQ(Of(w).memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(Of(w).memo->palette().color(QPalette::Base), w.palette().color(QPalette::Window));
  EXPECT_EQ(Of(w).separator->frameShape(), QFrame::HLine);
  EXPECT_FALSE(Of(w).timer->isActive());
  EXPECT_EQ(Of(w).address->text(), "");
  EXPECT_EQ(Of(w).mask->text(), "");
}

// The rest runs inside a namespace pair of its own, the only place the window may search.
class DiscoveryWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RUN_INSIDE_NAMESPACE_PAIR();
    inside_ = true;
  }

  // Shown, with the search that showing starts finished (both probes have left) and `rows`
  // converters listed.
  std::unique_ptr<admin::ConverterSearchWindow> ShownSearchWindow(const ConverterSideWatcher& watcher, int rows,
                                                     admin::ToolConfig config = SampleConfig()) {
    const size_t before = watcher.Count(admin::discovery::kSecondProbe);
    auto w = std::make_unique<admin::ConverterSearchWindow>(nullptr, std::move(config));
    w->show();
    EXPECT_TRUE(Until([&] { return watcher.Count(admin::discovery::kSecondProbe) > before; }));
    EXPECT_TRUE(Until([&] { return Of(*w).list->rowCount() == rows; })) << Of(*w).list->rowCount();
    return w;
  }

  bool inside_ = false;
};

TEST_F(DiscoveryWindowTest, ShowingListsTheComputersIPv4AddressesAndSearchesWithoutAClick) {
  if (!inside_) return;
  // An IPv6 address beside the IPv4 one, so that leaving it out is seen.
  const bool withIPv6 = std::system("ip -6 address add fd00:250::1/64 dev veth-tool nodad 2>/dev/null") == 0;
  Converters converters{kSimA, kSimB};
  ASSERT_TRUE(converters.Ready());
  ConverterSideWatcher watcher;
  auto w = ShownSearchWindow(watcher, 2);
  EXPECT_EQ(watcher.Count(admin::discovery::kFirstProbe), 1u);
  EXPECT_EQ(watcher.Count(admin::discovery::kSecondProbe), 1u);
  EXPECT_TRUE(watcher.Configurations().empty());

  // The tool side's own address; loopback and IPv6 addresses are left out.
  EXPECT_EQ(Of(*w).memo->toPlainText(), "10.250.0.1");
  if (withIPv6) {
    EXPECT_EQ(std::system("ip -6 -o address show dev veth-tool | grep -q fd00:250::1"), 0);
  } else {
    std::cout << "IPv6 is not available here: only the loopback address was left out\n";
  }

  // Rows in the order of the first answers, which the two converters race for.
  const QStringList rowA = {kMacA, "10.250.0.20", "255.255.255.0"};
  const QStringList rowB = {kMacB, "192.168.77.5", "255.255.0.0"};
  const std::set<QStringList> rows = {RowTexts(Of(*w).list, 0), RowTexts(Of(*w).list, 1)};
  EXPECT_EQ(rows, (std::set<QStringList>{rowA, rowB}));

  // Shown again while it is shown: no new search.
  w->show();
  ProcessFor(500);
  EXPECT_EQ(watcher.Count(admin::discovery::kFirstProbe), 1u);

  // Hidden and shown: the list and both fields start empty, and the search runs again.
  converters.Stop();
  Of(*w).address->setText("10.1.1.1");
  Of(*w).mask->setText("255.0.0.0");
  w->hide();
  w->show();
  ASSERT_TRUE(Until([&] { return watcher.Count(admin::discovery::kSecondProbe) == 2; }));
  EXPECT_EQ(Of(*w).list->rowCount(), 0);
  EXPECT_TRUE(w->Model().Found().Rows().empty());
  EXPECT_EQ(Of(*w).address->text(), "");
  EXPECT_EQ(Of(*w).mask->text(), "");
}

TEST_F(DiscoveryWindowTest, ChoosingARowFillsTheFieldsAndReportsOnlyTheList) {
  if (!inside_) return;
  ConverterSideWatcher watcher;
  auto w = ShownSearchWindow(watcher, 0);
  const struct {
    admin::discovery::Octets address, mask;
    uint32_t speed;
    uint8_t lineControl;
    SerialBoxes boxes;
  } converters[] = {
      {{10, 250, 0, 31}, {255, 255, 255, 0}, 19200, 0x0B, {"19200", "ODD", "8", "1"}},
      {{10, 0, 0, 7}, {255, 0, 0, 0}, 4800, 0x1E, {"4800", "EVEN", "7", "2"}},
      // The largest speed a report can carry is longer than can be typed, and shows whole.
      {{10, 250, 0, 99}, {255, 255, 255, 128}, 0xFFFFFF, 0x3B, {"16777215", "SPACE", "8", "1"}},
  };
  const int count = static_cast<int>(std::size(converters));
  for (int i = 0; i < count; ++i) {
    const auto& c = converters[i];
    watcher.Send(Report(static_cast<uint8_t>(i + 1), c.address, c.mask, c.speed, c.lineControl));
  }
  ASSERT_TRUE(Until([&] { return Of(*w).list->rowCount() == count; }));
  // Reports alone fill no field while no row is chosen.
  EXPECT_EQ(Of(*w).address->text(), "");
  EXPECT_EQ(Of(*w).mask->text(), "");
  EXPECT_EQ(BoxesOf(*w), (SerialBoxes{"4800", "NONE", "8", "1"}));

  auto expectFields = [&](int row, const char* how) {
    const auto& c = converters[row];
    EXPECT_EQ(Of(*w).address->text(), QString::fromStdString(admin::discovery::DottedText(c.address))) << how << row;
    EXPECT_EQ(Of(*w).mask->text(), QString::fromStdString(admin::discovery::DottedText(c.mask))) << how << row;
    EXPECT_EQ(BoxesOf(*w), c.boxes) << how << row;
  };
  for (int row = 0; row < count; ++row) {
    EXPECT_EQ(RowTexts(Of(*w).list, row)[0], QString("02 00 00 00 00 0%1 ").arg(row + 1));
    ClickRow(Of(*w).list, row);
    expectFields(row, "clicked row ");
  }
  // Moving the choice with the keyboard changes the rows' state too.
  Of(*w).list->setFocus();
  QTest::keyClick(Of(*w).list, Qt::Key_Up);
  EXPECT_EQ(Of(*w).list->selectionModel()->selectedRows().value(0).row(), count - 2);
  expectFields(count - 2, "keyboard row ");

  // A new report rewrites its row only, chosen or not; the choice and the fields stay as
  // the user left them until a row is chosen again.
  Of(*w).address->setText("10.250.0.50");
  const struct {
    int row;
    admin::discovery::Octets address;
  } reports[] = {{0, {10, 250, 0, 32}}, {count - 2, {10, 0, 0, 8}}};
  for (const auto& r : reports) {
    watcher.Send(Report(static_cast<uint8_t>(r.row + 1), r.address, {255, 255, 255, 0}, 1200, 0x3A));
    const QString address = QString::fromStdString(admin::discovery::DottedText(r.address));
    ASSERT_TRUE(Until([&] { return Of(*w).list->item(r.row, 1)->text() == address; })) << r.row;
    EXPECT_EQ(Of(*w).list->rowCount(), count);
    EXPECT_EQ(Of(*w).list->selectionModel()->selectedRows().value(0).row(), count - 2);
    EXPECT_EQ(Of(*w).address->text(), "10.250.0.50") << r.row;
    EXPECT_EQ(BoxesOf(*w), converters[count - 2].boxes) << r.row;
  }
  ClickRow(Of(*w).list, count - 2);
  EXPECT_EQ(Of(*w).address->text(), "10.0.0.8");
  EXPECT_EQ(Of(*w).mask->text(), "255.255.255.0");
  EXPECT_EQ(BoxesOf(*w), (SerialBoxes{"1200", "SPACE", "7", "1"}));
}

TEST_F(DiscoveryWindowTest, ASettingIsSentOnceAndFollowedByExactlyOneSearch3000MsLater) {
  if (!inside_) return;
  Converters converters{kSimA, kSimB};
  ASSERT_TRUE(converters.Ready());
  ConverterSideWatcher watcher;
  auto w = ShownSearchWindow(watcher, 2);
  const int rowA = RowOf(Of(*w).list, kMacA);
  ASSERT_GE(rowA, 0);
  ClickRow(Of(*w).list, rowA);
  Of(*w).address->setText("10.250.0.070");
  Of(*w).mask->setText("255.255.0.0");
  Of(*w).speed->setEditText("19200");
  Of(*w).parity->setCurrentIndex(1);  // ODD

  const Clock::time_point setAt = Clock::now();
  QTest::mouseClick(Of(*w).apply, Qt::LeftButton);
  EXPECT_EQ(Of(*w).address->text(), "10.250.0.70");
  EXPECT_TRUE(Of(*w).timer->isActive());
  // Another converter reports meanwhile, and so may the chosen one with its old values: the
  // fields stay as the user set them.
  watcher.Send(Report(0x0C, {10, 250, 0, 40}, {255, 255, 255, 0}, 9600, 0x33));
  watcher.Send(Report(0x0A, {10, 250, 0, 20}, {255, 255, 255, 0}, 9600, 0x33));
  ASSERT_TRUE(Until([&] { return Of(*w).list->rowCount() == 3; }));
  // A second setting while the search is pending does not put it off.
  ProcessFor(1000);
  QTest::mouseClick(Of(*w).apply, Qt::LeftButton);
  Until([&] { return Clock::now() - setAt > std::chrono::milliseconds(5500); }, 6000);

  const auto configurations = watcher.Configurations();
  ASSERT_EQ(configurations.size(), 2u);
  EXPECT_LT(Ms(configurations[0].at - setAt), 500);
  const std::string& datagram = configurations[0].bytes;
  EXPECT_EQ(datagram.substr(0, 6), std::string("\x02\x00\x00\x00\x00\x0A", 6));
  EXPECT_EQ(datagram.substr(18, 4), std::string("\x46\x00\xFA\x0A", 4));  // 10.250.0.70
  EXPECT_EQ(datagram.substr(36, 4), std::string("\x00\x00\xFF\xFF", 4));  // 255.255.0.0
  EXPECT_EQ(datagram[32], '\x0B');
  EXPECT_EQ(configurations[1].bytes, datagram) << "the second setting sends the chosen converter's fields again";

  std::vector<int> searchesAfter;
  for (auto at : watcher.TimesOf(admin::discovery::kFirstProbe))
    if (at > setAt) searchesAfter.push_back(Ms(at - setAt));
  ASSERT_EQ(searchesAfter.size(), 1u);
  EXPECT_GE(searchesAfter[0], 2850);
  EXPECT_LE(searchesAfter[0], 3700);
  EXPECT_EQ(watcher.Count(admin::discovery::kSecondProbe), 2u);
  EXPECT_FALSE(Of(*w).timer->isActive());

  // The converter answered the new search with its new values; the other one is as it was.
  EXPECT_EQ(RowTexts(Of(*w).list, rowA), (QStringList{kMacA, "10.250.0.70", "255.255.0.0"}));
  EXPECT_EQ(w->Model().Found().Rows()[static_cast<size_t>(rowA)].serialSettings, 19200u << 8 | 0x0B);
  EXPECT_EQ(RowTexts(Of(*w).list, 1 - rowA), (QStringList{kMacB, "192.168.77.5", "255.255.0.0"}));
}

// A refused address: the error box, the focus in the address field, and the field reads
// what the model wrote back. The other refusals are the model's tests.
TEST_F(DiscoveryWindowTest, ARefusedAddressIsShownAndNothingIsSent) {
  if (!inside_) return;
  Converters converters{kSimA};
  ASSERT_TRUE(converters.Ready());
  ConverterSideWatcher watcher;
  auto w = ShownSearchWindow(watcher, 1);
  ClickRow(Of(*w).list, 0);
  Of(*w).address->setText("10.250.0.255");
  Of(*w).apply->setFocus();
  dialogs_.Button(QMessageBox::Ok);
  QTest::mouseClick(Of(*w).apply, Qt::LeftButton);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, Q("Ошибка в IP адресе."));
  EXPECT_EQ(dialogs_.shown[0].icon, QMessageBox::Critical);
  EXPECT_EQ(dialogs_.shown[0].buttons, QMessageBox::Ok);
  EXPECT_EQ(w->focusWidget(), Of(*w).address);
  EXPECT_EQ(Of(*w).address->text(), "10.250.0.0");
  EXPECT_FALSE(Of(*w).timer->isActive());
  ProcessFor(200);
  EXPECT_TRUE(watcher.Configurations().empty());
}

TEST_F(DiscoveryWindowTest, ClearingEmptiesTheListAndFieldsButKeepsTheSerialBoxes) {
  if (!inside_) return;
  Converters converters{kSimA};
  ASSERT_TRUE(converters.Ready());
  ConverterSideWatcher watcher;
  auto w = ShownSearchWindow(watcher, 1);
  ClickRow(Of(*w).list, 0);
  Of(*w).speed->setEditText("2400");
  Of(*w).parity->setCurrentIndex(2);
  Of(*w).dataBits->setCurrentIndex(2);
  Of(*w).stopBits->setCurrentIndex(1);
  QTest::mouseClick(Of(*w).clear, Qt::LeftButton);
  EXPECT_EQ(Of(*w).list->rowCount(), 0);
  EXPECT_TRUE(w->Model().Found().Rows().empty());
  EXPECT_EQ(Of(*w).address->text(), "");
  EXPECT_EQ(Of(*w).mask->text(), "");
  EXPECT_EQ(BoxesOf(*w), (SerialBoxes{"2400", "EVEN", "7", "2"}));

  // Searching again twice: the converter's row comes back once, refreshed, not doubled.
  for (int i = 0; i < 2; ++i) QTest::mouseClick(Of(*w).search, Qt::LeftButton);
  ProcessFor(300);
  EXPECT_EQ(Of(*w).list->rowCount(), 1);
  EXPECT_EQ(watcher.Count(admin::discovery::kFirstProbe), 3u);
}

// The main window's host field button, with the window run modally for real.
class HostFieldSearchTest : public DiscoveryWindowTest {
 protected:
  std::unique_ptr<admin::MainWindow> MainWindow() {
    WriteSettings("[VORLANCD0]\r\nfNum=1\r\nfIsComPort=0\r\nfHost=127.0.0.1\r\nfTCPPort=20109\r\n");
    admin::MainWindowOptions setup;
    setup.settingsPath = SettingsPath();
    setup.driver = Driver();
    setup.toolConfigPath = testing_support::BinDir() + "/DisplayAdmin.conf";
    auto w = std::make_unique<admin::MainWindow>(setup);
    w->show();
    QApplication::processEvents();
    return w;
  }

  // Answers the search window by running it modally; `act` runs once it lists `rows` rows.
  void RunSearchWindow(int rows, std::function<void(admin::ConverterSearchWindow&)> act) {
    dialogs_.Then([this, rows, act](QDialog& d) {
      auto* search = dynamic_cast<admin::ConverterSearchWindow*>(&d);
      EXPECT_NE(search, nullptr);
      if (!search) return int(QDialog::Rejected);
      searchWindow_ = search;
      QTimer poll;
      poll.setInterval(20);
      QObject::connect(&poll, &QTimer::timeout, [&poll, search, rows, act] {
        if (search->isVisible() && Of(*search).list->rowCount() == rows && !Of(*search).timer->isActive()) {
          poll.stop();
          act(*search);
        }
      });
      poll.start();
      QTimer::singleShot(8000, search, [search] {
        ADD_FAILURE() << "the search window did not close";
        search->reject();
      });
      return search->exec();
    });
  }

  QPointer<QDialog> searchWindow_;
};

TEST_F(HostFieldSearchTest, OkHandsTheAddressFieldToTheHostFieldAndEveryOtherWayNothing) {
  if (!inside_) return;
  Converters converters{kSimA};
  ASSERT_TRUE(converters.Ready());
  const struct {
    const char* name;
    std::function<void(admin::ConverterSearchWindow&)> act;
    const char* host;
    bool unsaved;
  } cases[] = {
      {"OK after choosing a row",
       [](admin::ConverterSearchWindow& s) {
         ClickRow(Of(s).list, 0);
         QTest::mouseClick(Of(s).ok, Qt::LeftButton);
       },
       "10.250.0.20", true},
      {"OK with an address that was never sent",
       [](admin::ConverterSearchWindow& s) {
         Of(s).address->setText("any text");
         QTest::mouseClick(Of(s).ok, Qt::LeftButton);
       },
       "any text", true},
      {"OK with the address field empty",
       [](admin::ConverterSearchWindow& s) {
         QTest::mouseClick(Of(s).clear, Qt::LeftButton);
         QTest::mouseClick(Of(s).ok, Qt::LeftButton);
       },
       "", true},
      {"Отмена",
       [](admin::ConverterSearchWindow& s) {
         ClickRow(Of(s).list, 0);
         QTest::mouseClick(Of(s).cancel, Qt::LeftButton);
       },
       "127.0.0.1", false},
      {"Esc",
       [](admin::ConverterSearchWindow& s) {
         ClickRow(Of(s).list, 0);
         QTest::keyClick(Of(s).list, Qt::Key_Escape);
       },
       "127.0.0.1", false},
  };
  for (const auto& c : cases) {
    auto w = MainWindow();
    ASSERT_EQ(w->Model().SelectedRow(), 0);
    ASSERT_FALSE(w->Model().Unsaved());
    RunSearchWindow(1, c.act);
    Find<QAction>(w.get(), "hostSearchAction")->trigger();
    EXPECT_EQ(dialogs_.Pending(), 0u) << c.name;
    EXPECT_TRUE(searchWindow_.isNull()) << c.name << ": the window is destroyed after closing";
    EXPECT_EQ(Find<QLineEdit>(w.get(), "hostEdit")->text(), Q(c.host)) << c.name;
    EXPECT_EQ(w->Model().Unsaved(), c.unsaved) << c.name;
    EXPECT_EQ(w->Model().Displays().Record(0).fHost, std::string(c.host)) << c.name;
    EXPECT_EQ(Find<QComboBox>(w.get(), "tcpPortCombo")->currentText(), "20109") << c.name;
  }
}

TEST_F(HostFieldSearchTest, APortHeldByAnotherProgramIsReportedAndNothingIsSent) {
  if (!inside_) return;
  ConverterSideWatcher watcher;
  const int holder = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(admin::discovery::kDiscoveryPort);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  auto w = MainWindow();
  RunSearchWindow(-1, [](admin::ConverterSearchWindow&) {});  // never acts: the window must close by itself
  dialogs_.Button(QMessageBox::Ok);
  Find<QAction>(w.get(), "hostSearchAction")->trigger();
  close(holder);
  EXPECT_EQ(dialogs_.Pending(), 0u);
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(dialogs_.shown[1].icon, QMessageBox::Critical);
  EXPECT_TRUE(dialogs_.shown[1].text.contains("1500")) << dialogs_.shown[1].text.toStdString();
  EXPECT_TRUE(searchWindow_.isNull());
  EXPECT_EQ(Find<QLineEdit>(w.get(), "hostEdit")->text(), "127.0.0.1");
  EXPECT_FALSE(w->Model().Unsaved());
  ProcessFor(200);
  EXPECT_EQ(watcher.Count(admin::discovery::kFirstProbe), 0u);
  EXPECT_EQ(watcher.Count(admin::discovery::kSecondProbe), 0u);
}

}  // namespace
