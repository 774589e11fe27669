#pragma once
// The identifiers of the controls of DisplayAdmin's windows: the shell finds its controls by
// them, and so do the tests that drive the windows with window messages.
#include "admin/win32/resource_ids.h"

namespace admin::win32 {

// Resources.
enum ResourceId {
  kApplicationIconId = DISPLAYADMIN_ICON,
  kAddPictureId = DISPLAYADMIN_ADD_PICTURE,
  kRemovePictureId = DISPLAYADMIN_REMOVE_PICTURE,
  kSearchIconId = DISPLAYADMIN_SEARCH_ICON,
};

// The main window.
enum MainWindowControl {
  kDisplayToolBar = 1000,
  kAddDisplayButton,
  kRemoveDisplayButton,
  kDisplayList,
  kSelectionHint,
  kPages,
  kNumberLabel,
  kNumberEdit,
  kModelLabel,
  kModelCombo,
  kWrappingLabel,
  kWrapByCharactersRadio,
  kWrapByLinesRadio,
  kConnectionGroup,
  kSerialPortRadio,
  kSerialPortCombo,
  kBaudRateLabel,
  kBaudRateCombo,
  kEthernetRadio,
  kHostEdit,
  kHostSearchButton,
  kTcpPortLabel,
  kTcpPortCombo,
  kKeepConnectionCheck,
  kTestGroup,
  kTestTextLabel,
  kTestTextEdit,
  kSendTextButton,
  kSendTimeButton,
  kSetupHintButton,
  kSourceCodeButton,
  kMessageLog,
  kClearLogLabel,
  kLoadFirmwareButton,
  kPasswordButton,
  kCloseButton,
  kSaveButton,
  kStatusBar,
};

// The password dialog; OK and Cancel are IDOK and IDCANCEL, so that Enter and Esc reach them.
enum PasswordDialogControl {
  kPromptLabel = 1100,
  kPasswordEdit,
};

// The firmware window; "Закрыть" is IDCANCEL.
enum FirmwareWindowControl {
  kPathFieldLabel = 1200,
  kFirmwarePathEdit,
  kSelectFileButton,
  kUploadButton,
  kUploadProgress,
  kUploadErrorLabel,
  kFirmwareBottomPanel,
  kFastProgrammingCheck,
};

// The converter search window; "OK" is IDOK and "Отмена" IDCANCEL.
enum ConverterSearchControl {
  kSearchButton = 1300,
  kFoundLabel,
  kDeviceList,
  kClearResultsButton,
  kSearchHintLabel,
  kParametersLabel,
  kAddressLabel,
  kAddressEdit,
  kMaskLabel,
  kMaskEdit,
  kSpeedLabel,
  kSpeedCombo,
  kFramingLabel,
  kParityCombo,
  kDataBitsCombo,
  kStopBitsCombo,
  kApplyButton,
  kSeparator,
  kOwnAddressesLabel,
  kOwnAddressesMemo,
  kAddressHintLabel,
  kSearchBottomPanel,
  kSearchOkButton,  // not IDOK: no button of the window answers Enter
};

}  // namespace admin::win32
