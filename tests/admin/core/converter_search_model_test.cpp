// The converter search window model over an endpoint that records what would be sent and
// hands over what the test lets "arrive": nothing leaves the machine. The same model
// against converter-sims inside a namespace pair is tested at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <thread>

#include "admin/core/converter_search_model.h"
#include "admin/core/discovery/datagrams.h"
#include "tests/admin/core/main_window_model_fixture.h"
#include "tests/discovery/converter_sim_process.h"
#include "tests/discovery/device_report.h"
#include "tests/discovery/hex_bytes.h"
#include "tests/discovery/namespace_pair.h"
#include "tests/support/temp_dir.h"

using discovery_testing::Report;
using model_testing::ScriptedBoxes;
using model_testing::ShownBox;
using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;
namespace discovery = admin::discovery;

namespace {

class RecordingEndpoint : public discovery::DiscoveryEndpoint {
 public:
  struct Sent {
    Clock::time_point at;
    std::string bytes;
  };

  bool Open(std::string& error) override {
    ++opened;
    if (!openError.empty()) {
      error = openError;
      return false;
    }
    open = true;
    return true;
  }
  void Close() override { open = false; }
  bool IsOpen() const override { return open; }
  bool Broadcast(std::string_view bytes, std::string& error) override {
    if (!open) {
      ADD_FAILURE() << "sent on a closed endpoint";
      return false;
    }
    if (!sendError.empty()) {
      error = sendError;
      return false;
    }
    sent.push_back({Clock::now(), std::string(bytes)});
    return true;
  }
  std::optional<std::string> Receive() override {
    if (arriving.empty()) return std::nullopt;
    std::string next = arriving.front();
    arriving.pop_front();
    return next;
  }

  Strings SentBytes() const {
    Strings bytes;
    for (const Sent& s : sent) bytes.push_back(s.bytes);
    return bytes;
  }

  bool open = false;
  int opened = 0;
  std::string openError, sendError;
  std::vector<Sent> sent;
  std::deque<std::string> arriving;
};

class ManualTimer : public admin::OneShotTimer {
 public:
  void Start(int milliseconds) override {
    ++starts;
    interval = milliseconds;
    active = true;
  }
  void Stop() override { active = false; }
  bool IsActive() const override { return active; }
  int starts = 0, interval = 0;
  bool active = false;
};

class RecordingSearchWindow : public admin::ConverterSearchView {
 public:
  admin::ConverterSearchModel* model = nullptr;
  void ShowOwnAddresses() override { ++ownAddressesShown; }
  void ShowRows() override { ++rowsShown; }
  void ShowFields() override { ++fieldsShown; }
  void FocusAddress() override { ++addressFocused; }
  // As a window does when its socket has something to read.
  void ProcessPendingEvents() override {
    ++eventsProcessed;
    if (duringEvents) duringEvents();
    model->DatagramsArrived();
  }
  void CloseWithoutResult() override { ++closedWithoutResult; }
  int ownAddressesShown = 0, rowsShown = 0, fieldsShown = 0, addressFocused = 0, eventsProcessed = 0;
  int closedWithoutResult = 0;
  std::function<void()> duringEvents;
};

admin::ToolConfig SampleConfig() { return admin::ToolConfig::Load(testing_support::BinDir() + "/DisplayAdmin.conf"); }

class SearchModelTest : public ::testing::Test {
 protected:
  admin::ConverterSearchModel& Model(admin::ToolConfig config = SampleConfig()) {
    admin::ConverterSearchSetup setup{std::move(config)};
    setup.ownAddresses = [] {
      return std::vector<platform::OwnAddress>{
          {"127.0.0.1", true}, {"10.250.0.1", false}, {"fd00::1", false}, {"192.168.5.7", false}};
    };
    view_ = std::make_unique<RecordingSearchWindow>();
    model_ = std::make_unique<admin::ConverterSearchModel>(setup, *view_, boxes_, endpoint_, timer_);
    view_->model = model_.get();
    return *model_;
  }
  // Shown, with `reports` arriving during the search's pause.
  admin::ConverterSearchModel& ShownWith(const Strings& reports) {
    auto& m = Model();
    endpoint_.arriving.assign(reports.begin(), reports.end());
    m.Shown();
    return m;
  }
  Strings Configurations() const {
    Strings found;
    for (const auto& s : endpoint_.sent)
      if (s.bytes != discovery::kFirstProbe && s.bytes != discovery::kSecondProbe) found.push_back(s.bytes);
    return found;
  }

