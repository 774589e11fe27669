// Telnet framing both ways: what goes on the wire for data and commands, and how a stream
// from the peer splits back into data and commands, however the reads cut it.
#include <gtest/gtest.h>

#include "tests/zetlc/byte_string.h"

#include "zetlc/telnet.h"
#include "zetlc/telnet_options.h"

namespace {

using namespace telnet;

using zetlc_test::Bytes;

std::vector<Piece> Decode(std::string_view wire, bool binary, size_t chunk = 0) {
  Decoder decoder;
  decoder.SetBinary(binary);
  std::vector<Piece> pieces;
  if (chunk == 0) chunk = wire.size();
  for (size_t i = 0; i < wire.size(); i += chunk) decoder.Feed(wire.substr(i, chunk), pieces);
  // Data split over several reads comes as several pieces: join neighbours for comparison.
  std::vector<Piece> joined;
  for (auto& p : pieces) {
    if (!p.IsCommand() && !joined.empty() && !joined.back().IsCommand()) joined.back().data += p.data;
    else joined.push_back(std::move(p));
  }
  return joined;
}

TEST(TelnetEncoding, DataOnTheWire) {
  struct Case {
    const char* name;
    std::string data;
    bool binary;
    std::string wire;
  } cases[] = {
      {"plain bytes", "AB", true, "AB"},
      {"0xFF doubled", Bytes({0x41, 0xFF, 0x42}), true, Bytes({0x41, 0xFF, 0xFF, 0x42})},
      {"two 0xFF", Bytes({0xFF, 0xFF}), true, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
      {"binary CR untouched", "\r", true, "\r"},
      {"binary CR NUL untouched", std::string("\r\0", 2), true, std::string("\r\0", 2)},
      {"text CR becomes CR NUL", "A\rB", false, std::string("A\r\0B", 4)},
      {"text CR at the end", "A\r", false, std::string("A\r\0", 3)},
      {"text CR LF stays", "\r\n", false, "\r\n"},
      {"text 0xFF doubled too", Bytes({0xFF}), false, Bytes({0xFF, 0xFF})},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeData(c.data, c.binary), c.wire) << c.name;
}

TEST(TelnetEncoding, CommandsOnTheWire) {
  EXPECT_EQ(Negotiation(kWill, kOptionComPort), Bytes({255, 251, 44}));
  // SET-BAUDRATE 115200 = 0x0001C200, most significant byte first.
  EXPECT_EQ(ComPortCommand(comport::kSetBaudRate, BigEndian32(115200)),
            Bytes({255, 250, 44, 1, 0x00, 0x01, 0xC2, 0x00, 255, 240}));
  // A value byte 0xFF inside a subnegotiation is doubled as well.
  EXPECT_EQ(ComPortCommand(comport::kSetBaudRate, BigEndian32(0x0000FFFF)),
            Bytes({255, 250, 44, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 255, 240}));
  EXPECT_EQ(ReadBigEndian32(BigEndian32(115200)), 115200u);
  EXPECT_EQ(ReadBigEndian32("abc"), 0u);
}

TEST(TelnetDecoding, SplitsDataAndCommandsInOrderWhateverTheReads) {
  const std::string wire = "ab" + Bytes({255, 255}) + Negotiation(kDo, kOptionBinary) + "c" +
                           ComPortCommand(101, BigEndian32(0xFFFF)) + Bytes({255, 241}) /* NOP */ + "d";
  for (size_t chunk : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{5}}) {
    const auto pieces = Decode(wire, true, chunk);
    ASSERT_EQ(pieces.size(), 5u) << "chunk " << chunk;
    EXPECT_EQ(pieces[0].data, "ab" + Bytes({255}));
    EXPECT_EQ(pieces[1].command, (Command{kDo, kOptionBinary, {}}));
    EXPECT_EQ(pieces[2].data, "c");
    EXPECT_EQ(pieces[3].command, (Command{kSb, kOptionComPort, Bytes({101, 0, 0, 0xFF, 0xFF})}));
    EXPECT_EQ(pieces[4].data, "d") << "a NOP carries no data";
  }
}

TEST(TelnetDecoding, AnEndlessSubnegotiationIsCut) {
  std::string wire = Bytes({255, 250, 44, 0}) + std::string(100000, 'x') + Bytes({255, 240}) + "data";
  const auto pieces = Decode(wire, true);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].command.payload.size(), Decoder::kMaxPayload);
  EXPECT_EQ(pieces[1].data, "data");
}

