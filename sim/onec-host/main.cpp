// onec-host: the host platform's side of an external component, for trying the driver
// without the platform and for tests. See Usage().
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cli/send_command_line.h"
#include "driver/component/addin_identity.h"
#include "platform/closed_pipe.h"
#include "platform/file_read.h"
#include "platform/com/activation.h"
#include "platform/module_path.h"
#include "platform/program_args.h"
#include "sim/onec-host/component_manifest.h"
#include "sim/onec-host/component_session.h"
#include "sim/onec-host/equipment_scenario.h"
#include "sim/onec-host/host_connection.h"
#include "sim/onec-host/native_session.h"
#include "vorlan/package_version.h"

namespace {

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// The exit status of a send whose call went through: as the component answered, like
// displayctl send's.
int AnswerStatus(const std::string& answer) {
  int32_t code = 0;
  const auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), code);
  const bool number = !answer.empty() && error == std::errc() && end == answer.data() + answer.size();
  return number ? cli::SendExitStatus(code) : kFailed;
}

// The usage, to standard output when asked for, else with an error to standard error.
void Usage(std::FILE* to) {
  std::fputs(
      "usage: onec-host [options] send KEY TEXT  call SentText, print its answer\n"
      "       onec-host [options] version        read GetVersion, print it\n"
      "       onec-host register MODULE          run the module's DllRegisterServer\n"
      "       onec-host unregister MODULE        run the module's DllUnregisterServer\n"
      "       onec-host --native MODULE [options] send KEY TEXT\n"
      "       onec-host --native MODULE [options] (version | settings | members)\n"
      "                                          the same through a Native API module;\n"
      "                                          settings reads SettingsFile, members\n"
      "                                          calls every method\n"
      "       onec-host --equipment MODULE [--revision N] [--english]\n"
      "                 [--set NAME=VALUE]... [--second NAME=VALUE]...\n"
      "                 [--action NAME]... [--wrong-calls]\n"
      "                                          play 1C's equipment library with a\n"
      "                                          customer-display driver: description,\n"
      "                                          settings page, connect, a sale, test,\n"
      "                                          disconnect; --set: the connection's\n"
      "                                          parameters, --second: a 2nd display;\n"
      "                                          --revision 4002: the classic methods\n"
      "\\n in TEXT starts the next line, \\\\ is a backslash. The exit status of send is\n"
      "0 when the answer is 0, 8 when it is 8, else 1; 2 is wrong usage.\n"
      "options:\n"
      "  --progid NAME    the component's ProgID (default AddIn.VorlanDCComSrv)\n"
      "  --native MODULE  a Native API module, or the directory of an unpacked\n"
      "                   component ZIP (the module for this system is picked from its\n"
      "                   MANIFEST.XML)\n"
      "  --settings PATH  (Native) set SettingsFile before the command\n"
      "  --english        find members by their English names\n"
      "  --trace          print what the component called on the host's connection\n"
      "  --refuse NAME    do not offer IErrorLog, IPropertyProfile, IStatusLine or\n"
      "                   IAsyncEvent\n"
      "  --skip-done      release the component without calling Done\n"
      "  --version        print the version\n"
      "The registry store is $VORLANCD_REGISTRY (default\n"
      "~/.local/share/vorlancd/classes.reg).\n",
      to);
}

int Failure(const std::string& message) {
  std::fprintf(stderr, "onec-host: %s\n", message.c_str());
  return kFailed;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "onec-host: %s\n", message.c_str());
  Usage(stderr);
  return kBadUsage;
}

int Registration(const std::string& module, bool unregister) {
  const com::HRESULT hr = com::CallServerRegistration(module, unregister);
  if (com::Failed(hr)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    std::string message = std::string(unregister ? "DllUnregisterServer" : "DllRegisterServer") + " failed: " + code;
    const std::string why = com::LastLoadError();
    if (!why.empty() && (hr == com::CO_E_DLLNOTFOUND || hr == com::CO_E_ERRORINDLL)) message += " (" + why + ")";
    return Failure(message);
  }
  std::printf("%s %s\n", unregister ? "unregistered" : "registered", module.c_str());
  return 0;
}

