#pragma once
// converter-sim's log: the in-process display's frames and events in display-sim's
// format, and the converter's own notes (clients, negotiation, line changes).
#include <string>

#include "sim/display-sim/virtual_display.h"

namespace converter_sim {

class ConverterLog {
 public:
  ConverterLog() = default;
  ~ConverterLog();
  ConverterLog(const ConverterLog&) = delete;
  ConverterLog& operator=(const ConverterLog&) = delete;

  // Appends to `path`; false with the system's text when it cannot be opened.
  bool Open(const std::string& path, std::string& error);
  void Note(const std::string& text);
  void Event(const display_sim::DisplayEvent& event);

 private:
  int fd_ = -1;
};

}  // namespace converter_sim