TEST(TelnetDecoding, CrNulIsABareCrOnlyWithoutBinary) {
  const std::string wire("\r\0x\r\nA", 6);
  EXPECT_EQ(Decode(wire, false).at(0).data, "\rx\r\nA");
  EXPECT_EQ(Decode(wire, true).at(0).data, wire);
  // CR at the end of one read, NUL at the start of the next.
  EXPECT_EQ(Decode(std::string("\r\0", 2), false, 1).at(0).data, "\r");
}

TEST(TelnetDecoding, EncodedDataComesBackUnchanged) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  all += "\r\r\n\r";
  for (bool binary : {true, false}) {
    const auto pieces = Decode(EncodeData(all, binary), binary, 7);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].data, all) << "binary " << binary;
  }
}

TEST(TelnetEncoding, DataBytesWithinAPartialSend) {
  const std::string data = "A" + Bytes({0xFF}) + "B";  // wire: A FF FF B
  struct Case {
    size_t wire;
    size_t data;
    bool cut;
  } cases[] = {{0, 0, false}, {1, 1, false}, {2, 1, true}, {3, 2, false}, {4, 3, false}};
  for (const Case& c : cases) {
    bool cut = false;
    EXPECT_EQ(DataBytesWithin(data, true, c.wire, cut), c.data) << c.wire;
    EXPECT_EQ(cut, c.cut) << c.wire;
  }
}

TEST(TelnetRecognition, OnlyCompleteClientSequencesCount) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t at;
  } cases[] = {
      {"lone 0xFF (я) in text", Bytes({0xCF, 0xFF, 0x20}), std::string::npos},
      {"0xFF at the end", Bytes({0x41, 0xFF}), std::string::npos},
      {"IAC WILL without option", Bytes({0x41, 0xFF, 0xFB}), std::string::npos},
      {"IAC WILL COM-PORT", Bytes({0x41, 0xFF, 0xFB, 44}), 1},
      {"IAC WILL other option", Bytes({0xFF, 0xFB, 1}), std::string::npos},
      {"IAC DO any option", Bytes({0x41, 0x42, 0xFF, 0xFD, 0}), 2},
      {"IAC WONT COM-PORT", Bytes({0xFF, 0xFC, 44}), std::string::npos},
  };
  for (const Case& c : cases) EXPECT_EQ(FindClientNegotiation(c.bytes), c.at) << c.name;
  EXPECT_EQ(NegotiationPrefixAtEnd(Bytes({0x41, 0xFF, 0xFB})), 2u);
  EXPECT_EQ(NegotiationPrefixAtEnd(Bytes({0x41, 0xFF, 0xFD})), 2u);
  EXPECT_EQ(NegotiationPrefixAtEnd(Bytes({0x41, 0xFF})), 0u) << "a lone 0xFF is passed on at once";
  EXPECT_EQ(NegotiationPrefixAtEnd(Bytes({0xFF, 0xFC})), 0u);
}

