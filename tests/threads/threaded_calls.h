#pragma once
// One component object, or the table behind the module's exports, called from several
// threads at once, as a host with threads of its own calls it: texts sent to display 5 and
// display 6 (both over TCP; 6 keeps its link), mixed with changes of the settings (the
// Native SettingsFile, the COM Init, vr1 and aso1) and reads of a property. Plain code
// without a test framework: the Linux tests call it, and a Windows program built from it
// runs under Wine.
#include <string>
#include <vector>

namespace threads_testing {

struct ThreadedCalls {
  int threads = 8;
  int rounds = 40;  // calls per thread
};

// What the calls answered: "5 t3 r17" for each text sent to display 5 that answered 0,
// and a line for every other answer.
struct CallsOutcome {
  std::vector<std::string> sent;
  std::vector<std::string> problems;
};

// The text thread `thread` sends in round `round`: short, so it shows as it stands on row 1.
std::string TextOf(int thread, int round);

// settings.ini with display 5 on 127.0.0.1:`port5` and display 6, which keeps its link, on
// 127.0.0.1:`port6`; `sixFirst` lists them the other way round.
std::string SettingsWith(int port5, int port6, bool sixFirst);

// The Native module's object; SettingsFile alternates between the files of `settings`.
CallsOutcome CallNative(const std::string& module, const std::vector<std::string>& settings, const ThreadedCalls& calls);
// The COM module's object, created through its DllGetClassObject; Init runs again now and
// then (it reads settings.ini beside the module).
CallsOutcome CallCom(const std::string& module, const ThreadedCalls& calls);
// gw1 on the module's process-wide table, with vr1 (settings.ini beside the module) and
// aso1 (display 5 again, on 127.0.0.1:`port5`) now and then.
CallsOutcome CallExports(const std::string& module, int port5, const ThreadedCalls& calls);

// What displays 5 and 6 received, one string per connection, against the texts `sent`:
// each arrived whole, once, on its own display, and nothing else did (a connection the
// settings' reload opened as a test carries nothing). The faults found; none when it holds.
std::vector<std::string> CheckReceived(const std::vector<std::string>& sent, const std::vector<std::string>& display5,
                                       const std::vector<std::string>& display6);

}  // namespace threads_testing