  RecordingEndpoint endpoint_;
  ManualTimer timer_;
  ScriptedBoxes boxes_;
  std::unique_ptr<RecordingSearchWindow> view_;
  std::unique_ptr<admin::ConverterSearchModel> model_;
};

const std::string kReportA = Report(0x0A, {10, 250, 0, 20}, {255, 255, 255, 0}, 9600, 0x33);
const std::string kReportB = Report(0x0B, {192, 168, 77, 5}, {255, 255, 0, 0}, 115200, 0x1E);

TEST_F(SearchModelTest, NothingTouchesTheNetworkUntilShown) {
  Model();
  EXPECT_EQ(endpoint_.opened, 0);
  EXPECT_TRUE(endpoint_.sent.empty());
  const auto& f = model_->Fields();
  EXPECT_EQ(f.baudRate, "4800");
  EXPECT_EQ(f.framing.parityIndex, 0);
  EXPECT_EQ(f.framing.dataBitsIndex, 3);
  EXPECT_EQ(f.framing.stopBitsIndex, 0);
  EXPECT_EQ(f.address, "");
}

TEST_F(SearchModelTest, ShowingListsOwnAddressesAndSearchesWithItsPause) {
  auto& m = ShownWith({kReportA, discovery::kFirstProbe.data(), kReportB});
  // IPv4 only, loopback left out.
  EXPECT_EQ(m.OwnAddresses(), (Strings{"10.250.0.1", "192.168.5.7"}));
  EXPECT_EQ(view_->ownAddressesShown, 1);
  ASSERT_EQ(endpoint_.SentBytes(), (Strings{std::string(discovery::kFirstProbe), std::string(discovery::kSecondProbe)}));
  const auto pause = endpoint_.sent[1].at - endpoint_.sent[0].at;
  EXPECT_GE(pause, std::chrono::milliseconds(290));
  EXPECT_LT(pause, std::chrono::milliseconds(2000));
  // Ten rounds of event processing, which merged the answers before the second probe.
  EXPECT_EQ(view_->eventsProcessed, 10);
  ASSERT_EQ(m.Found().Rows().size(), 2u);
  EXPECT_EQ(m.Found().Rows()[0].macText, "02 00 00 00 00 0A ");
  EXPECT_EQ(m.Found().Rows()[1].address, "192.168.77.5");
  // Reports fill no field.
  EXPECT_EQ(m.Fields().address, "");
  EXPECT_EQ(m.Fields().baudRate, "4800");

  // Shown again: the list and both fields start empty, and the search runs again.
  m.ChooseParity(2);
  m.SetChosenRow(0);
  m.RowChanged(0);
  ASSERT_EQ(m.Fields().address, "10.250.0.20");
  m.Hidden();
  m.Shown();
  EXPECT_TRUE(m.Found().Rows().empty());
  EXPECT_EQ(m.ChosenRow(), -1);
  EXPECT_EQ(m.Fields().address, "");
  EXPECT_EQ(m.Fields().mask, "");
  EXPECT_EQ(endpoint_.sent.size(), 4u);
}

TEST_F(SearchModelTest, ChoosingARowFillsTheFieldsAndLaterReportsOnlyTheList) {
  const struct {
    discovery::Octets address, mask;
    uint32_t speed;
    uint8_t lineControl;
    std::string speedText;
    int parity, dataBits, stopBits;
  } converters[] = {
      {{10, 250, 0, 31}, {255, 255, 255, 0}, 19200, 0x0B, "19200", 1, 3, 0},     // ODD 8 1
      {{192, 168, 0, 69}, {255, 255, 255, 0}, 9600, 0x33, "9600", 0, 3, 0},      // NONE 8 1
      {{10, 0, 0, 7}, {255, 0, 0, 0}, 4800, 0x1E, "4800", 2, 2, 1},              // EVEN 7 2
      {{172, 16, 5, 4}, {255, 255, 0, 0}, 115200, 0x2B, "115200", 3, 3, 0},      // MARK 8 1
      // The largest speed a report can carry is longer than can be typed, and stays whole.
      {{10, 250, 0, 99}, {255, 255, 255, 128}, 0xFFFFFF, 0x3B, "16777215", 4, 3, 0},  // SPACE 8 1
  };
  Strings reports;
  for (size_t i = 0; i < std::size(converters); ++i) {
    const auto& c = converters[i];
    reports.push_back(Report(static_cast<uint8_t>(i + 1), c.address, c.mask, c.speed, c.lineControl));
  }
  auto& m = ShownWith(reports);
  ASSERT_EQ(m.Found().Rows().size(), std::size(converters));
  for (size_t row = 0; row < std::size(converters); ++row) {
    const auto& c = converters[row];
    m.SetChosenRow(static_cast<int>(row));
    m.ListClicked();
    const auto& f = m.Fields();
    EXPECT_EQ(f.address, discovery::DottedText(c.address)) << row;
    EXPECT_EQ(f.mask, discovery::DottedText(c.mask)) << row;
    EXPECT_EQ(f.baudRate, c.speedText) << row;
    EXPECT_EQ(f.framing.parityIndex, c.parity) << row;
    EXPECT_EQ(f.framing.dataBitsIndex, c.dataBits) << row;
    EXPECT_EQ(f.framing.stopBitsIndex, c.stopBits) << row;
  }
  // A row left, or a row whose state changed, fills the fields too.
  m.RowChanged(1);
  EXPECT_EQ(m.Fields().address, "192.168.0.69");

  // A new report rewrites its row only, chosen or not; the fields stay as the user left them.
  m.SetChosenRow(3);
  m.EditAddress("10.250.0.50");
  endpoint_.arriving = {Report(4, {172, 16, 5, 5}, {255, 255, 255, 0}, 1200, 0x3A),
                        Report(1, {10, 250, 0, 32}, {255, 255, 255, 0}, 1200, 0x3A)};
  const int rowsShown = view_->rowsShown;
  m.DatagramsArrived();
  EXPECT_EQ(view_->rowsShown, rowsShown + 1);
  EXPECT_EQ(m.Found().Rows().size(), std::size(converters));
  EXPECT_EQ(m.Found().Rows()[3].address, "172.16.5.5");
  EXPECT_EQ(m.Found().Rows()[0].address, "10.250.0.32");
  EXPECT_EQ(m.Fields().address, "10.250.0.50");
  EXPECT_EQ(m.Fields().baudRate, "9600");
  m.ListClicked();
  EXPECT_EQ(m.Fields().address, "172.16.5.5");
  EXPECT_EQ(m.Fields().baudRate, "1200");
  EXPECT_EQ(m.Fields().framing.parityIndex, 4);
  EXPECT_EQ(m.Fields().framing.dataBitsIndex, 2);

  // Anything but a report changes nothing and shows nothing.
  endpoint_.arriving = {discovery::kSecondProbe.data(), "123456" + kReportA.substr(6), kReportA.substr(1)};
  m.DatagramsArrived();
  EXPECT_EQ(view_->rowsShown, rowsShown + 1);
}

TEST_F(SearchModelTest, ASettingIsSentAndFollowedByOneSearch3000MsLater) {
  auto& m = ShownWith({kReportA, kReportB});
  m.SetChosenRow(0);
  m.RowChanged(0);
  m.EditAddress("10.250.0.070");
  m.EditMask("255.255.0.0");
  m.EditBaudRate("19200");
  m.ChooseParity(1);  // ODD
  m.ApplyConverterSettings();
  // The fields read back as they were sent.
  EXPECT_EQ(m.Fields().address, "10.250.0.70");
  ASSERT_EQ(Configurations().size(), 1u);
  const std::string datagram = Configurations()[0];
  EXPECT_EQ(datagram.substr(0, 6), std::string("\x02\x00\x00\x00\x00\x0A", 6));
  EXPECT_EQ(datagram.substr(6, 6), "000000");  // the access code of the sample configuration
  EXPECT_EQ(datagram.substr(18, 4), std::string("\x46\x00\xFA\x0A", 4));  // 10.250.0.70
  EXPECT_EQ(datagram.substr(29, 3), std::string("\x00\x4B\x00", 3));      // 19200
  EXPECT_EQ(datagram[32], '\x0B');
  EXPECT_EQ(datagram.substr(36, 4), std::string("\x00\x00\xFF\xFF", 4));  // 255.255.0.0
  EXPECT_TRUE(timer_.active);
  EXPECT_EQ(timer_.starts, 1);
  EXPECT_EQ(timer_.interval, 3000);

  // A second setting while the search is pending does not put it off.
  m.ApplyConverterSettings();
  EXPECT_EQ(Configurations(), (Strings{datagram, datagram}));
  EXPECT_EQ(timer_.starts, 1);

  // The tick: exactly one search, and the timer is done.
  endpoint_.sent.clear();
  m.ResearchTimerFired();
  EXPECT_FALSE(timer_.active);
  EXPECT_EQ(endpoint_.SentBytes(), (Strings{std::string(discovery::kFirstProbe), std::string(discovery::kSecondProbe)}));
  // Hiding the window drops a pending search.
  m.ApplyConverterSettings();
  EXPECT_TRUE(timer_.active);
  m.Hidden();
  EXPECT_FALSE(timer_.active);
}

TEST_F(SearchModelTest, RefusedSettingsSendNothing) {
  const struct {
    const char* name;
    bool rowChosen;
    const char* address;
    const char* speed;
    const char* box;  // the error box, if any
    const char* addressAfter;
    const char* maskAfter;
  } cases[] = {
      {"last part above 254", true, "10.250.0.255", "9600", "Ошибка в IP адресе.", "10.250.0.0", "255.255.255.0"},
      {"first part 0", true, "0.250.0.7", "9600", "Ошибка в IP адресе.", "0.250.0.7", "255.255.255.0"},
      {"three parts", true, "10.250.0", "9600", "Ошибка в IP адресе.", "10.250.0.0", "255.255.255.0"},
      {"speed not a number", true, "10.250.0.7", "fast", "'fast' is not a valid integer value", "10.250.0.7",
       "255.255.255.0"},
      {"no row chosen", false, "10.250.0.7", "9600", nullptr, "", ""},
  };
  auto& m = ShownWith({kReportA});
  for (const auto& c : cases) {
    m.SetChosenRow(c.rowChosen ? 0 : -1);
    m.EditAddress(c.address);
    m.EditMask("255.255.255.0");
    m.EditBaudRate(c.speed);
    boxes_.shown.clear();
    const int focused = view_->addressFocused;
    m.ApplyConverterSettings();
    if (c.box) {
      ASSERT_EQ(boxes_.shown.size(), 1u) << c.name;
      EXPECT_EQ(boxes_.shown[0].text, c.box) << c.name;
      EXPECT_EQ(boxes_.shown[0].kind, ShownBox::Kind::Error) << c.name;
    } else {
      EXPECT_TRUE(boxes_.shown.empty()) << c.name;
    }
    EXPECT_EQ(view_->addressFocused, focused + (std::string(c.box ? c.box : "") == "Ошибка в IP адресе." ? 1 : 0))
        << c.name;
    EXPECT_EQ(m.Fields().address, c.addressAfter) << c.name;
    EXPECT_EQ(m.Fields().mask, c.maskAfter) << c.name;
    EXPECT_FALSE(timer_.active) << c.name;
  }
  // Without the converters' access code in the tool's configuration: its message.
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.File("DisplayAdmin.conf"), "[converters]\r\n");
  auto& noCode = Model(admin::ToolConfig::Load(dir.File("DisplayAdmin.conf")));
  endpoint_.arriving = {kReportA};
  noCode.Shown();
  noCode.SetChosenRow(0);
  noCode.ListClicked();
  boxes_.shown.clear();
  noCode.ApplyConverterSettings();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_NE(boxes_.shown[0].text.find("AccessCode"), std::string::npos) << boxes_.shown[0].text;
  EXPECT_NE(boxes_.shown[0].text.find(dir.Path()), std::string::npos) << boxes_.shown[0].text;
  EXPECT_TRUE(Configurations().empty());
}

