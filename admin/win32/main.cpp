// DisplayAdmin.exe: the technician's program for the customer displays of a workplace.
// The driver's functions and the link library are bound through the import table: without
// VorlanCDComServer.dll and zetlc.dll beside the program, the system does not start it.
#include <windows.h>

#include "admin/win32/program.h"
#include "driver/exports/exports.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  admin::win32::ProgramOptions options;
  // The driver's functions use its own calling convention; the models call plain functions.
  options.driver.vr1 = [] { return vr1(); };
  options.driver.gw1 = [](int32_t number, const char* text) { return gw1(number, text); };
  options.driver.GetVersionScalesDLL = [](char* buffer, int32_t size) { return GetVersionScalesDLL(buffer, size); };
  options.driver.GetFailureReasonScalesDLL = [](int32_t number, char* buffer, int32_t size) {
    return GetFailureReasonScalesDLL(number, buffer, size);
  };
  options.driver.HoldPortsBetweenCalls = [](int32_t hold) { return HoldPortsBetweenCalls(hold); };
  return admin::win32::RunProgram(options);
}
