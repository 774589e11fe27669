// displayctl display: the displays of a settings file as DisplayAdmin shows them, and the
// changes its editor makes, with the same rules: a new display's defaults and number, the
// most rows an add makes, the record the controls apply, and the save that rereads the
// file, keeps its other bytes and replaces it as one whole.
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "admin/core/display_list.h"
#include "admin/core/main_window_model.h"
#include "admin/core/password_store.h"
#include "cli/command.h"
#include "cli/entered_password.h"
#include "cli/failure.h"
#include "cli/option_parser.h"
#include "cli/printable_text.h"
#include "cli/running_display_admin.h"
#include "cli/text_columns.h"
#include "cli/translate.h"
#include "driver/core/display_sections.h"
#include "platform/console.h"
#include "platform/crypto.h"
#include "platform/profile.h"

namespace cli {
namespace {

namespace key = settings_ini;

// The limits of DisplayAdmin's fields: five digits for the number, seven characters for the
// speed; a TCP port is what TCP has.
constexpr std::int64_t kMostNumber = 99999;
constexpr std::int64_t kMostBaudRate = 9999999;
constexpr std::int64_t kMostTcpPort = 65535;

constexpr char kPromptEnter[] = "Введите пароль: ";

// What a change command was given.
struct Changes {
  std::optional<std::string> port, host;
  std::optional<std::int64_t> baudRate, tcpPort, number;
  std::optional<bool> keepConnection;
};

struct Request {
  std::string settings;
  Changes changes;
  std::optional<std::int64_t> section;
  bool passwordStdin = false;
  std::vector<std::string> words;
};

// The options of `display COMMAND`; `changes` for add and set, `choose` for set and remove.
bool ParseRequest(const std::vector<std::string>& args, bool changes, bool choose, Request& request, int& status) {
  OptionParser parser;
  parser.Settings(request.settings);
  if (changes) {
    Changes& c = request.changes;
    parser.Text("--port", c.port);
    parser.Number("--speed", 1, kMostBaudRate, c.baudRate);
    parser.Text("--host", c.host);
    parser.Number("--tcp-port", 1, kMostTcpPort, c.tcpPort);
    parser.YesNo("--keep", "--no-keep", c.keepConnection);
    parser.Number("--number", 0, kMostNumber, c.number);
  }
  if (choose) parser.Number("--section", 0, admin::kDisplayRecordCount - 1, request.section);
  if (changes || choose) parser.Flag("--password-stdin", request.passwordStdin);
  parser.MostWords(choose ? 1 : 0);
  std::string error;
  if (!parser.Parse(args, request.words, error)) {
    status = UsageError(error);
    return false;
  }
  // A display has a serial port or a converter, never both.
  const Changes& c = request.changes;
  const std::pair<const char*, bool> serial[] = {{"--port", c.port.has_value()}, {"--speed", c.baudRate.has_value()}};
  const std::pair<const char*, bool> network[] = {{"--host", c.host.has_value()}, {"--tcp-port", c.tcpPort.has_value()}};
  for (const auto& [s, sGiven] : serial)
    for (const auto& [n, nGiven] : network)
      if (sGiven && nGiven) {
        status = UsageError(Fill(Tr("%s and %s exclude each other"), {s, n}));
        return false;
      }
  if (choose && request.words.empty() && !request.section) {
    status = UsageError(Tr("which display: give its number or --section N"));
    return false;
  }
  return true;
}

// The settings file as DisplayAdmin reads it before a change; false with the exit status.
bool OpenSettings(const Request& request, platform::ProfileFile& settings, int& status) {
  settings = platform::ProfileFile(request.settings);
  std::string error;
  if (settings.Reload(error)) return true;
  status = Fail(request.settings + ": " + error);
  return false;
}

// A settings password, when one is set, entered as «password check» takes it.
bool PasswordEntered(const Request& request, platform::ProfileFile& settings, int& status) {
  const admin::StoredPassword stored = admin::ReadStoredPassword(settings.Content());
  if (!stored.IsSet()) return true;
  std::string entered;
  const platform::crypto::WipeOnExit wipe(entered);
  if (!platform::console::ReadSecretLine(request.passwordStdin ? "" : kPromptEnter, entered)) {
    status = Fail(Tr("the settings are protected by a password, and none was entered; nothing changed"));
    return false;
  }
  if (!admin::PasswordMatches(stored, entered)) {
    status = Fail(Tr("the password does not match; nothing changed"));
    return false;
  }
  KeepInHashForm(settings, stored, entered);
  return true;
}

// The row a command acts on: by logical number, by section index, or both (they must agree).
bool ChosenRow(const Request& request, const admin::DisplayList& list, int& row, int& status) {
  const std::string& path = request.settings;
  if (request.section) {
    row = static_cast<int>(*request.section);
    if (row >= list.Rows()) {
      status = Fail(Fill(Tr("%s: DisplayAdmin shows no display in %s"), {path, key::DisplaySectionName(row)}),
                    kExitNoSuchDisplay);
      return false;
    }
  }
  if (request.words.empty()) return true;
  const auto number = ParseWholeNumber(request.words[0], INT32_MIN, INT32_MAX);
  if (!number) {
    status = UsageError(Fill(Tr("\"%s\" is no display number"), {request.words[0]}));
    return false;
  }
  if (request.section) {
    if (list.Record(row).fNum == *number) return true;
    status = Fail(Fill(Tr("%s holds display %s, not %s"),
                       {key::DisplaySectionName(row), std::to_string(list.Record(row).fNum), request.words[0]}));
    return false;
  }
  std::vector<int> rows;
  for (int i = 0; i < list.Rows(); ++i)
    if (list.Record(i).fNum == *number) rows.push_back(i);
  if (rows.empty()) {
    status = Fail(Fill(Tr("%s: no display has the number %s"), {path, request.words[0]}), kExitNoSuchDisplay);
    return false;
  }
  if (rows.size() > 1) {
    std::string sections;
    for (int i : rows) sections += (sections.empty() ? "" : ", ") + key::DisplaySectionName(i);
    status = Fail(Fill(Tr("the number %s is in more than one section (%s): choose one with --section N"),
                       {request.words[0], sections}));
    return false;
  }
  row = rows[0];
  return true;
}

// The record's connection as a row shows it; the names come from the file, shown, never obeyed.
std::string Connection(const admin::TVesInfo& r) {
  if (admin::LinkKindOf(r) == settings_ini::LinkKind::Tcp)
    return "tcp " + PrintableText(r.fHost) + ":" + std::to_string(r.fTCPPort);
  const std::string port = PrintableText(r.fComPortName);
  return "serial " + (port.empty() ? std::string(Tr("(none)")) : port) + " " + std::to_string(r.fComBaudRate);
}

std::string Table(const admin::DisplayList& list, int from, int to) {
  std::vector<std::vector<std::string>> rows{{Tr("INDEX"), Tr("NUMBER"), Tr("MODEL"), Tr("KEEP"), Tr("CONNECTION")}};
  for (int i = from; i < to; ++i) {
    const admin::TVesInfo& r = list.Record(i);
    rows.push_back({std::to_string(i), std::to_string(r.fNum), std::to_string(r.fType),
                    r.fLeaveConnect != 0 ? Tr("yes") : Tr("no"), Connection(r)});
  }
  return AlignColumns(rows, {"", 1, {6, 8, 6, 5}});
}

// The display sections DisplayAdmin does not load, since they lie after a missing one, and
// that its next save erases (up to VORLANCD100).
std::vector<std::string> SectionsPastTheList(const platform::Profile& settings, int rows) {
  std::vector<std::string> past;
  for (int i = rows + 1; i < admin::kDisplayRecordCount; ++i)
    if (settings.HasSection(key::DisplaySectionName(i))) past.push_back(key::DisplaySectionName(i));
  return past;
}

// The editor's fields of `record` with the given changes typed in.
admin::EditorFields WithChanges(const admin::TVesInfo& record, const Changes& c) {
  admin::EditorFields fields = admin::EditorFieldsOf(record);
  if (c.port || c.baudRate) fields.linkKind = settings_ini::LinkKind::Serial;
  if (c.host || c.tcpPort) fields.linkKind = settings_ini::LinkKind::Tcp;
  if (c.port) fields.comPortName = *c.port;
  if (c.host) fields.host = *c.host;
  if (c.baudRate) fields.baudRateText = std::to_string(*c.baudRate);
  if (c.tcpPort) fields.tcpPortText = std::to_string(*c.tcpPort);
  if (c.keepConnection) fields.keepConnection = *c.keepConnection;
  if (c.number) fields.numText = std::to_string(*c.number);
  return fields;
}

// What `set` changes of a display reached the other way: its speed is no field of a display
// behind a converter, nor its TCP port one of a serial display (the window greys them out).
bool FitsTheConnection(const admin::TVesInfo& record, const Changes& c, int& status) {
  using settings_ini::LinkKind;
  const settings_ini::LinkKind linkKind = admin::LinkKindOf(record);
  const char* option = nullptr;
  if (linkKind == settings_ini::LinkKind::Tcp && c.baudRate && !c.port) option = "--speed";
  if (linkKind == settings_ini::LinkKind::Serial && c.tcpPort && !c.host) option = "--tcp-port";
  if (option == nullptr) return true;
  status = Fail(Fill(linkKind == settings_ini::LinkKind::Tcp ? Tr("display %s is behind a converter: %s is for a serial display "
                                                      "(with --port it becomes one)")
                                                 : Tr("display %s is on a serial port: %s is for a display behind a "
                                                      "converter (with --host it becomes one)"),
                     {std::to_string(record.fNum), option}));
  return false;
}

// Saves as DisplayAdmin's "Сохранить" does, then says what the change means for the others
// who read or write the file.
int Save(admin::DisplayList& list, platform::ProfileFile& settings, const admin::GlobalFlags& flags,
         const std::vector<std::string>& erased, const std::string& shown) {
  std::string error;
  if (!list.Save(settings, flags, error)) return Fail(settings.Path() + ": " + error);
  std::cout << shown << std::flush;
  for (const std::string& section : erased)
    Tell(Fill(Tr("note: %s lay after a missing section and is erased, as DisplayAdmin's save erases it"), {section}));
  for (const std::string& warning : RunningDisplayAdminWarnings(settings.Path())) Tell(warning);
  Tell(Tr("1C:Enterprise reads the change when it creates the component again (in a new session, for instance)"));
  return kExitOk;
}

int List(const std::vector<std::string>& args) {
  Request request;
  int status = kExitOk;
  if (!ParseRequest(args, false, false, request, status)) return status;
  // A file that is not there is most likely a wrong path here: named with the reason.
  // The same reading as the driver's; the tool's own rules decide where its list ends.
  std::string error;
  const std::optional<platform::Profile> read = driver::core::ReadSettingsFile(request.settings, error);
  if (!read) return Fail(request.settings + ": " + error);
  const platform::Profile& settings = *read;
  admin::DisplayList list;
  list.Load(settings);
  std::cout << Table(list, 0, list.Rows()) << std::flush;
  for (const std::string& section : SectionsPastTheList(settings, list.Rows()))
    Tell(Fill(Tr("note: %s lies after the missing %s: DisplayAdmin does not show it, and its next save erases it"),
              {section, key::DisplaySectionName(list.Rows())}));
  return kExitOk;
}

// add, set and remove: the file read, the password asked, the change made, the list saved.
int Change(const std::vector<std::string>& args, const std::string& command) {
  const bool changes = command != "remove", choose = command != "add";
  Request request;
  int status = kExitOk;
  if (!ParseRequest(args, changes, choose, request, status)) return status;
  platform::ProfileFile settings("");
  if (!OpenSettings(request, settings, status) || !PasswordEntered(request, settings, status)) return status;
  admin::DisplayList list;
  const admin::GlobalFlags flags = list.Load(settings.Content());
  const std::vector<std::string> erased = SectionsPastTheList(settings.Content(), list.Rows());

  int row = -1;
  if (command == "add") {
    const auto added = list.Add();
    if (!added)
      return Fail(Fill(Tr("%s holds %s displays, and DisplayAdmin adds none past %s; nothing added"),
                       {request.settings, std::to_string(list.Rows()), std::to_string(admin::kMostRowsByAdd)}));
    row = *added;
  } else if (!ChosenRow(request, list, row, status)) {
    return status;
  }
  if (command == "remove") {
    const admin::TVesInfo removed = list.Record(row);
    list.Remove(row);
    return Save(list, settings, flags, erased,
                Fill(Tr("removed display %s of %s; the displays after it moved up one section"),
                     {std::to_string(removed.fNum), key::DisplaySectionName(row)}) +
                    "\n");
  }
  if (command == "set" && !FitsTheConnection(list.Record(row), request.changes, status)) return status;
  if (const auto refused = list.Apply(row, WithChanges(list.Record(row), request.changes)))
    return Fail(admin::NotAnIntegerText(refused->text));
  return Save(list, settings, flags, erased, Table(list, row, row + 1));
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError(Tr("display needs a subcommand"));
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "list") return List(rest);
  if (args[0] == "add" || args[0] == "set" || args[0] == "remove") return Change(rest, args[0]);
  return UsageError(Fill(Tr("unknown display subcommand \"%s\""), {args[0]}));
}

const CommandRegistrar registrar({
    "display",
    std::string("display list [--settings FILE]\t") + Tr("show the displays as DisplayAdmin shows them") +
        "\ndisplay add [--port DEV] [--speed N] [--host HOST] [--tcp-port N] [--keep | --no-keep] [--number N] "
        "[--settings FILE] [--password-stdin]\t" +
        Tr("add a display with the defaults of DisplayAdmin's add") +
        "\ndisplay set (NUMBER | --section N) [--port DEV] [--speed N] [--host HOST] [--tcp-port N] [--keep | --no-keep] "
        "[--number N] [--settings FILE] [--password-stdin]\t" + Tr("change a display") +
        "\ndisplay remove (NUMBER | --section N) [--settings FILE] [--password-stdin]\t" + Tr("remove a display"),
    Run,
    std::string("--port DEV\t") + Tr("a display on the serial port DEV (add: the system's first serial port, else COM1)") +
        "\n--speed N\t" + Tr("its speed in bit/s (add: 9600)") + "\n--host HOST\t" +
        Tr("a display behind the converter at HOST (add: 192.168.0.200)") + "\n--tcp-port N\t" +
        Tr("the converter's TCP port (add: 20108)") + "\n--keep, --no-keep\t" +
        Tr("keep the connection open between texts, or not (add: --keep)") + "\n--number N\t" +
        Tr("the logical number, 0 to 99999 (add: one above the largest)") + "\n--section N\t" +
        Tr("the display of section VORLANCDN, where a number is in more than one section") +
        "\n--settings FILE\t" + Tr("the settings file (default: settings.ini beside displayctl)") +
        "\n--password-stdin\t" + Tr("read the settings password from the first line of standard input, without a prompt") +
        "\n" +
        Tr("A change is saved as DisplayAdmin saves: every display is written back, the rest of the file stays as it "
           "is, and the file keeps its owner and mode. When the settings are protected by a password, it is asked as "
           "\"password check\" asks it. A DisplayAdmin that edits the same file overwrites the change at its next save: "
           "a warning says so. 1C:Enterprise reads the change when it creates the component again."),
});

}  // namespace
}  // namespace cli
