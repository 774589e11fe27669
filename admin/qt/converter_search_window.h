#pragma once
// The converter search window on Qt: finds the Ethernet converters on the local network,
// sets a converter's address, mask and serial framing, and hands an address back to the
// caller. The rules are ConverterSearchModel's; this window maps its controls to the
// model's calls and shows the model's state.
#include <QDialog>
#include <memory>
#include <string>

#include "admin/core/converter_search_model.h"
#include "admin/qt/qt_message_boxes.h"
#include "admin/qt/qt_one_shot_timer.h"
#include "admin/qt/watched_discovery_endpoint.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace admin {

class ConverterSearchWindow : public QDialog, private ConverterSearchView {
 public:
  // Nothing touches the network until the window is shown.
  ConverterSearchWindow(QWidget* owner, ToolConfig config);
  ~ConverterSearchWindow() override;

  ConverterSearchModel& Model() { return model_; }
  const ConverterSearchModel& Model() const { return model_; }
  // The text of the address field, which the caller takes on OK.
  std::string AddressText() const;

  void setVisible(bool visible) override;

 private:
  void CreateWidgets();
  void PlaceWidgets();
  void ConnectControls();

  // ConverterSearchView.
  void ShowOwnAddresses() override;
  void ShowRows() override;
  void ShowFields() override;
  void FocusAddress() override;
  void ProcessPendingEvents() override;
  void CloseWithoutResult() override;

  QtMessageBoxes boxes_;
  WatchedDiscoveryEndpoint endpoint_;
  QtOneShotTimer researchTimer_;
  ConverterSearchModel model_;

  QPushButton* searchButton = nullptr;
  QLabel* foundLabel = nullptr;
  QTableWidget* deviceList = nullptr;
  QPushButton* clearResultsButton = nullptr;
  QLabel* searchHintLabel = nullptr;
  QLabel* parametersLabel = nullptr;
  QLabel* addressLabel = nullptr;
  QLineEdit* addressEdit = nullptr;
  QLabel* maskLabel = nullptr;
  QLineEdit* maskEdit = nullptr;
  QLabel* speedLabel = nullptr;
  QComboBox* speedCombo = nullptr;
  QLabel* framingLabel = nullptr;
  QComboBox* parityCombo = nullptr;
  QComboBox* dataBitsCombo = nullptr;
  QComboBox* stopBitsCombo = nullptr;
  QPushButton* applyButton = nullptr;
  QFrame* separator = nullptr;
  QLabel* ownAddressesLabel = nullptr;
  QPlainTextEdit* ownAddressesMemo = nullptr;
  QLabel* addressHintLabel = nullptr;
  QWidget* bottomPanel = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;
};

}  // namespace admin
