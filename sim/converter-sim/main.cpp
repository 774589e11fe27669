// converter-sim: an Ethernet-to-serial converter on loopback, with a display behind it
// (inside the process, or a serial device such as a display-sim pseudo-terminal).
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/closed_pipe.h"
#include "sim/common/standin_support.h"
#include "sim/converter-sim/converter_options.h"
#include "sim/converter-sim/device_side.h"
#include "sim/converter-sim/display_side.h"
#include "sim/converter-sim/tcp_side.h"

namespace converter_sim {
namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "converter-sim: %s\n", message.c_str());
  return 1;
}

int Run(const ConverterOptions& options) {
  ConverterLog log;
  std::string error;
  if (!options.logPath.empty() && !log.Open(options.logPath, error)) return Fail(error);

  ConverterState state;
  state.configured.baudRate = options.baudRate;
  ApplyDiscoveryOptions(options.discovery, state);
  state.current = state.configured;

  std::unique_ptr<SerialSide> serial;
  if (!options.serialDevice.empty()) {
    serial = DeviceSide::Open(options.serialDevice, state.current, log, error);
    if (!serial) return Fail(error);
  } else {
    display_sim::DisplaySettings display;
    display.baudRate = options.displayBaudRate;
    display.faults = options.faults;
    if (!options.flashLoad.empty() && !standin::ReadFlashFile(options.flashLoad, display.flash, error))
      return Fail("cannot read " + options.flashLoad + ": " + error);
    serial = std::make_unique<DisplaySide>(std::move(display), state.current, options.flashDump, log);
  }

  // Signals arrive as readable data, so the loop ends cleanly between two steps.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSignals, s);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  platform::IgnoreClosedPipes();
  const int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals < 0) return Fail("cannot watch signals");

  EventLoop loop;
  loop.Watch(signals, POLLIN, [&loop](short) { loop.Stop(); });
  std::unique_ptr<TcpSide> tcp = TcpSide::Listen(options.tcpPort, options.telnetFirst, state, *serial, loop, log, error);
  if (!tcp) {
    close(signals);
    return Fail(error);
  }
  serial->Attach(loop, [&tcp](std::string_view bytes) { tcp->FromSerial(bytes); });
  // Ready before the first line goes out, so that whoever waits for it can search at once.
  std::unique_ptr<UdpDiscovery> udp = StartDiscovery(options.discovery, state, *serial, loop, log, error);
  if (options.discovery.enabled && !udp) {
    close(signals);
    return Fail(error);
  }

  // The first line of output is what a driver or the tool is to be configured with.
  std::printf("127.0.0.1:%u\n", tcp->Port());
  std::fflush(stdout);
  log.Note("converter-sim on 127.0.0.1:" + std::to_string(tcp->Port()) + ", serial side " +
           Describe(state.configured) + " to " + serial->Describe());

  loop.Run();

  udp.reset();
  tcp.reset();
  serial.reset();  // the in-process display writes its flash dump
  log.Note("converter-sim stopped");
  close(signals);
  return 0;
}

}  // namespace
}  // namespace converter_sim

int main(int argc, char** argv) {
  return standin::Main<converter_sim::ConverterOptions>("converter-sim", argc, argv, converter_sim::ParseOptions, converter_sim::UsageText, converter_sim::Run);
}
