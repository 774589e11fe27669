#pragma once
// The converter's TCP side: listens on 127.0.0.1, serves one client at a time (a new
// connection replaces the old one) and bridges it to the serial side. The line settings
// a client makes last until it goes; then the converter's own settings come back.
#include <cstdint>
#include <memory>
#include <string>

#include "sim/converter-sim/comport_session.h"
#include "sim/converter-sim/converter_log.h"
#include "sim/converter-sim/converter_state.h"
#include "sim/converter-sim/event_loop.h"
#include "sim/converter-sim/serial_side.h"

namespace converter_sim {

class TcpSide {
 public:
  // Listens on 127.0.0.1:`port` (0: any free port); nullptr with `error` on failure.
  // With `telnetFirst`, every client is spoken Telnet to from its first byte.
  static std::unique_ptr<TcpSide> Listen(int port, bool telnetFirst, ConverterState& state, SerialSide& serial,
                                         EventLoop& loop, ConverterLog& log, std::string& error);
  ~TcpSide();
  TcpSide(const TcpSide&) = delete;
  TcpSide& operator=(const TcpSide&) = delete;

  uint16_t Port() const { return port_; }
  // Bytes from the display for the client; dropped while no client is connected.
  void FromSerial(std::string_view bytes);

 private:
  TcpSide(int listener, uint16_t port, bool telnetFirst, ConverterState& state, SerialSide& serial, EventLoop& loop,
          ConverterLog& log);
  void Accept();
  // Takes one read of the client's bytes; false when nothing more is waiting.
  bool ClientReadable();
  void DropClient(const char* why);
  void Send(std::string_view bytes);

  int listener_;
  uint16_t port_;
  bool telnetFirst_;
  ConverterState& state_;
  SerialSide& serial_;
  EventLoop& loop_;
  ConverterLog& log_;
  int client_ = -1;
  std::unique_ptr<ComPortSession> session_;
};

}  // namespace converter_sim
