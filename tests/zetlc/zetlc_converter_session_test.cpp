// The converter's side of a TCP client: plain bytes for a client that does not negotiate,
// RFC 2217 for one that does, settings applied between the data they came between.
#include <gtest/gtest.h>

#include "tests/zetlc/byte_string.h"

#include "sim/converter-sim/comport_session.h"

namespace {

using namespace telnet;
using converter_sim::ComPortSession;
using converter_sim::SerialLine;

using zetlc_test::Bytes;

// Records what the session hands to each side, and the line at each serial write.
struct Peers {
  SerialLine line;
  std::string serial;          // every byte to the serial side
  std::string client;          // every byte to the client
  std::vector<std::string> events;  // "data:<bytes>@<baud>" and "line:<baud>"
  bool refuse = false;
  ComPortSession session{line, Make()};

  converter_sim::SessionPeers Make() {
    converter_sim::SessionPeers p;
    p.toSerial = [this](std::string_view b) {
      serial.append(b);
      events.push_back("data:" + std::string(b) + "@" + std::to_string(line.baudRate));
    };
    p.applyLine = [this](const SerialLine& l) {
      if (refuse) return false;
      events.push_back("line:" + std::to_string(l.baudRate));
      return true;
    };
    p.toClient = [this](std::string_view b) { client.append(b); };
    return p;
  }
  void From(const std::string& bytes, converter_sim::Instant now = converter_sim::Clock::now()) {
    session.FromClient(bytes, now);
  }
};

const std::string kOffer =
    Negotiation(kWill, kOptionComPort) + Negotiation(kWill, kOptionBinary) + Negotiation(kDo, kOptionBinary);

TEST(ConverterSession, PlainClientBytesPassUnchangedBothWays) {
  Peers p;
  // windows-1251 text with "я" (0xFF) and the bytes of a Telnet command that is not a
  // client's negotiation: all of it is data.
  const std::string text = Bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, 0x20, 0xFF, 0x20, 0xFF, 0xFF, 0xFA, 0x2C, 0x01});
  p.From(text);
  EXPECT_EQ(p.serial, text);
  EXPECT_FALSE(p.session.SpeaksTelnet());
  p.session.FromSerial(Bytes({0xFF, '\r'}));
  EXPECT_EQ(p.client, Bytes({0xFF, '\r'})) << "no doubling, no CR NUL for a plain client";
}

TEST(ConverterSession, NegotiationAnswersAndRfc2217Framing) {
  Peers p;
  p.From("abc" + kOffer);
  EXPECT_EQ(p.serial, "abc") << "bytes before the negotiation are data";
  EXPECT_TRUE(p.session.SpeaksTelnet());
  EXPECT_TRUE(p.session.ComPortAgreed());
  // Binary both ways is offered as Telnet starts; the client's own offer of it then
  // answers ours and needs no answer.
  EXPECT_EQ(p.client,
            Negotiation(kDo, kOptionBinary) + Negotiation(kWill, kOptionBinary) + Negotiation(kDo, kOptionComPort));
  p.client.clear();
  // The same offer again changes nothing and is not answered (no negotiation loop).
  p.From(kOffer);
  EXPECT_EQ(p.client, "");
  // Other options are refused.
  p.From(Negotiation(kDo, 1) + Negotiation(kWill, 3));
  EXPECT_EQ(p.client, Negotiation(kWont, 1) + Negotiation(kDont, 3));
  p.client.clear();
  // 0xFF doubled both ways; CR and CR NUL untouched in binary.
  p.serial.clear();
  p.From(Bytes({0xAA, 0xFF, 0xFF, '\r', 0x00}));
  EXPECT_EQ(p.serial, Bytes({0xAA, 0xFF, '\r', 0x00}));
  p.session.FromSerial(Bytes({'\r', 0xFF}));
  EXPECT_EQ(p.client, Bytes({'\r', 0xFF, 0xFF}));
}

TEST(ConverterSession, BinaryIsOfferedToAClientThatDoesNotAskForIt) {
  Peers p;
  p.From(Negotiation(kWill, kOptionComPort));
  EXPECT_EQ(p.client,
            Negotiation(kDo, kOptionBinary) + Negotiation(kWill, kOptionBinary) + Negotiation(kDo, kOptionComPort));
  p.client.clear();
  // The client takes it up: binary from then on, both ways, with nothing more said.
  p.From(Negotiation(kWill, kOptionBinary) + Negotiation(kDo, kOptionBinary) + std::string("\r\0", 2));
  EXPECT_EQ(p.serial, std::string("\r\0", 2)) << "CR NUL is two bytes once the client sends binary";
  p.session.FromSerial("\r");
  EXPECT_EQ(p.client, "\r");
}

