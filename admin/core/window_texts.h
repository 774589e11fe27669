#pragma once
// The fixed texts of the tool's windows (UTF-8), one table per window, each named after the
// control that shows it, so that every shell shows the same words. What a model chooses or
// builds (captions, prompts, hints, list items, messages) stays with that model.

namespace admin {

// The title of the tool's error and information boxes.
inline constexpr char kProgramName[] = "DisplayAdmin";

struct MainWindowTexts {
  const char* trayTip;
  const char* addDisplayButton;
  const char* removeDisplayButton;
  const char* numberColumn;
  const char* displayColumn;
  const char* editorTab;
  const char* serviceTab;
  const char* numberLabel;
  const char* modelLabel;
  const char* wrappingLabel;
  const char* wrapByCharactersRadio;
  const char* wrapByLinesRadio;
  const char* connectionGroup;
  const char* serialPortRadio;
  const char* baudRateLabel;
  const char* ethernetRadio;
  const char* hostSearchTip;  // the button inside the host field, where a shell gives it a tip
  const char* tcpPortLabel;
  const char* keepConnectionCheck;
  const char* testGroup;
  const char* testTextLabel;
  const char* sendTextButton;
  const char* sendTimeButton;
  const char* setupHintButton;
  const char* sourceCodeButton;
  const char* clearLogLabel;
  const char* loadFirmwareButton;
  const char* passwordButton;
  const char* closeButton;
  const char* saveButton;
};

inline constexpr MainWindowTexts kMainWindowTexts{
    .trayTip = "ScalesTrelmont",
    .addDisplayButton = "Добавить",
    .removeDisplayButton = "Удалить",
    .numberColumn = "№",
    .displayColumn = "Список индикаторов",
    .editorTab = "Подключение и тестирование индикатора клиента",
    .serviceTab = "Сервис",
    .numberLabel = "Логический номер в 1С:",
    .modelLabel = "Модель индикатора:",
    .wrappingLabel = "Текст на индикаторе:",
    .wrapByCharactersRadio = "Переносить по символам",
    .wrapByLinesRadio = "Переносить по строкам",
    .connectionGroup = "Параметры подключения",
    .serialPortRadio = "COM-порт",
    .baudRateLabel = "Скорость:",
    .ethernetRadio = "Ethernet",
    .hostSearchTip = "Поиск Ethernet-переходников",
    .tcpPortLabel = "TCP-порт:",
    .keepConnectionCheck = "Не разрывать соединение",
    .testGroup = "Тестирование связи",
    .testTextLabel = "Текст:",
    .sendTextButton = "Отправить строку",
    .sendTimeButton = "Отправить текущее время",
    .setupHintButton = "Что нужно настроить в индикаторе",
    .sourceCodeButton = "Исходный код для подключения в 1С",
    .clearLogLabel = "Очистить окно сообщений",
    .loadFirmwareButton = "Загрузить прошивку...",
    .passwordButton = "Защитить настройки паролем",
    .closeButton = "Закрыть",
    .saveButton = "Сохранить",
};

struct PasswordDialogTexts {
  const char* okButton;
  const char* cancelButton;
};

// "ОК" in Cyrillic letters, as the dialog was designed.
inline constexpr PasswordDialogTexts kPasswordDialogTexts{
    .okButton = "ОК",
    .cancelButton = "Отмена",
};

struct FirmwareWindowTexts {
  const char* selectFileButton;
  const char* uploadButton;
  const char* fastProgrammingCheck;
  const char* closeButton;
};

inline constexpr FirmwareWindowTexts kFirmwareWindowTexts{
    .selectFileButton = "Выбрать файл",
    .uploadButton = "Обновить прошивку",
    .fastProgrammingCheck = "Быстрое программирование",
    .closeButton = "Закрыть",
};

struct ConverterSearchTexts {
  const char* foundLabel;
  const char* macColumn;
  const char* addressColumn;
  const char* maskColumn;
  const char* clearResultsButton;
  const char* parametersLabel;
  const char* addressLabel;
  const char* maskLabel;
  const char* speedLabel;
  const char* framingLabel;
  const char* applyButton;
  const char* ownAddressesLabel;
  const char* okButton;
  const char* cancelButton;
};

// "OK" in Latin letters here, unlike the password dialog's.
inline constexpr ConverterSearchTexts kConverterSearchTexts{
    .foundLabel = "Найденные устройства:",
    .macColumn = "MAC адрес",
    .addressColumn = "IP адрес",
    .maskColumn = "Маска подсети",
    .clearResultsButton = "Очистить результаты поиска",
    .parametersLabel = "Параметры выбраного устройства:",
    .addressLabel = "IP адрес",
    .maskLabel = "Маска подсети",
    .speedLabel = "Скорость COM-порта",
    .framingLabel = "Parity/data/stop",
    .applyButton = "Установить",
    .ownAddressesLabel = "IP адреса вашего компьютера:",
    .okButton = "OK",
    .cancelButton = "Отмена",
};

}  // namespace admin
