// The converter search window on the window API, against the two converter-sims the Linux
// side started on the other side of a namespace pair (this program runs only inside it, with
// the Wine server started there): the search at showing, the rows, the fields from a chosen
// row, and "OK" handing the address to the display's host field. Without the pair, the
// window's texts and every control at its designed place.
#include <algorithm>
#include <array>

#include "admin/core/tool_config.h"
#include "admin/win32/control_ids.h"
#include "admin/win32/converter_search_window.h"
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

class SearchLayout : public ShellTest {};

// Left, top, width and height of a control in its window's client area.
std::array<LONG, 4> PlaceOf(HWND window, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(window, id), &r);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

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

// Never shown here: showing would open the endpoint and search.
TEST_F(SearchLayout, TextsAndEveryControlAtItsDesignedPlace) {
  auto w = MakeWindow();
  ConverterSearchWindow search(w->Handle(), admin::ToolConfig::Load(ProgramDirUtf8() + "\\DisplayAdmin.conf"));
  HWND s = search.Handle();
  EXPECT_EQ(ControlText(s), L"Поиск в локальной сети (только типы: ZET-TCP-200/300, ZET-TCP-D, ZET-TCP-T)");
  RECT client{};
  GetClientRect(s, &client);
  EXPECT_EQ(client.right, 697);
  EXPECT_GE(client.bottom, 482);

  const std::pair<int, const wchar_t*> texts[] = {
      {kSearchButton, L"Поиск   (только типы: ZET-TCP-200/300, ZET-TCP-D, ZET-TCP-T)"},
      {kFoundLabel, L"Найденные устройства:"},
      {kClearResultsButton, L"Очистить результаты поиска"},
      {kSearchHintLabel,
       L"Если устройство подключено в локальную сеть и поиск не дает результатов, то попробуйте:\r\n"
       L"1. Отключите фаервол (брандмауэр) и повторите поиск.\r\n"
       L"2. Подключите устройство в тот коммутатор (свич, роутер, хаб) к которому подключен компьютер.\r\n"
       L"    А еще лучше напрямую в компьютер. (Желательно, чтоб активная была только одна сетевая карта).\r\n"
       L"    Повторите поиск."},
      {kParametersLabel, L"Параметры выбраного устройства:"},
      {kAddressLabel, L"IP адрес"},
      {kMaskLabel, L"Маска подсети"},
      {kSpeedLabel, L"Скорость COM-порта"},
      {kSpeedCombo, L"4800"},
      {kFramingLabel, L"Parity/data/stop"},
      {kParityCombo, L"NONE"},
      {kDataBitsCombo, L"8"},
      {kStopBitsCombo, L"1"},
      {kApplyButton, L"Установить"},
      {kOwnAddressesLabel, L"IP адреса вашего компьютера:"},
      {kAddressHintLabel,
       L"Установите IP адрес устройства с подсети вашего компьютера.\r\n\r\n"
       L"В большинстве случаев маска подсети = 255.255.255.0\r\n"
       L"и только последнее число IP устройства должно отличаться\r\n"
       L"от IP компьютера.\r\n"
       L"Например, IP компьютера  = 192.168.0.101\r\n"
       L"IP устройства  установите = 192.168.0.69  (например)"},
      {kSearchOkButton, L"OK"},
      {IDCANCEL, L"Отмена"},
  };
  for (const auto& [id, text] : texts) EXPECT_EQ(Text(s, id), text) << id;
  const std::vector<std::pair<std::wstring, int>> columns = {
      {L"MAC адрес", 120}, {L"IP адрес", 120}, {L"Маска подсети", 120}};
  EXPECT_EQ(ListColumns(GetDlgItem(s, kDeviceList)), columns);

  // Below the search hint everything moves down by what the hint needs beyond its 65 pixels.
  const auto hint = PlaceOf(s, kSearchHintLabel);
  EXPECT_EQ(hint, (std::array<LONG, 4>{16, 238, 539, std::max<LONG>(65, hint[3])}));
  const LONG down = hint[3] - 65;
  const LONG panelTop = client.bottom - 41;
  const std::pair<int, std::array<LONG, 4>> placed[] = {
      {kSearchButton, {8, 8, 393, 25}},
      {kDeviceList, {24, 59, 393, 142}},
      {kClearResultsButton, {16, 207, 201, 25}},
      {kAddressEdit, {534, 88, 139, 21}},
      {kMaskEdit, {534, 115, 139, 21}},
      {kApplyButton, {534, 196, 139, 25}},
      {kSeparator, {22, 309 + down, 633, 2}},
      {kOwnAddressesMemo, {22, 330 + down, 201, 98}},
      {kSearchOkButton, {272, panelTop + 8, 75, 25}},
      {IDCANCEL, {353, panelTop + 8, 75, 25}},
  };
  for (const auto& [id, designed] : placed) EXPECT_EQ(PlaceOf(s, id), designed) << id;
  // A combo box's height is its field's, whatever its list's.
  const std::pair<int, std::array<LONG, 3>> combos[] = {
      {kSpeedCombo, {537, 142, 139}},
      {kParityCombo, {534, 169, 59}},
      {kDataBitsCombo, {599, 169, 34}},
      {kStopBitsCombo, {639, 169, 34}},
  };
  for (const auto& [id, designed] : combos) {
    const auto place = PlaceOf(s, id);
    EXPECT_EQ((std::array<LONG, 3>{place[0], place[1], place[2]}), designed) << id;
  }
  // Labels as wide as their texts, beginning where designed.
  const std::pair<int, std::array<LONG, 2>> labels[] = {
      {kFoundLabel, {16, 40}},        {kParametersLabel, {461, 56}}, {kAddressLabel, {485, 91}},
      {kSpeedLabel, {423, 145}},      {kFramingLabel, {449, 172}},   {kOwnAddressesLabel, {22, 311 + down}},
  };
  for (const auto& [id, designed] : labels) {
    const auto place = PlaceOf(s, id);
    EXPECT_EQ((std::array<LONG, 2>{place[0], place[1]}), designed) << id;
  }
  // The mask's label is right-aligned: where its text is wider than designed, it ends 6
  // pixels before its field.
  const auto mask = PlaceOf(s, kMaskLabel);
  EXPECT_EQ(mask[1], 118);
  EXPECT_EQ(mask[0], std::min<LONG>(452, 534 - 6 - mask[2]));
  const auto addressHint = PlaceOf(s, kAddressHintLabel);
  EXPECT_EQ(addressHint, (std::array<LONG, 4>{235, 330 + down, 330, std::max<LONG>(91, addressHint[3])}));
  EXPECT_LE(addressHint[1] + addressHint[3] + 8, panelTop);
}