// A module file, or the directory of an unpacked component ZIP whose manifest names one
// for this system. Empty, with the reason, when the manifest names none.
std::string NativeModulePath(const std::string& given, std::string& error) {
  const std::string manifestPath = platform::JoinPath(given, "MANIFEST.XML");
  std::string manifest, unreadable;
  constexpr std::size_t kMaxManifest = 1024 * 1024;
  if (platform::ReadRegularFile(manifestPath, kMaxManifest, manifest, unreadable) != platform::FileReadStatus::Read)
    return given;
  const auto path = onec_host::NativeModuleFor(onec_host::ReadManifest(manifest), onec_host::HostOs(),
                                               onec_host::HostArch());
  if (!path) {
    error = manifestPath + " names no native module for " + onec_host::HostOs() + " " + onec_host::HostArch();
    return {};
  }
  return platform::JoinPath(given, *path);
}

int RunNative(const std::string& module, const std::vector<std::string>& words, const std::string* settings,
              bool english, bool trace, bool skipDone) {
  std::string error;
  const std::string path = NativeModulePath(module, error);
  if (path.empty()) return Failure(error);
  std::vector<std::string> output;
  bool ok;
  int status = 0;
  onec_host::NativeSession session;
  {
    ok = session.Start(path, error);
    if (ok && settings != nullptr) ok = session.SetSettingsFile(*settings, english, error);
    std::string answer;
    const std::string& command = words[0];
    if (ok && command == "send") {
      ok = session.Send(words[1], cli::UnescapeLineBreaks(words[2]), english, answer, error);
      output.push_back(answer);
      if (ok) status = AnswerStatus(answer);
    } else if (ok && command == "version") {
      ok = session.Version(english, answer, error);
      output.push_back(answer);
    } else if (ok && command == "settings") {
      ok = session.SettingsFile(english, answer, error);
      output.push_back(answer);
    } else if (ok) {
      ok = session.Members(output, error);
    }
    // The object is shut down and destroyed whatever the command did.
    std::string finishError;
    if (!session.Finish(skipDone, finishError) && ok) {
      ok = false;
      error = finishError;
    }
  }
  if (ok)
    for (const std::string& line : output) std::printf("%s\n", line.c_str());
  if (trace)
    for (const std::string& line : session.Trace()) std::printf("trace: %s\n", line.c_str());
  std::fflush(stdout);
  return ok ? status : Failure(error);
}

}  // namespace

// NAME=VALUE into the parameter list; false when there is no "=".
bool AddParameter(const std::string& given, onec_host::EquipmentParameters& to) {
  const size_t equals = given.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  to.emplace_back(given.substr(0, equals), given.substr(equals + 1));
  return true;
}

int RunEquipment(const std::vector<std::string>& args) {
  onec_host::EquipmentRun run;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool valued = arg == "--equipment" || arg == "--revision" || arg == "--set" || arg == "--second" ||
                        arg == "--action";
    if (valued && i + 1 == args.size()) return UsageError(arg + " needs a value");
    if (arg == "--equipment") {
      run.module = args[++i];
    } else if (arg == "--revision") {
      const std::string& value = args[++i];
      int32_t revision = 0;
      const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), revision);
      if (value.empty() || fault != std::errc() || end != value.data() + value.size())
        return UsageError("--revision takes a number");
      run.libraryRevision = revision;
    } else if (arg == "--set" || arg == "--second") {
      if (!AddParameter(args[++i], arg == "--set" ? run.parameters : run.second))
        return UsageError(arg + " takes NAME=VALUE");
    } else if (arg == "--action") {
      run.actions.push_back(args[++i]);
    } else if (arg == "--english") {
      run.english = true;
    } else if (arg == "--wrong-calls") {
      run.wrongCalls = true;
    } else {
      return UsageError("unknown option " + arg + " for an equipment driver");
    }
  }
  std::string error;
  run.module = NativeModulePath(run.module, error);
  if (run.module.empty()) return Failure(error);
  std::vector<std::string> lines;
  const int status = onec_host::PlayEquipment(run, lines, error);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return error.empty() ? status : Failure(error);
}