TEST(TelnetDecoding, StopsAfterEachCommandWhenAsked) {
  // A binary answer changes how the bytes after it decode, so the caller takes one command
  // at a time and switches in between.
  const std::string wire = "a\r" + std::string(1, '\0') + Negotiation(kWill, kOptionBinary) + "\r" +
                           std::string(1, '\0') + ComPortCommand(101, "x") + "z";
  Decoder decoder;
  std::string data;
  std::vector<Command> commands;
  for (size_t at = 0; at < wire.size();) {
    std::vector<Piece> pieces;
    const size_t used = decoder.Feed(std::string_view(wire).substr(at), pieces, true);
    ASSERT_GT(used, 0u);
    at += used;
    for (const Piece& p : pieces) {
      if (!p.IsCommand()) data += p.data;
      else commands.push_back(p.command);
    }
    ASSERT_TRUE(pieces.empty() || at == wire.size() || pieces.back().IsCommand()) << "it stops right after a command";
    if (!commands.empty() && commands.back().verb == kWill) decoder.SetBinary(true);
  }
  EXPECT_EQ(data, "a\r" + std::string("\r\0", 2) + "z") << "CR NUL is one CR before binary, two bytes after";
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1], (Command{kSb, kOptionComPort, Bytes({101, 'x'})}));
}

// RFC 1143's Q method: what each request from the peer is answered with, in order.
TEST(TelnetOptions, EveryOptionAnsweredAtMostOncePerStateChange) {
  struct Step {
    uint8_t verb;
    uint8_t option;
    std::string answer;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<Side, uint8_t>> requested;  // by us, before the peer speaks
    std::vector<Step> steps;
  } cases[] = {
      {"a refused option is refused once however often it is asked",
       {},
       {{kDo, 1, Negotiation(kWont, 1)}, {kDo, 1, ""}, {kDo, 1, ""}, {kDont, 1, ""}, {kDo, 1, ""},
        {kWill, 3, Negotiation(kDont, 3)}, {kWill, 3, ""}, {kWont, 3, ""}}},
      {"an accepted option is answered on every change of its state only",
       {},
       {{kDo, kOptionBinary, Negotiation(kWill, kOptionBinary)}, {kDo, kOptionBinary, ""},
        {kDont, kOptionBinary, Negotiation(kWont, kOptionBinary)}, {kDont, kOptionBinary, ""},
        {kDo, kOptionBinary, Negotiation(kWill, kOptionBinary)}}},
      {"the answer to our own request is not answered",
       {{Side::Local, kOptionBinary}, {Side::Remote, kOptionBinary}},
       {{kDo, kOptionBinary, ""}, {kWill, kOptionBinary, ""}, {kDo, kOptionBinary, ""}, {kWill, kOptionBinary, ""}}},
      {"a request of ours refused by the peer can be taken up later",
       {{Side::Remote, kOptionBinary}},
       {{kWont, kOptionBinary, ""}, {kWont, kOptionBinary, ""}, {kWill, kOptionBinary, Negotiation(kDo, kOptionBinary)}}},
      {"the two sides of an option are apart",
       {},
       {{kWill, kOptionComPort, Negotiation(kDont, kOptionComPort)}, {kDo, kOptionComPort, Negotiation(kWill, kOptionComPort)},
        {kWill, kOptionComPort, ""}}},
      {"anything but the four verbs is no negotiation", {}, {{kSb, 1, ""}, {241, 1, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptionTable table;
    table.Accept(Side::Local, kOptionBinary);
    table.Accept(Side::Remote, kOptionBinary);
    table.Accept(Side::Local, kOptionComPort);
    for (const auto& [side, option] : c.requested) {
      EXPECT_EQ(table.Request(side, option), Negotiation(side == Side::Local ? kWill : kDo, option));
      EXPECT_EQ(table.Request(side, option), "") << "asked once";
      EXPECT_TRUE(table.Asked(side, option));
    }
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(table.Receive(c.steps[i].verb, c.steps[i].option), c.steps[i].answer) << "step " << i;
  }
  OptionTable table;
  table.Accept(Side::Remote, kOptionBinary);
  EXPECT_EQ(table.Request(Side::Remote, kOptionBinary), Negotiation(kDo, kOptionBinary));
  table.Receive(kWill, kOptionBinary);
  EXPECT_TRUE(table.Enabled(Side::Remote, kOptionBinary));
  EXPECT_FALSE(table.Enabled(Side::Local, kOptionBinary));
  EXPECT_EQ(table.Request(Side::Remote, kOptionBinary), "") << "enabled already";
}

}  // namespace
