#pragma once
// TFFindEthernet: the modal window that finds the Ethernet converters on the local
// network, sets a converter's address, mask and serial framing, and hands an address
// back to the caller. The protocol lives in the window-free core beside it; this window
// holds the controls and calls the core in the order its handlers run.
#include <QDialog>
#include <string>

#include "admin/core/discovery/found_devices.h"
#include "admin/discovery/udp_endpoint.h"
#include "admin/core/tool_config.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace admin::discovery {

inline constexpr char kFindEthernetCaption[] = "Поиск в локальной сети (только типы: ZET-TCP-200/300, ZET-TCP-D, ZET-TCP-T)";
inline constexpr int kResearchDelayMs = 3000;

class TFFindEthernet : public QDialog {
 public:
  // Nothing touches the network until the window is shown.
  TFFindEthernet(QWidget* owner, ToolConfig config);
  ~TFFindEthernet() override;

  const FoundDeviceList& Found() const { return found_; }

  void setVisible(bool visible) override;

  QPushButton* ButtonSearch = nullptr;
  QLabel* Label1 = nullptr;
  QTableWidget* ListView1 = nullptr;
  QPushButton* ButtonClearRes = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* EditIP = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* EditMask = nullptr;
  QLabel* Label7 = nullptr;
  QComboBox* ComboBoxBaudRate = nullptr;
  QLabel* Label9 = nullptr;
  QComboBox* ComboBoxParity = nullptr;
  QComboBox* ComboBoxBitN = nullptr;
  QComboBox* ComboBoxStopBit = nullptr;
  QPushButton* ButtonUpply = nullptr;
  QFrame* Bevel1 = nullptr;
  QLabel* Label5 = nullptr;
  QPlainTextEdit* MemoIP = nullptr;
  QLabel* Label6 = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* Button1 = nullptr;  // "OK"
  QPushButton* Button2 = nullptr;  // "Отмена"
  QTimer* Timer1 = nullptr;

 private:
  void CreateWidgets();
  void PlaceWidgets();
  void ConnectHandlers();

  void FormShow();
  void ButtonSearchClick();
  void ButtonClearResClick();
  void ListView1Change(int row);
  void ListView1Click();
  void ButtonUpplyClick();
  void Timer1Timer();
  void IdUDPServer1UDPRead(const std::string& datagram);

  void FillFieldsFromRow(int row);
  void ShowRow(int row);
  int SelectedRow() const;
  void ShowSystemError(const std::string& error);

  ToolConfig config_;
  FoundDeviceList found_;
  DiscoveryEndpoint IdUDPServer1;
};

}  // namespace admin::discovery
