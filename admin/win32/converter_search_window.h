#pragma once
// The converter search window: a fixed dialog centred on the main window, every control at
// its designed place (kConverterSearchLayout); the endpoint's socket wakes the window
// through its message queue, so that reports are handled on the window's thread.
// Every rule lives in ConverterSearchModel.
#include "admin/core/converter_search_model.h"
#include "admin/win32/fonts.h"
#include "admin/win32/modal_window.h"
#include "admin/win32/win32_message_boxes.h"
#include "admin/win32/window_timer.h"

namespace admin::win32 {

// The search's endpoint: while it is open, its socket posts `message` to `window` when a
// datagram waits.
class WatchedDiscoveryEndpoint : public discovery::UdpDiscoveryEndpoint {
 public:
  WatchedDiscoveryEndpoint(UINT message) : message_(message) {}
  ~WatchedDiscoveryEndpoint() override { Close(); }
  void SetWindow(HWND window) { window_ = window; }
  bool Open(std::string& error) override;
  void Close() override;

 private:
  UINT message_;
  HWND window_ = nullptr;
};

class ConverterSearchWindow : public ModalWindow, private ConverterSearchView {
 public:
  ConverterSearchWindow(HWND owner, ToolConfig config);
  ~ConverterSearchWindow() override;

  // The address field's text, which the caller takes on OK.
  std::string AddressText() const { return model_.Fields().address; }
  const ConverterSearchModel& Model() const { return model_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Showing() override;
  void Shown() override;
  void Hidden() override;

 private:
  void CreateControls();
  void PlaceControls();
  void Command(int id, int code, HWND control);
  void ListChanged(const NMHDR& header);

  // ConverterSearchView.
  void ShowOwnAddresses() override;
  void ShowRows() override;
  void ShowFields() override;
  void FocusAddress() override;
  void ProcessPendingEvents() override;
  void CloseWithoutResult() override;

  HWND owner_;
  FontHandle font_;
  Win32MessageBoxes boxes_;
  WatchedDiscoveryEndpoint endpoint_;
  WindowTimer researchTimer_;
  ConverterSearchModel model_;
  bool updatingControls_ = false;
};

}  // namespace admin::win32
