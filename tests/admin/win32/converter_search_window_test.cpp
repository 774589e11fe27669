// The converter search window on the window API, against the two converter-sims the Linux
// side started on the other side of a namespace pair (this program runs only inside it, with
// the Wine server started there): the search at showing, the rows, the fields from a chosen
// row, and "OK" handing the address to the display's host field.
#include <algorithm>

#include "admin/win32/control_ids.h"
#include "admin/win32/wide_text.h"
#include "tests/admin/win32/shell_fixture.h"

using namespace shell_testing;
using namespace admin::win32;

namespace {

class Search : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(Environment("VORLAN_TEST_CONVERTERS"), "2") << "runs only beside the Linux side's converter-sims";
  }
};

}  // namespace

TEST_F(Search, TwoConvertersAreFoundAndOneGivesTheHost) {
  WriteSettings("[VORLANCD0]\r\nfNum=1\r\nfIsComPort=0\r\nfHost=192.168.0.200\r\n");
  auto w = ShownWindow();
  HWND h = w->Handle();
  std::vector<std::vector<std::wstring>> rows;
  std::wstring ownAddresses;
  dialogs_.Window([&](ModalWindow& window) {
    HWND s = window.Handle();
    HWND list = GetDlgItem(s, kDeviceList);
    // The search runs at showing, without a click.
    PumpUntil([&] { return ListRows(list).size() == 2; }, 5000);
    rows = ListRows(list);
    ownAddresses = Text(s, kOwnAddressesMemo);
    const auto b = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r[0] == L"02 00 00 00 00 0B "; });
    ASSERT_NE(b, rows.end());
    ChooseRow(list, static_cast<int>(b - rows.begin()));
    EXPECT_EQ(Text(s, kAddressEdit), L"192.168.77.5");
    EXPECT_EQ(Text(s, kMaskEdit), L"255.255.0.0");
    EXPECT_EQ(Text(s, kSpeedCombo), L"19200");
    EXPECT_EQ(Text(s, kParityCombo), L"ODD");
    EXPECT_EQ(Text(s, kDataBitsCombo), L"8");
    EXPECT_EQ(Text(s, kStopBitsCombo), L"1");
    Snapshot(s, "search-window");
    Click(s, kSearchOkButton);
  });
  Click(h, kHostSearchButton);
  ASSERT_EQ(rows.size(), 2u);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::vector<std::wstring>>{{L"02 00 00 00 00 0A ", L"10.250.0.20", L"255.255.255.0"},
                                                          {L"02 00 00 00 00 0B ", L"192.168.77.5", L"255.255.0.0"}}));
  // The computer's own IPv4 address on the pair's link, loopback left out.
  EXPECT_NE(ownAddresses.find(L"10.250.0.1"), std::wstring::npos) << Utf8(ownAddresses);
  EXPECT_EQ(ownAddresses.find(L"127.0.0.1"), std::wstring::npos);
  EXPECT_EQ(Text(h, kHostEdit), L"192.168.77.5");
  EXPECT_TRUE(w->Model().Unsaved());
}
