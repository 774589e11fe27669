#include "sim/converter-sim/discovery_responder.h"

namespace converter_sim {
namespace {

constexpr std::string_view kProbes[] = {"0123456789012345678901234567890123456789",
                                        "1234567890123456789012345678901234567890"};
constexpr std::size_t kConfigurationSize = 40;
constexpr std::size_t kReportSize = 35;

// Numbers travel least significant byte first; an address is the number whose top byte is
// its first octet, so its last octet leads.
void PutNumber(std::string& bytes, std::size_t offset, uint32_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

uint32_t TakeNumber(std::string_view bytes, std::size_t offset, std::size_t size) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
  return value;
}

}  // namespace

DiscoveryResponder::DiscoveryResponder(ConverterState& state, std::string accessCode)
    : state_(state), accessCode_(std::move(accessCode)) {}

std::string DiscoveryResponder::Report() const {
  std::string report(kReportSize, '\0');
  for (std::size_t i = 0; i < state_.mac.size(); ++i) report[i] = static_cast<char>(state_.mac[i]);
  PutNumber(report, 13, state_.address, 4);
  PutNumber(report, 17, state_.tcpPort, 2);
  PutNumber(report, 24, static_cast<uint32_t>(state_.configured.baudRate), 3);
  report[27] = static_cast<char>(state_.configured.lineControl);
  PutNumber(report, 31, state_.mask, 4);
  return report;
}

DiscoveryResponder::Outcome DiscoveryResponder::Handle(std::string_view datagram, std::string& answer) {
  if (datagram.size() != kConfigurationSize) return Outcome::Ignored;
  for (std::string_view probe : kProbes) {
    if (datagram == probe) {
      answer = Report();
      return Outcome::Reported;
    }
  }
  for (std::size_t i = 0; i < state_.mac.size(); ++i) {
    if (static_cast<uint8_t>(datagram[i]) != state_.mac[i]) return Outcome::Ignored;
  }
  if (accessCode_.size() != 6 || datagram.substr(6, 6) != accessCode_) return Outcome::Ignored;
  state_.address = TakeNumber(datagram, 18, 4);
  state_.configured.baudRate = static_cast<int32_t>(TakeNumber(datagram, 29, 3));
  state_.configured.lineControl = static_cast<uint8_t>(datagram[32]);
  state_.mask = TakeNumber(datagram, 36, 4);
  return Outcome::Configured;
}

}  // namespace converter_sim