TEST_F(SearchModelTest, ClearingEmptiesTheListAndFieldsButKeepsTheSerialBoxes) {
  auto& m = ShownWith({kReportA});
  m.SetChosenRow(0);
  m.ListClicked();
  m.EditBaudRate("2400");
  m.ChooseParity(2);
  m.ChooseDataBits(2);
  m.ChooseStopBits(1);
  m.ClearResults();
  EXPECT_TRUE(m.Found().Rows().empty());
  EXPECT_EQ(m.ChosenRow(), -1);
  EXPECT_EQ(m.Fields().address, "");
  EXPECT_EQ(m.Fields().mask, "");
  EXPECT_EQ(m.Fields().baudRate, "2400");
  EXPECT_EQ(m.Fields().framing.parityIndex, 2);
  EXPECT_EQ(m.Fields().framing.dataBitsIndex, 2);
  EXPECT_EQ(m.Fields().framing.stopBitsIndex, 1);

  // Searching again twice: the converter's row comes back once, refreshed, not doubled.
  for (int i = 0; i < 2; ++i) {
    endpoint_.arriving = {kReportA};
    m.Search();
  }
  EXPECT_EQ(m.Found().Rows().size(), 1u);
}

TEST_F(SearchModelTest, AnEndpointThatCannotOpenClosesTheWindowWithoutSending) {
  endpoint_.openError = "UDP port 1500: Address already in use";
  auto& m = Model();
  m.Shown();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, endpoint_.openError);
  EXPECT_EQ(view_->closedWithoutResult, 1);
  EXPECT_TRUE(endpoint_.sent.empty());
}

