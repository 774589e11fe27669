#include "driver/equipment/equipment_documents.h"

#include "driver/equipment/customer_display_driver.h"
#include "platform/xml.h"

namespace driver::equipment {
namespace {

using platform::xml::Element;

const char* Boolean(bool value) { return value ? "true" : "false"; }

Element Parameter(std::string_view name, const char* caption, const char* type, const std::string& defaultValue,
                  const char* description) {
  Element p("Parameter");
  p.Set("Name", std::string(name))
      .Set("Caption", caption)
      .Set("TypeValue", type)
      .Set("DefaultValue", defaultValue)
      .Set("ReadOnly", "false")
      .Set("Description", description);
  return p;
}

Element& Choices(Element& parameter, const std::vector<std::pair<std::string, std::string>>& items) {
  Element& list = parameter.Add(Element("ChoiceList"));
  for (const auto& [value, caption] : items) {
    Element item("Item");
    item.Set("Value", value);
    item.text = caption;
    list.Add(std::move(item));
  }
  return parameter;
}

std::string Fault(const platform::xml::ParseError& fault) {
  return "XML не разобран: строка " + std::to_string(fault.line) + ", позиция " + std::to_string(fault.column) + ": " +
         fault.reason;
}

}  // namespace

std::string DriverDescriptionXml(const DriverEnvironment& environment) {
  Element d("DriverDescription");
  d.Set("Name", "VorlanCD: дисплей покупателя")
      .Set("Description",
           "Дисплеи покупателя VorlanCD (2 строки по 20 символов) на COM-порту, за Ethernet-конвертером "
           "или из settings.ini DisplayAdmin")
      .Set("EquipmentType", kEquipmentTypeRussian)
      .Set("IntegrationComponent", Boolean(false))
      .Set("MainDriverInstalled", Boolean(true))
      .Set("DriverVersion", environment.driverVersion)
      .Set("IntegrationComponentVersion", environment.driverVersion)
      .Set("IsEmulator", Boolean(false))
      .Set("LocalizationSupported", Boolean(false))
      .Set("AutoSetup", Boolean(false))
      .Set("DownloadURL", "")
      .Set("EnvironmentInformation", environment.system)
      .Set("LogIsEnabled", Boolean(false))
      .Set("LogPath", "");
  return platform::xml::Write(d);
}

std::string SettingsPageXml(const std::vector<std::string>& serialPorts) {
  namespace p = parameter;
  const ConnectionSettings defaults;
  Element settings("Settings");
  Element& page = settings.Add(Element("Page"));
  page.Set("Caption", "Подключение");

  Element& way = page.Add(Element("Group"));
  way.Set("Caption", "Способ подключения");
  Element type = Parameter(p::kConnectionType, "Способ подключения", "String", ParameterValue(defaults, p::kConnectionType),
                           "Как дисплей подключен к компьютеру");
  way.Add(Choices(type, {{"COM", "COM-порт"}, {"TCP", "Ethernet-конвертер (TCP)"},
                         {"INI", "Дисплей из settings.ini по логическому номеру"}}));

  Element& serial = page.Add(Element("Group"));
  serial.Set("Caption", "COM-порт");
  const std::string port = serialPorts.empty() ? defaults.port : serialPorts.front();
  Element portParameter = Parameter(p::kPort, "Порт", "String", port, "Последовательный порт дисплея");
  if (!serialPorts.empty()) {
    std::vector<std::pair<std::string, std::string>> items;
    for (const std::string& name : serialPorts) items.emplace_back(name, name);
    Choices(portParameter, items);
  }
  serial.Add(std::move(portParameter));
  Element speed = Parameter(p::kSpeed, "Скорость, бит/с", "Number", ParameterValue(defaults, p::kSpeed),
                            "Скорость порта, как настроено в дисплее");
  std::vector<std::pair<std::string, std::string>> speeds;
  for (const char* rate : {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})
    speeds.emplace_back(rate, rate);
  serial.Add(Choices(speed, speeds));

  Element& network = page.Add(Element("Group"));
  network.Set("Caption", "Ethernet-конвертер");
  network.Add(Parameter(p::kHost, "Адрес конвертера", "String", ParameterValue(defaults, p::kHost),
                        "IP-адрес или имя Ethernet-конвертера"));
  network.Add(Parameter(p::kTcpPort, "TCP-порт", "Number", ParameterValue(defaults, p::kTcpPort),
                        "TCP-порт конвертера"));

  Element& file = page.Add(Element("Group"));
  file.Set("Caption", "Дисплей из settings.ini");
  file.Add(Parameter(p::kLogicalNumber, "Логический номер", "Number", ParameterValue(defaults, p::kLogicalNumber),
                     "Номер дисплея (fNum), настроенного в DisplayAdmin; скорость и удержание соединения берутся из файла"));
  file.Add(Parameter(p::kSettingsFile, "Файл настроек", "String", "",
                     "Путь к settings.ini; пусто: файл установленного драйвера"));

  Element& display = page.Add(Element("Group"));
  display.Set("Caption", "Дисплей");
  Element keep = Parameter(p::kKeepConnection, "Не закрывать соединение", "Boolean",
                           ParameterValue(defaults, p::kKeepConnection),
                           "Держать порт или соединение открытым между текстами");
  display.Add(std::move(keep));
  Element codePage = Parameter(p::kCodePage, "Кодовая страница", "String", ParameterValue(defaults, p::kCodePage),
                               "Набор символов дисплея");
  display.Add(Choices(codePage, {{"1251", "windows-1251"}, {"866", "cp866"}}));
  Element alignment = Parameter(p::kAlignment, "Выравнивание строк", "String", ParameterValue(defaults, p::kAlignment),
                                "Как строка встает в ряд из 20 символов");
  display.Add(Choices(alignment, {{"Center", "По центру"}, {"Left", "По левому краю"}}));
  return platform::xml::Write(settings);
}

std::string CustomerDisplayOptionsXml() {
  Element o("CustomerDisplayOptions");
  o.Set("Columns", std::to_string(kColumns))
      .Set("Rows", std::to_string(kRows))
      .Set("DisplayText", Boolean(true))
      .Set("DisplayGraphics", Boolean(false))
      .Set("DisplayQRCode", Boolean(false))
      .Set("DisplayHTML", Boolean(false))
      .Set("DisplayStatus", Boolean(false))
      .Set("DisplayWorkplaceStatus", Boolean(false))
      .Set("DisplayInteractiveMode", Boolean(false));
  return platform::xml::Write(o);
}

std::string AdditionalActionsXml() {
  Element actions("Actions");
  actions.Add(Element("Action")).Set("Name", std::string(kShowDateTimeAction)).Set("Caption", "Показать дату и время");
  actions.Add(Element("Action")).Set("Name", std::string(kClearAction)).Set("Caption", "Очистить дисплей");
  return platform::xml::Write(actions);
}

bool IsCustomerDisplayType(const std::string& type) {
  return type == kEquipmentTypeRussian || type == kEquipmentTypeEnglish;
}

bool ReadConnectionParameters(const std::string& xml, ConnectionSettings& settings, std::string& error) {
  Element root;
  platform::xml::ParseError fault;
  if (!platform::xml::Parse(xml, root, fault)) {
    error = "Параметры подключения не прочитаны: " + Fault(fault);
    return false;
  }
  if (root.name != "Parameters") {
    error = "Параметры подключения не прочитаны: корневой элемент «" + root.name + "» вместо «Parameters»";
    return false;
  }
  ConnectionSettings read = settings;
  for (const Element& p : root.children) {
    if (p.name != "Parameter") continue;
    const std::string* name = p.Attribute("Name");
    const std::string* value = p.Attribute("Value");
    if (name == nullptr) continue;
    if (!SetConnectionParameter(read, *name, value != nullptr ? *value : std::string(), error)) return false;
  }
  settings = read;
  return true;
}

bool CheckXml(const std::string& xml, std::string& error) {
  Element root;
  platform::xml::ParseError fault;
  if (platform::xml::Parse(xml, root, fault)) return true;
  error = Fault(fault);
  return false;
}

}  // namespace driver::equipment
