#pragma once
// A serial device on the converter's serial side, for example the pseudo-terminal of a
// display-sim. Opened for exclusive use, raw, with the converter's framing.
#include <memory>
#include <string>

#include "sim/converter-sim/converter_log.h"
#include "sim/converter-sim/serial_side.h"

namespace converter_sim {

class DeviceSide final : public SerialSide {
 public:
  // nullptr with `error` when the device cannot be opened or set to `line`.
  static std::unique_ptr<DeviceSide> Open(const std::string& path, const SerialLine& line, ConverterLog& log,
                                          std::string& error);
  ~DeviceSide() override;

  void Attach(EventLoop& loop, Sink sink) override;
  void Write(std::string_view bytes) override;
  bool Apply(const SerialLine& line) override;
  std::string Describe() const override { return path_; }

 private:
  DeviceSide(int fd, std::string path, ConverterLog& log) : fd_(fd), path_(std::move(path)), log_(log) {}
  void Readable(short revents);

  int fd_;
  std::string path_;
  ConverterLog& log_;
  EventLoop* loop_ = nullptr;
  Sink sink_;
};

}  // namespace converter_sim