TEST(ConverterSession, WithoutBinaryCrTravelsAsCrNul) {
  Peers p;
  p.From(Negotiation(kWill, kOptionComPort));  // binary offered, but the client never takes it
  p.client.clear();
  p.From(std::string("A\r\0B\r\n", 6));
  EXPECT_EQ(p.serial, "A\rB\r\n");
  p.session.FromSerial("\r");
  EXPECT_EQ(p.client, std::string("\r\0", 2));
}

TEST(ConverterSession, ComPortSettingsApplyInStreamOrderAndAreAnswered) {
  Peers p;
  p.line.baudRate = 4800;
  p.From(kOffer);
  p.client.clear();
  p.events.clear();
  p.From("x" + ComPortCommand(comport::kSetBaudRate, BigEndian32(115200)) + "y" +
         ComPortCommand(comport::kSetParity, Bytes({comport::kParityNone})));
  const std::vector<std::string> expected{"data:x@4800", "line:115200", "data:y@115200"};
  EXPECT_EQ(p.events, expected);
  EXPECT_EQ(p.line.baudRate, 115200);
  EXPECT_EQ(p.client, ComPortCommand(101, BigEndian32(115200)) + ComPortCommand(103, Bytes({1})));

  // Parity codes follow RFC 2217: 1 none ... 5 space; 0 only asks.
  p.client.clear();
  p.From(ComPortCommand(comport::kSetParity, Bytes({3})));  // even
  EXPECT_EQ(converter_sim::ParityOf(p.line), platform::Parity::Even);
  EXPECT_EQ(p.line.lineControl & 0x38, 0x18);
  p.From(ComPortCommand(comport::kSetParity, Bytes({0})));
  p.From(ComPortCommand(comport::kSetBaudRate, BigEndian32(0)));
  EXPECT_EQ(p.client, ComPortCommand(103, Bytes({3})) + ComPortCommand(103, Bytes({3})) +
                          ComPortCommand(101, BigEndian32(115200)));
  EXPECT_EQ(p.line.baudRate, 115200) << "a request for the current value changes nothing";
}

// Each framing command with a value that sets, one that only asks (0) and ones that name
// nothing the converter has: the line afterwards and the value answered.
TEST(ConverterSession, FramingCommandsSetWhatTheyNameAndAnswerTheFramingInUse) {
  const struct Case {
    uint8_t command, value;
    const char* line;  // after the command, from 9600 8N1
    uint8_t answer;
  } cases[] = {
      {comport::kSetDataSize, 7, "9600 7N1", 7},   {comport::kSetDataSize, 5, "9600 5N1", 5},
      {comport::kSetDataSize, 0, "9600 8N1", 8},   {comport::kSetDataSize, 9, "9600 8N1", 8},
      {comport::kSetParity, 2, "9600 8O1", 2},     {comport::kSetParity, 4, "9600 8M1", 4},
      {comport::kSetParity, 5, "9600 8S1", 5},     {comport::kSetParity, 6, "9600 8N1", 1},
      {comport::kSetStopSize, 2, "9600 8N2", 2},   {comport::kSetStopSize, 1, "9600 8N1", 1},
      {comport::kSetStopSize, 3, "9600 8N1", 1},   {comport::kSetStopSize, 0, "9600 8N1", 1},
  };
  for (const Case& c : cases) {
    Peers p;
    p.line = SerialLine{9600, 0x03};
    p.From(kOffer);
    p.client.clear();
    p.From(ComPortCommand(c.command, Bytes({c.value})));
    EXPECT_EQ(converter_sim::Describe(p.line), c.line) << int(c.command) << " " << int(c.value);
    EXPECT_EQ(p.client, ComPortCommand(c.command + comport::kServerReply, Bytes({c.answer})))
        << int(c.command) << " " << int(c.value);
  }
}

TEST(ConverterSession, ARefusedSpeedIsAnsweredWithTheSpeedInUse) {
  Peers p;
  p.line.baudRate = 9600;
  p.From(kOffer);
  p.client.clear();
  p.refuse = true;
  p.From(ComPortCommand(comport::kSetBaudRate, BigEndian32(31)));
  EXPECT_EQ(p.client, ComPortCommand(101, BigEndian32(9600)));
  EXPECT_EQ(p.line.baudRate, 9600);
}

