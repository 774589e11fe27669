// display-failure-reasons NAME VALUE TCP: adds one display to a table of the driver's core as
// aso1 would (number 1, the connection not kept; TCP when TCP is 1), then sends it a text.
// Prints one line for each: the answer, then the display's reason for a failure, in UTF-8:
//   add 1 The system cannot find the file specified.
//   send 1 The system cannot find the file specified.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/core/display_table.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: display-failure-reasons NAME VALUE TCP\n");
    return 2;
  }
  driver::core::CDisplayTable table;
  const auto linkKind = std::atoi(argv[3]) == 1 ? settings_ini::LinkKind::Tcp : settings_ini::LinkKind::Serial;
  const int32_t added = table.Add(argv[1], std::atoi(argv[2]), 0, linkKind, "1", false);
  std::printf("add %d %s\n", added, table.LastFailure("1").c_str());
  const int32_t sent = table.Send("1", "x");
  std::printf("send %d %s\n", sent, table.LastFailure("1").c_str());
  return 0;
}
