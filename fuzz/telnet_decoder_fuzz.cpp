// The RFC 2217 / Telnet decoder of the link library, fed what a converter might send.
// Input: a mode byte (binary or not), a byte of cut points, then the stream.
// Checks: the pieces do not depend on how the stream is cut into reads, nor on taking it
// one command at a time; data written with the encoder (and a subnegotiation built by it)
// decodes to exactly what was put in.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "zetlc/telnet.h"

namespace {

// Neighbouring data pieces joined, so that two ways of cutting can be compared.
std::vector<telnet::Piece> Joined(const std::vector<telnet::Piece>& pieces) {
  std::vector<telnet::Piece> out;
  for (const auto& piece : pieces) {
    if (!piece.IsCommand() && piece.data.empty()) continue;
    if (!piece.IsCommand() && !out.empty() && !out.back().IsCommand()) out.back().data += piece.data;
    else out.push_back(piece);
  }
  return out;
}

bool SamePieces(const std::vector<telnet::Piece>& a, const std::vector<telnet::Piece>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].data != b[i].data || !(a[i].command == b[i].command)) return false;
  return true;
}

std::string DataOf(const std::vector<telnet::Piece>& pieces) {
  std::string data;
  for (const auto& piece : pieces) {
    if (!piece.IsCommand()) data += piece.data;
  }
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool binary = data[0] & 1;
  const unsigned step = data[1] % 7 + 1;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 2, size - 2);

  telnet::Decoder whole;
  whole.SetBinary(binary);
  std::vector<telnet::Piece> all;
  whole.Feed(stream, all);

  telnet::Decoder cut;
  cut.SetBinary(binary);
  std::vector<telnet::Piece> pieces;
  for (size_t at = 0; at < stream.size(); at += step) cut.Feed(stream.substr(at, step), pieces);
  FUZZ_CHECK(SamePieces(Joined(all), Joined(pieces)));

  // Taken one command at a time, the stream splits the same way.
  telnet::Decoder stepped;
  stepped.SetBinary(binary);
  std::vector<telnet::Piece> steps;
  for (size_t at = 0; at < stream.size();) {
    const size_t used = stepped.Feed(stream.substr(at), steps, true);
    FUZZ_CHECK(used > 0 && at + used <= stream.size());
    at += used;
  }
  FUZZ_CHECK(SamePieces(Joined(all), Joined(steps)));

  // The other way round: the stream taken as data, encoded, then decoded.
  telnet::Decoder roundTrip;
  roundTrip.SetBinary(binary);
  std::vector<telnet::Piece> decoded;
  roundTrip.Feed(telnet::EncodeData(stream, binary), decoded);
  FUZZ_CHECK(DataOf(decoded) == stream);
  for (const auto& piece : decoded) FUZZ_CHECK(!piece.IsCommand());

  // A COM-PORT command with the stream as its value, between data.
  telnet::Decoder framed;
  framed.SetBinary(binary);
  std::vector<telnet::Piece> out;
  framed.Feed("x" + telnet::ComPortCommand(telnet::comport::kSetBaudRate, stream) + "y", out);
  FUZZ_CHECK(out.size() == 3 && out[1].IsCommand());
  FUZZ_CHECK(out[1].command.option == telnet::kOptionComPort);
  // A value longer than the decoder keeps is cut, never grown without end.
  const std::string payload = std::string(1, telnet::comport::kSetBaudRate) + std::string(stream);
  FUZZ_CHECK(out[1].command.payload == payload.substr(0, telnet::Decoder::kMaxPayload));

  // The searches never point past the bytes, and what they find is what they look for.
  const size_t client = telnet::FindClientNegotiation(stream);
  if (client != std::string_view::npos) FUZZ_CHECK(client + 2 < stream.size() && static_cast<uint8_t>(stream[client]) == telnet::kIac);
  FUZZ_CHECK(telnet::NegotiationPrefixAtEnd(stream) <= 2);
  return 0;
}