TEST(ConverterSession, ComPortCommandsBeforeAgreementAreIgnored) {
  Peers p;
  p.line.baudRate = 9600;
  p.From(Negotiation(kDo, kOptionBinary));  // speaks Telnet, but no COM-PORT-OPTION
  EXPECT_TRUE(p.session.SpeaksTelnet());
  p.client.clear();
  p.From(ComPortCommand(comport::kSetBaudRate, BigEndian32(115200)));
  EXPECT_EQ(p.line.baudRate, 9600);
  EXPECT_EQ(p.client, "");
}

TEST(ConverterSession, ANegotiationCutAcrossReadsIsRecognised) {
  Peers p;
  const auto t0 = converter_sim::Clock::now();
  p.From("ab" + Bytes({0xFF, 0xFB}), t0);
  EXPECT_EQ(p.serial, "ab");
  ASSERT_TRUE(p.session.Deadline().has_value());
  p.From(Bytes({44}), t0 + std::chrono::milliseconds(5));
  EXPECT_TRUE(p.session.ComPortAgreed());
  EXPECT_EQ(p.serial, "ab");
}

TEST(ConverterSession, AHeldPrefixThatNeverCompletesIsData) {
  Peers p;
  const auto t0 = converter_sim::Clock::now();
  p.From("ab" + Bytes({0xFF, 0xFD}), t0);
  p.session.Tick(t0 + std::chrono::milliseconds(10));
  EXPECT_EQ(p.serial, "ab") << "still waiting for the option byte";
  p.session.Tick(t0 + ComPortSession::kPrefixHold);
  EXPECT_EQ(p.serial, "ab" + Bytes({0xFF, 0xFD}));
  EXPECT_FALSE(p.session.Deadline().has_value());
  // Or the next read shows it was not a negotiation: passed on together, in order.
  Peers q;
  q.From(Bytes({0xFF, 0xFB}), t0);
  q.From("Z", t0);
  EXPECT_EQ(q.serial, Bytes({0xFF, 0xFB}) + "Z");
  EXPECT_FALSE(q.session.SpeaksTelnet());
}

TEST(ConverterSession, TelnetFromTheFirstByte) {
  SerialLine line;
  std::string serial, client;
  converter_sim::SessionPeers peers;
  peers.toSerial = [&](std::string_view b) { serial.append(b); };
  peers.applyLine = [](const SerialLine&) { return true; };
  peers.toClient = [&](std::string_view b) { client.append(b); };
  ComPortSession session(line, peers, true);
  session.Start();
  EXPECT_TRUE(session.SpeaksTelnet());
  EXPECT_EQ(client, Negotiation(kWill, kOptionEcho) + Negotiation(kWill, kOptionSuppressGoAhead) +
                        Negotiation(kDo, kOptionBinary) + Negotiation(kWill, kOptionBinary));
  client.clear();
  session.FromSerial(Bytes({0xFF, '\r'}));
  EXPECT_EQ(client, Bytes({0xFF, 0xFF, '\r', 0x00})) << "escaped from the first byte, CR NUL until binary";
  client.clear();
  // A lone 0xFF from the client is no data now, and its refusals need no answer.
  session.FromClient(Negotiation(kDont, kOptionEcho) + Negotiation(kDont, kOptionSuppressGoAhead) +
                         Bytes({0xFF, 0xFF, 'a'}),
                     converter_sim::Clock::now());
  EXPECT_EQ(serial, Bytes({0xFF, 'a'}));
  EXPECT_EQ(client, "");

  // A client that takes the echo up gets its data back, and nothing is answered twice.
  SerialLine other;
  std::string echoed;
  converter_sim::SessionPeers echoPeers = peers;
  echoPeers.toClient = [&](std::string_view b) { echoed.append(b); };
  ComPortSession echoing(other, echoPeers, true);
  echoing.Start();
  echoed.clear();
  echoing.FromClient(Negotiation(kDo, kOptionEcho) + Negotiation(kDo, kOptionEcho) + "hi" + Bytes({0xFF, 0xFF}),
                     converter_sim::Clock::now());
  EXPECT_EQ(echoed, "hi" + Bytes({0xFF, 0xFF})) << "the echo is Telnet data too";
}

}  // namespace
