#pragma once
// The converter search window without a window: the computer's own addresses, the search
// at showing and on request, the found-device rows, the parameter fields filled from a row,
// "Установить" with the one search 3000 ms later, clearing. A shell shows its state through
// ConverterSearchView and calls it for every control, for the timer's tick and whenever
// the endpoint's socket has something to read.
#include <functional>
#include <string>
#include <vector>

#include "admin/core/discovery/configuration.h"
#include "admin/core/discovery/converter_search.h"
#include "admin/core/discovery/discovery_endpoint.h"
#include "admin/core/discovery/found_devices.h"
#include "admin/core/discovery/line_control.h"
#include "admin/core/message_boxes.h"
#include "admin/core/one_shot_timer.h"
#include "admin/core/tool_config.h"
#include "platform/net_addresses.h"

namespace admin {

inline constexpr char kConverterSearchCaption[] =
    "Поиск в локальной сети (только типы: ZET-TCP-200/300, ZET-TCP-D, ZET-TCP-T)";
inline constexpr char kSearchButtonCaption[] = "Поиск   (только типы: ZET-TCP-200/300, ZET-TCP-D, ZET-TCP-T)";
inline constexpr char kSearchHint[] =
    "Если устройство подключено в локальную сеть и поиск не дает результатов, то попробуйте:\r\n"
    "1. Отключите фаервол (брандмауэр) и повторите поиск.\r\n"
    "2. Подключите устройство в тот коммутатор (свич, роутер, хаб) к которому подключен компьютер.\r\n"
    "    А еще лучше напрямую в компьютер. (Желательно, чтоб активная была только одна сетевая карта).\r\n"
    "    Повторите поиск.";
inline constexpr char kAddressHint[] =
    "Установите IP адрес устройства с подсети вашего компьютера.\r\n"
    "\r\n"
    "В большинстве случаев маска подсети = 255.255.255.0\r\n"
    "и только последнее число IP устройства должно отличаться\r\n"
    "от IP компьютера.\r\n"
    "Например, IP компьютера  = 192.168.0.101\r\n"
    "IP устройства  установите = 192.168.0.69  (например)";
inline constexpr const char* kConverterBaudRateItems[] = {"1200", "2400", "4800", "9600", "19200", "115200"};
inline constexpr const char* kParityItems[] = {"NONE", "ODD", "EVEN", "MARK", "SPACE"};
inline constexpr const char* kDataBitsItems[] = {"5", "6", "7", "8"};
inline constexpr const char* kStopBitsItems[] = {"1", "2"};
inline constexpr char kInitialConverterBaudRate[] = "4800";
inline constexpr int kMostTypedComboCharacters = 7;  // typed into any of its combo boxes

// What the model needs of the search window.
class ConverterSearchView {
 public:
  virtual ~ConverterSearchView() = default;
  virtual void ShowOwnAddresses() = 0;
  // The found-device rows (count and texts).
  virtual void ShowRows() = 0;
  // The address, mask, speed and the three framing boxes from Fields().
  virtual void ShowFields() = 0;
  virtual void FocusAddress() = 0;
  // Handles the window's pending events, datagrams that have come among them.
  virtual void ProcessPendingEvents() = 0;
  // Closes the window now, without a result for the caller.
  virtual void CloseWithoutResult() = 0;
};

struct ConverterSearchSetup {
  ToolConfig config;  // the converters' access code
  // The computer's own IPv4 addresses; the system's list unless given.
  std::function<std::vector<platform::OwnAddress>()> ownAddresses = platform::OwnIPv4Addresses;
};

class ConverterSearchModel {
 public:
  // Nothing touches the network until the window is shown.
  ConverterSearchModel(ConverterSearchSetup setup, ConverterSearchView& view, MessageBoxes& boxes,
                       discovery::DiscoveryEndpoint& endpoint, OneShotTimer& researchTimer);
  // The endpoint closes with the window: reports that arrive afterwards are lost.
  ~ConverterSearchModel();
  ConverterSearchModel(const ConverterSearchModel&) = delete;
  ConverterSearchModel& operator=(const ConverterSearchModel&) = delete;

  // Each time the window goes from hidden to shown (run from the window's event loop).
  void Shown();
  // The window is hidden: the pending search is dropped.
  void Hidden();
  // "Поиск": rows accumulate, refreshed by MAC address.
  void Search();
  // "Очистить результаты поиска": the list and both fields; the serial boxes stay.
  void ClearResults();
  // The endpoint's socket has something to read.
  void DatagramsArrived();
  // Which row is chosen in the list, -1 for none.
  void SetChosenRow(int row) { chosenRow_ = row; }
  // The state of a row changed (chosen or left): its values go into the fields.
  void RowChanged(int row);
  // A click into the list: the chosen row's values go into the fields.
  void ListClicked();
  // "Установить": the chosen converter gets the fields' values.
  void ApplyConverterSettings();
  // The 3000 ms tick after a setting.
  void ResearchTimerFired();

  // Edits of the fields.
  void EditAddress(const std::string& text) { fields_.address = text; }
  void EditMask(const std::string& text) { fields_.mask = text; }
  void EditBaudRate(const std::string& text) { fields_.baudRate = text; }
  void ChooseParity(int index) { fields_.framing.parityIndex = index; }
  void ChooseDataBits(int index) { fields_.framing.dataBitsIndex = index; }
  void ChooseStopBits(int index) { fields_.framing.stopBitsIndex = index; }

  const std::vector<std::string>& OwnAddresses() const { return ownAddresses_; }
  const discovery::FoundDeviceList& Found() const { return found_; }
  // The parameter fields as the window's controls hold them; on OK the caller takes the
  // address field's text, whatever it holds.
  const discovery::ConfigurationFields& Fields() const { return fields_; }
  int ChosenRow() const { return chosenRow_; }

 private:
  void FillFieldsFromRow(int row);

  ConverterSearchSetup setup_;
  ConverterSearchView& view_;
  MessageBoxes& boxes_;
  discovery::DiscoveryEndpoint& endpoint_;
  OneShotTimer& researchTimer_;
  std::vector<std::string> ownAddresses_;
  discovery::FoundDeviceList found_;
  discovery::ConfigurationFields fields_;
  int chosenRow_ = -1;
};

}  // namespace admin
