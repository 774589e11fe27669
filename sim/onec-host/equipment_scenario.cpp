/*
 * Plays a full working day of a display driver in one run: start, description, settings,
 * connection, sale texts, test, extra actions and disconnection. One flag, `ok`, links the steps,
 * so after a failure the remaining calls are skipped, except those that disconnect a device
 * already connected. The driver's answers gather in the library object, whose lines are copied out
 * before the session is finished.
 */
#include "sim/onec-host/equipment_scenario.h"

#include "sim/onec-host/native_session.h"

namespace onec_host {
namespace {

using namespace native_abi;

constexpr const char* kApplicationInformation =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ApplicationSettings ApplicationName=\"Розница\" "
    "ApplicationVersion=\"2.3.15.1\"/>";

// Which of its two families of methods the library calls.
struct Family {
  bool classic;
};

// `id` can be filled even when this returns false, for example when Open succeeds and
// OutputParameters then fails. The caller relies on that to disconnect such a device.
bool ConnectDevice(EquipmentLibrary& library, Family family, const EquipmentParameters& parameters, std::string& id) {
  if (family.classic) return library.SetParameters(parameters) && library.Open(id) && library.OutputParameters(id);
  return library.Connect(parameters, id) && library.DisplayOptions(id);
}

bool DisconnectDevice(EquipmentLibrary& library, Family family, const std::string& id) {
  return family.classic ? library.Close(id) : library.Disconnect(id);
}

// Calls a host may make wrongly; each must be an answer, never a crash, and every string given
// back.
void WrongCalls(EquipmentLibrary& library, bool english, const std::string& id) {
  const std::u16string show = english ? u"StringOutputOnCustomerDisplay" : u"ВывестиСтрокуНаДисплейПокупателя";
  std::u16string idText(id.begin(), id.end()), text = u"x";
  std::string answer, lastError;
  // One parameter where the method takes two. The variants use the strings declared above, which
  // must outlive every call here.
  std::vector<Variant> one(1, EmptyVariant());
  SetString(one[0], idText);
  library.RawCall(show, one, answer);
  // Asked after each wrong call so that the log pairs the error with its cause. The answers do not
  // affect the scenario's result.
  library.LastError(lastError);
  std::vector<Variant> blob(2, EmptyVariant());
  SetString(blob[0], idText);
  // The right count, but the text slot is marked as binary data.
  blob[1].type = kBlob;
  library.RawCall(show, blob, answer);
  library.LastError(lastError);
  std::vector<Variant> number(2, EmptyVariant());
  // A number in the place of the device id string.
  SetValue(number[0], kI4, int32_t{999});
  SetString(number[1], text);
  library.RawCall(show, number, answer);
  library.LastError(lastError);
}

}  // namespace

std::vector<std::u16string> SaleTexts() {
  // The texts differ in form as well: a plain line feed, a carriage return with line feed, and
  // outer spaces with a no-break space inside the total.
  return {u"Молоко ультрапастеризованное 3,2% 1 л\nИтого: 89,90",
          u"Хлеб «Бородинский» нарезка 400 г\r\nИтого: 142,40",
          u"  Сыр «Российский» весовой 0,452 кг  \nИтого: 1\u00A0234,50  "};
}

int PlayEquipment(const EquipmentRun& run, std::vector<std::string>& lines, std::string& error) {
  NativeSession session;
  bool ok = session.Start(run.module, error);
  if (!ok) return 1;
  {
    // The inner block ends the library's life before the session it refers to is finished.
    EquipmentLibrary library(session, run.english);
    int32_t revision = 0;
    ok = library.InterfaceRevision(revision);
    // Both sides must be above 4002 for the newer methods: driver 4005 with library 4008 uses
    // them, driver 4005 with library 4002 does not. If the revision could not be read, the choice
    // has no effect, as no device gets connected.
    const Family family{!ok || revision <= kClassicRevision || run.libraryRevision <= kClassicRevision};
    if (ok && family.classic) ok = library.VersionNumber();
    ok = ok && library.Description();
    if (ok && !family.classic) ok = library.ApplicationInformation(kApplicationInformation);
    ok = ok && library.SettingsPage(family.classic) && library.AdditionalActions();
    std::string first, second;
    ok = ok && ConnectDevice(library, family, run.parameters, first);
    if (ok && !run.second.empty()) ok = ConnectDevice(library, family, run.second, second);
    for (const std::u16string& text : SaleTexts()) {
      ok = ok && library.Show(first, text);
      if (ok && !second.empty()) ok = library.Show(second, text);
    }
    // An empty text is shown on purpose as a separate case from Clear.
    ok = ok && library.Show(first, u"");
    ok = ok && library.Clear(first);
    if (ok && !second.empty()) ok = library.Clear(second);
    // DeviceTest takes no inputs, so the classic family sends the parameters again first; the
    // newer test carries them itself.
    if (ok) ok = family.classic ? library.SetParameters(run.parameters) && library.DeviceTest() : library.Test(run.parameters);
    for (const std::string& action : run.actions) ok = ok && library.Action(action);
    if (ok && run.wrongCalls) WrongCalls(library, run.english, first);
    // The call stands left of && so that it runs even when `ok` is already false; the other order
    // would leave the device connected.
    if (!first.empty()) ok = DisconnectDevice(library, family, first) && ok;
    if (!second.empty()) {
      // The other display goes on by itself.
      ok = ok && library.Show(second, u"Второй дисплей\nработает");
      ok = DisconnectDevice(library, family, second) && ok;
    }
    ok = ok && library.DocumentsPassed();
    lines = library.Lines();
  }
  std::string finishError;
  // Runs after failed steps too. The trace is read afterwards, and only its memory manager lines
  // join the output.
  const bool finished = session.Finish(false, finishError);
  for (const std::string& line : session.Trace())
    if (line.rfind("memory manager:", 0) == 0) lines.push_back(line);
  // `error` is set here only for a failed finish; when a step failed, the reason is in `lines`.
  if (!finished) {
    error = finishError;
    return 1;
  }
  return ok ? 0 : 1;
}

}  // namespace onec_host