TEST_F(SearchModelTest, AFailedSendIsShownAndStopsTheSearch) {
  auto& m = Model();
  endpoint_.sendError = "UDP port 1500: sending to 255.255.255.255 failed: Network is unreachable";
  m.Shown();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, endpoint_.sendError);
  EXPECT_EQ(view_->eventsProcessed, 0) << "no pause after a probe that did not leave";
  EXPECT_EQ(view_->closedWithoutResult, 0);
  // The window is gone: so is the endpoint.
  EXPECT_TRUE(endpoint_.open);
  model_.reset();
  EXPECT_FALSE(endpoint_.open);
}

// The model against two converter-sims across a veth pair: found, one of them set, and the
// search of the timer's tick shows its new values.
class SearchModelWithConvertersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RUN_INSIDE_NAMESPACE_PAIR();
    inside_ = true;
  }
  bool inside_ = false;
};

class SocketWindow : public RecordingSearchWindow {
 public:
  discovery::UdpDiscoveryEndpoint* endpoint = nullptr;
  // Waits on the socket until `done` or two seconds have passed.
  bool WaitFor(const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(2);
    while (!done() && Clock::now() < end) {
      endpoint->Socket().WaitReadable(20);
      model->DatagramsArrived();
    }
    return done();
  }
};

TEST_F(SearchModelWithConvertersTest, FoundSetAndSeenAgainAfterTheTick) {
  if (!inside_) return;
  discovery_testing::ConverterSimProcess a({"--mac", "02:00:00:00:00:0A", "--ip", "10.250.0.20", "--mask",
                                            "255.255.255.0", "--framing", "8N1"});
  discovery_testing::ConverterSimProcess b({"--mac", "02:00:00:00:00:0B", "--ip", "192.168.77.5", "--mask",
                                            "255.255.0.0", "--baud", "115200", "--framing", "7E2"});
  ASSERT_TRUE(a.Ready() && b.Ready());
  discovery::UdpDiscoveryEndpoint endpoint;
  ManualTimer timer;
  ScriptedBoxes boxes;
  SocketWindow view;
  view.endpoint = &endpoint;
  admin::ConverterSearchModel m(admin::ConverterSearchSetup{SampleConfig()}, view, boxes, endpoint, timer);
  view.model = &m;
  m.Shown();
  ASSERT_TRUE(view.WaitFor([&] { return m.Found().Rows().size() == 2; }));
  EXPECT_EQ(m.OwnAddresses(), Strings{"10.250.0.1"});
  const int rowA = m.Found().Rows()[0].macText == "02 00 00 00 00 0A " ? 0 : 1;

  m.SetChosenRow(rowA);
  m.ListClicked();
  EXPECT_EQ(m.Fields().address, "10.250.0.20");
  m.EditAddress("10.250.0.70");
  m.EditMask("255.255.0.0");
  m.ChooseParity(1);
  m.ApplyConverterSettings();
  ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
  ASSERT_TRUE(timer.active);
  m.ResearchTimerFired();
  ASSERT_TRUE(view.WaitFor([&] { return m.Found().Rows()[static_cast<size_t>(rowA)].address == "10.250.0.70"; }));
  const auto& rows = m.Found().Rows();
  EXPECT_EQ(rows[static_cast<size_t>(rowA)].mask, "255.255.0.0");
  EXPECT_EQ(rows[static_cast<size_t>(rowA)].serialSettings, 9600u << 8 | 0x0B);
  EXPECT_EQ(rows[static_cast<size_t>(1 - rowA)].address, "192.168.77.5");
  EXPECT_EQ(rows.size(), 2u);
}

}  // namespace
