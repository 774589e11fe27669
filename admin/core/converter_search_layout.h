#pragma once
// The converter search window as designed: its client area and every control's place in it
// (left, top, width, height in pixels). Every shell places its controls from this table; where
// a font needs more room than designed, the shell grows a control from its designed place.

namespace admin {

struct ControlRect {
  int left;
  int top;
  int width;
  int height;
};

// A label that takes the size of its text: only where it begins is designed.
struct ControlOrigin {
  int left;
  int top;
};

struct ConverterSearchLayout {
  int clientWidth;
  int clientHeight;
  ControlRect searchButton;
  ControlOrigin foundLabel;
  ControlRect deviceList;
  int deviceListColumnWidth;
  ControlRect clearResultsButton;
  // Where the search hint needs more lines than designed, everything below it moves down.
  ControlRect searchHint;
  ControlOrigin parametersLabel;
  ControlOrigin addressLabel;
  ControlRect addressEdit;
  ControlOrigin maskLabel;  // right-aligned: it ends before its field
  ControlRect maskEdit;
  ControlOrigin speedLabel;
  ControlRect speedCombo;
  ControlOrigin framingLabel;
  ControlRect parityCombo;
  ControlRect dataBitsCombo;
  ControlRect stopBitsCombo;
  ControlRect applyButton;
  ControlRect separator;
  ControlOrigin ownAddressesLabel;
  ControlRect ownAddressesMemo;
  ControlRect addressHint;
  int labelGap;  // the least room between a label and the field it ends before
  int panelGap;  // the least room between the address hint and the bottom panel
  int bottomPanelHeight;
  ControlRect okButton;  // inside the bottom panel, as the buttons below
  ControlRect cancelButton;
};

inline constexpr ConverterSearchLayout kConverterSearchLayout{
    .clientWidth = 697,
    .clientHeight = 482,
    .searchButton = {8, 8, 393, 25},
    .foundLabel = {16, 40},
    .deviceList = {24, 59, 393, 142},
    .deviceListColumnWidth = 120,
    .clearResultsButton = {16, 207, 201, 25},
    .searchHint = {16, 238, 539, 65},
    .parametersLabel = {461, 56},
    .addressLabel = {485, 91},
    .addressEdit = {534, 88, 139, 21},
    .maskLabel = {452, 118},
    .maskEdit = {534, 115, 139, 21},
    .speedLabel = {423, 145},
    .speedCombo = {537, 142, 139, 21},
    .framingLabel = {449, 172},
    .parityCombo = {534, 169, 59, 21},
    .dataBitsCombo = {599, 169, 34, 21},
    .stopBitsCombo = {639, 169, 34, 21},
    .applyButton = {534, 196, 139, 25},
    .separator = {22, 309, 633, 2},
    .ownAddressesLabel = {22, 311},
    .ownAddressesMemo = {22, 330, 201, 98},
    .addressHint = {235, 330, 330, 91},
    .labelGap = 6,
    .panelGap = 8,
    .bottomPanelHeight = 41,
    .okButton = {272, 8, 75, 25},
    .cancelButton = {353, 8, 75, 25},
};

}  // namespace admin
