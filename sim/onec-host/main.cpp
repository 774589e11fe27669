// onec-host: the host platform's side of an external component, for trying the driver
// without the platform and for tests. See Usage().
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "driver/addin_identity.h"
#include "platform/program_args.h"
#include "platform/com/activation.h"
#include "sim/onec-host/component_session.h"
#include "sim/onec-host/host_connection.h"

namespace {

constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

void Usage() {
  std::fputs(
      "usage: onec-host [options] send KEY TEXT   call SentText, print its answer\n"
      "       onec-host [options] version         read GetVersion, print it\n"
      "       onec-host register MODULE            run the module's DllRegisterServer\n"
      "       onec-host unregister MODULE          run the module's DllUnregisterServer\n"
      "options:\n"
      "  --progid NAME    the component's ProgID (default AddIn.VorlanDCComSrv)\n"
      "  --english        find members by their English names\n"
      "  --trace          print what the component called on the host's connection\n"
      "  --refuse NAME    do not offer IErrorLog, IPropertyProfile, IStatusLine or IAsyncEvent\n"
      "  --skip-done      release the component without calling Done\n"
      "The registry store is $VORLANCD_REGISTRY (default ~/.local/share/vorlancd/classes.reg).\n",
      stderr);
}

int Failure(const std::string& message) {
  std::fprintf(stderr, "onec-host: %s\n", message.c_str());
  return kFailed;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "onec-host: %s\n", message.c_str());
  Usage();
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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
  std::string progId = driver::kVersionIndependentProgId;
  bool trace = false, english = false, skipDone = false;
  std::set<std::string> refused;
  std::vector<std::string> words;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--progid" || arg == "--refuse") {
      if (i + 1 == args.size()) return UsageError(arg + " needs a value");
      const std::string& value = args[++i];
      if (arg == "--progid") {
        progId = value;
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
      Usage();
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return UsageError("unknown option " + arg);
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) return UsageError("no command");
  const std::string& command = words[0];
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
  {
    onec_host::ComponentSession session(connection);
    ok = session.Start(progId, error);
    if (ok) ok = command == "send" ? session.Send(words[1], words[2], english, output, error)
                                   : session.Version(english, output, error);
    if (ok) std::printf("%s\n", output.c_str());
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
  return ok ? 0 : Failure(error);
}
