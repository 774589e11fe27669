#pragma once
// One text sent to display 5 the three ways a host sends one (the Native component's
// SentText, the COM component's SentText, gw1), each through its module loaded from `module`
// with settings.ini beside it, while the heap is watched (HeapCounter): the host's own copy
// of the text is made before, so what is measured is what the driver adds to it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace driver_testing {

struct HeapOfSend {
  int32_t answer = -1;    // the result code, -1 when the call failed
  std::size_t growth = 0;  // the heap's peak during the call, beyond what was in use before it
  double milliseconds = 0;  // the call's time
};

HeapOfSend SendThroughNative(const std::string& module, const std::u16string& text);
HeapOfSend SendThroughCom(const std::string& module, const std::u16string& text);
// `text` in the ANSI code page, as a caller of the export passes it.
HeapOfSend SendThroughGw1(const std::string& module, const std::string& text);

}  // namespace driver_testing
