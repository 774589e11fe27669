// The heap one SentText of a long text costs, beyond the host's own copy of the text:
// through the Native component, the COM component and gw1, each module loaded from the
// build's bin/ with display 5 on a pseudo-terminal. Prints one line per way, with the peak
// growth of the heap during the call (HeapCounter: every allocation of the program and its
// modules) and the call's time. Usage: sent_text_memory_bench [CHARACTERS], default 100 million.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ansi.h"
#include "tests/driver/long_text_sends.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const std::size_t length = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100'000'000;
  testing_support::TempDir dir;
  testing_support::PseudoTerminal display;
  testing_support::WriteFile(dir.File("settings.ini"), "[VORLANCD0]\nfNum=5\nfIsComPort=1\nfComBaudRate=9600\n"
                                                       "fComPortName=" + display.SlavePath() + "\n");
  const std::string bin = testing_support::ExecutableDir() + "/../bin";
  for (const char* name : {"libVorlanCDNative.so", "VorlanCDComServer.so"})
    fs::copy_file(bin + "/" + name, dir.File(name));
  // One line of `length` characters, then two short ones.
  const std::u16string text = u"Итого" + std::u16string(length, u'ж') + u"\r\n1x2.34\r\n2.34";
  const std::string ansi = platform::ansi::FromUtf16(text);
  std::printf("%zu characters (the host's copy: %.1f MB as UTF-16, %.1f MB in the ANSI code page)\n", length,
              text.size() * 2 / 1e6, ansi.size() / 1e6);
  const auto run = [&](const char* way, auto send) {
    const driver_testing::HeapOfSend sent = send();
    display.Drain(50);
    std::printf("%-22s answer %d, heap peak +%.3f MB, %.0f ms\n", way, sent.answer, sent.growth / 1e6,
                sent.milliseconds);
  };
  run("Native SentText", [&] { return driver_testing::SendThroughNative(dir.File("libVorlanCDNative.so"), text); });
  run("COM SentText", [&] { return driver_testing::SendThroughCom(dir.File("VorlanCDComServer.so"), text); });
  run("gw1", [&] { return driver_testing::SendThroughGw1(dir.File("VorlanCDComServer.so"), ansi); });
  return 0;
}
