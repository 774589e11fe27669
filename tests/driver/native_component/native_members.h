#pragma once
// What `onec-host --native MODULE members` prints for our component: every method of the
// object called once through the host's own slot tables. A slot out of place on any target
// answers something else here (or crashes), so this pins the layout of each build.
#include <string>
#include <vector>

namespace native_testing {

inline const std::vector<std::string> kMembers = {
    "GetInfo 2000",
    "GetNProps 2",
    "property 0: GetVersion ПолучитьВерсию none, readable yes, writable no",
    "property 1: SettingsFile ФайлНастроек none, readable yes, writable yes",
    "property 2: none none none, readable no, writable no",
    "GetNMethods 1",
    "method 0: SentText ОтправитьТекст none, parameters 2, returns a value yes, default of parameter 0 no, as a "
    "procedure no",
    "method 1: none none none, parameters 0, returns a value no, default of parameter 0 no, as a procedure no",
    "FindProp GetVersion: 0",
    "FindProp ПолучитьВерсию: 0",
    "FindProp SettingsFile: 1",
    "FindProp ФайлНастроек: 1",
    "FindProp getversion: 0",
    "FindProp SentText: -1",
    "FindMethod SentText: 0",
    "FindMethod ОтправитьТекст: 0",
    "FindMethod отправитьтекст: 0",
    "FindMethod GetVersion: -1",
};

}  // namespace native_testing