int main(int argc, char** argv) {
  // Its report comes last: a reader that went away must not turn the exit status into a signal.
  platform::IgnoreClosedPipes();
  const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
  if (std::find(args.begin(), args.end(), "--equipment") != args.end()) {
    if (std::find(args.begin(), args.end(), "--help") == args.end() && std::find(args.begin(), args.end(), "-h") == args.end())
      return RunEquipment(args);
  }
  std::string progId = driver::component::kVersionIndependentProgId;
  bool trace = false, english = false, skipDone = false;
  std::string nativeModule, settings;
  bool native = false, setSettings = false;
  std::set<std::string> refused;
  std::vector<std::string> words;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--progid" || arg == "--refuse" || arg == "--native" || arg == "--settings") {
      if (i + 1 == args.size()) return UsageError(arg + " needs a value");
      const std::string& value = args[++i];
      if (arg == "--progid") {
        progId = value;
      } else if (arg == "--native") {
        native = true;
        nativeModule = value;
      } else if (arg == "--settings") {
        setSettings = true;
        settings = value;
      } else if (value == "IErrorLog" || value == "IPropertyProfile" || value == "IStatusLine" ||
                 value == "IAsyncEvent") {
        refused.insert(value);
      } else {
        return UsageError("the host offers no interface " + value);
      }
    } else if (arg == "--trace") {
      trace = true;
    } else if (arg == "--english") {
      english = true;
    } else if (arg == "--skip-done") {
      skipDone = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("%s\n", vorlan::VersionLine("onec-host").c_str());
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return UsageError("unknown option " + arg);
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) return UsageError("no command");
  const std::string& command = words[0];
  if (native) {
    if (command == "send" && words.size() != 3) return UsageError("send takes KEY and TEXT");
    if (command != "send" && command != "version" && command != "settings" && command != "members")
      return UsageError("unknown command " + command + " for a Native module");
    if (command != "send" && words.size() != 1) return UsageError(command + " takes nothing");
    return RunNative(nativeModule, words, setSettings ? &settings : nullptr, english, trace, skipDone);
  }
  if (setSettings) return UsageError("--settings is for a Native module");
  if (command == "register" || command == "unregister") {
    if (words.size() != 2) return UsageError(command + " takes the module's path");
    return Registration(words[1], command == "unregister");
  }
  if (command != "send" && command != "version") return UsageError("unknown command " + command);
  if (command == "send" && words.size() != 3) return UsageError("send takes KEY and TEXT");
  if (command == "version" && words.size() != 1) return UsageError("version takes nothing");

  onec_host::HostConnection connection(refused);
  std::string error, output;
  bool ok;
  int status = 0;
  {
    onec_host::ComponentSession session(connection);
    ok = session.Start(progId, error);
    if (ok) ok = command == "send" ? session.Send(words[1], cli::UnescapeLineBreaks(words[2]), english, output, error)
                                   : session.Version(english, output, error);
    if (ok) std::printf("%s\n", output.c_str());
    if (ok && command == "send") status = AnswerStatus(output);
    // The component is shut down and released whatever the command did.
    std::string finishError;
    if (!session.Finish(skipDone, finishError) && ok) {
      ok = false;
      error = finishError;
    }
  }
  if (trace)
    for (const std::string& line : connection.Trace()) std::printf("trace: %s\n", line.c_str());
  std::fflush(stdout);
  return ok ? status : Failure(error);
}
