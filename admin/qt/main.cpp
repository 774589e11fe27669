// DisplayAdmin: the technician's program for the customer displays of a workplace.
// The driver's functions are bound by the loader at start: without the driver module
// beside the program, it does not start.
#include "admin/qt/program.h"
#include "driver/exports/exports.h"

int main(int argc, char** argv) {
  admin::ProgramOptions options;
  options.driver.vr1 = &vr1;
  options.driver.gw1 = &gw1;
  options.driver.GetVersionScalesDLL = &GetVersionScalesDLL;
  options.driver.GetFailureReasonScalesDLL = &GetFailureReasonScalesDLL;
  options.driver.HoldPortsBetweenCalls = &HoldPortsBetweenCalls;
  return admin::RunProgram(argc, argv, options);
}
