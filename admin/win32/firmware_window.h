#pragma once
// The firmware window: the path field (a double-click picks a file), "Выбрать файл",
// "Обновить прошивку" with its progress bar, the red error label, and the bottom panel with
// "Быстрое программирование" and "Закрыть". A fixed frame with a client area of 636 x 160,
// centred over the main window. Every rule lives in FirmwareWindowModel.
#include "admin/core/firmware/zetlc_link.h"
#include "admin/core/firmware_window_model.h"
#include "admin/win32/fonts.h"
#include "admin/win32/modal_window.h"
#include "admin/win32/win32_message_boxes.h"

namespace admin::win32 {

class FirmwareWindow : public ModalWindow, private FirmwareWindowView {
 public:
  FirmwareWindow(HWND owner, FirmwareWindowSetup setup);
  ~FirmwareWindow() override;

  const FirmwareWindowModel& Model() const { return model_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Showing() override;

 private:
  void CreateControls();
  static LRESULT CALLBACK PathFieldProcedure(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                             DWORD_PTR self);

  // FirmwareWindowView.
  void ShowState() override;
  void ProcessPendingEvents() override;
  std::optional<std::string> ChooseFile() override;
  void Close() override;

  HWND owner_;
  Win32MessageBoxes boxes_;
  firmware::ZetlcLink link_;
  FirmwareWindowModel model_;
};

}  // namespace admin::win32
