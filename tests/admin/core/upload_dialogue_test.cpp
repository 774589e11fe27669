// The upload dialogue against a scripted display on virtual time: what is sent in which
// order, how replies are collected, every failure's message, and that the link is closed
// however the upload ends.
#include <functional>
#include <map>
#include <stdexcept>

#include <gtest/gtest.h>

#include "admin/core/firmware/loader_protocol.h"
#include "admin/core/firmware/upload_dialogue.h"

namespace {

namespace fw = admin::firmware;
namespace lp = firmware::loader;

struct Chunk {
  int afterMs;  // after the write that asked for it
  std::string bytes;
};

// What a scripted display answers to one write.
using Responder = std::function<std::vector<Chunk>(const std::string& written)>;

// A loader that answers everything right, quickly.
std::vector<Chunk> GoodLoader(const std::string& w) {
  if (w == "S") return {{30, std::string(lp::kIdentificationReply)}};
  if (w == "eRAeS") return {{50, "\r"}};
  if (w == "EeX") return {{20, "\r"}};
  if (!w.empty() && (static_cast<uint8_t>(w[0]) == 0xAA || static_cast<uint8_t>(w[0]) == 0xBB)) return {{10, "\r"}};
  return {};  // the restart request gets no answer
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The link as the dialogue sees it, on a clock that only the dialogue's waits advance.
class ScriptedLink final : public fw::UploadLink {
 public:
  explicit ScriptedLink(Responder responder = GoodLoader) : responder_(std::move(responder)) {}

  int32_t OpenComPort(const std::string& name) override {
    ClosePort();
    calls.push_back("open-com " + name);
    open_ = opens;
    return opens ? 0 : 4;
  }
  int32_t OpenLanPort(const std::string& host, int32_t port) override {
    ClosePort();
    calls.push_back("open-lan " + host + ":" + std::to_string(port));
    open_ = opens;
    return opens ? 0 : 6;
  }
  void ClosePort() override {
    calls.push_back("close");
    open_ = false;
    pending_.clear();
  }
  int32_t WriteString(const std::string& bytes, int32_t& written) override {
    written = 0;
    calls.push_back("write " + (bytes.size() == lp::kRestartRequestSize ? std::string("restart") : Hex(bytes)));
    if (!open_) return 3;
    written = static_cast<int32_t>(bytes.size());
    for (Chunk& c : responder_(bytes)) pending_.emplace(now + c.afterMs, std::move(c.bytes));
    return 0;
  }
  int32_t ReadString(std::string& out, int32_t max, int32_t& received) override {
    ++reads;
    received = 0;
    out.clear();
    if (!open_) return 3;
    while (!pending_.empty() && pending_.begin()->first <= now && out.size() < static_cast<size_t>(max)) {
      out += pending_.begin()->second;
      pending_.erase(pending_.begin());
    }
    received = static_cast<int32_t>(out.size());
    return 0;
  }
  int32_t setBitRate(int32_t rate) override {
    calls.push_back("bitrate " + std::to_string(rate));
    return 0;
  }
  int32_t setParity(int32_t parity) override {
    calls.push_back("parity " + std::to_string(parity));
    return 0;
  }

  // Bytes that arrive at a given time, not asked for by a write.
  void Arrive(int atMs, std::string bytes) { pending_.emplace(atMs, std::move(bytes)); }
  std::vector<std::string> Writes() const {
    std::vector<std::string> w;
    for (const auto& c : calls)
      if (c.rfind("write ", 0) == 0) w.push_back(c.substr(6));
    return w;
  }

  long now = 0;
  int reads = 0;
  bool opens = true;
  std::vector<std::string> calls;

 private:
  Responder responder_;
  bool open_ = false;
  std::multimap<long, std::string> pending_;
};

struct Session {
  ScriptedLink link;
  std::vector<int> progress;
  int eventPoints = 0;
  std::function<bool(int block)> fast = [](int) { return false; };
  fw::UploadResult result;

  explicit Session(Responder responder = GoodLoader) : link(std::move(responder)) {}

  fw::UploadDialogue Dialogue() {
    fw::UploadHooks hooks;
    hooks.progress = [this](int p) { progress.push_back(p); };
    hooks.processEvents = [this] { ++eventPoints; };
    hooks.fastProgramming = [this] { return fast(static_cast<int>(progress.size())); };  // the block about to go
    hooks.wait = [this](int ms) { link.now += ms; };
    hooks.nowMs = [this] { return static_cast<int64_t>(link.now); };
    return fw::UploadDialogue(link, std::move(hooks));
  }
  fw::UploadResult Upload(const std::string& image, settings_ini::LinkKind linkKind = settings_ini::LinkKind::Serial) {
    fw::UploadConnection c;
    c.linkKind = linkKind;
    c.comPortName = "\\\\.\\COM3";
    c.host = "10.0.0.5";
    c.tcpPort = 4001;
    c.baudRate = 9600;
    auto dialogue = Dialogue();
    result = dialogue.Run(c, image);
    return result;
  }
};

std::string ErasedImage() { return std::string(0x20000, '\xFF'); }

// An image whose blocks 1 and 3 hold data, with the bytes that need care on the way.
std::string SparseImage() {
  std::string image = ErasedImage();
  for (int i = 0; i < 64; ++i) image[i] = static_cast<char>(i == 5 ? 0x0D : i == 6 ? 0xFF : i);
  image[128] = 0x42;
  image[8192] = 0x55;  // beyond the 8 KiB that are sent
  return image;
}

// One byte every 250 ms from 50 ms on, for 20 s.
std::vector<std::pair<int, std::string>> Trickle() {
  std::vector<std::pair<int, std::string>> bytes;
  for (int at = 50; at < 20000; at += 250) bytes.emplace_back(at, "x");
  return bytes;
}

TEST(UploadReadComPort, PollsEvery100msUntilTheBytesArriveStopComingOrTimeRunsOut) {
  struct Case {
    const char* name;
    int pTime;
    size_t count;
    std::vector<std::pair<int, std::string>> arrivals;
    std::string result;
    int reads;
    long elapsed;
  } cases[] = {
      {"silence", 2000, 7, {}, "", 20, 2000},
      {"too short to poll", 10, 1, {}, "", 0, 0},
      {"one poll", 11, 1, {}, "", 1, 100},
      {"reply in the first gap", 2000, 7, {{30, "ABCDEFG"}}, "ABCDEFG", 2, 100},
      {"one more byte in the same read is kept", 2000, 7, {{30, "ABCDEFGH"}}, "ABCDEFGH", 2, 100},
      {"a later byte is not waited for", 2000, 7, {{30, "ABCDEFG"}, {150, "H"}}, "ABCDEFG", 2, 100},
      {"fewer than asked: three quiet polls", 10000, 5, {{50, "\r"}}, "\r", 5, 500},
      {"trickle keeps it going", 2000, 3, {{50, "a"}, {150, "b"}, {350, "c"}}, "abc", 5, 400},
      {"late but in time", 10000, 5, {{9000, "\r"}}, "\r", 94, 9400},
      {"after the time", 2000, 1, {{2050, "\r"}}, "", 20, 2000},
      // Each byte gives 400 ms more; the step still ends by its own time plus 400 ms.
      {"a trickle cannot stretch it", 2000, 5000, Trickle(), std::string(10, 'x'), 24, 2400},
  };
  for (const Case& c : cases) {
    Session run;
    auto dialogue = run.Dialogue();
    run.link.OpenComPort("x");
    for (const auto& [at, bytes] : c.arrivals) run.link.Arrive(at, bytes);
    EXPECT_EQ(dialogue.ReadComPort(c.pTime, c.count), c.result) << c.name;
    EXPECT_EQ(run.link.reads, c.reads) << c.name;
    EXPECT_EQ(run.link.now, c.elapsed) << c.name;
  }
}

TEST(UploadDialogue, SerialUploadSendsTheDialogueInOrder) {
  Session run;
  run.fast = [](int) { return true; };
  const std::string image = SparseImage();
  ASSERT_TRUE(run.Upload(image).succeeded) << run.result.message;
  EXPECT_EQ(run.result.message, "Прошивку успешно загружено.");

  const std::vector<std::string> opening{"close", "close", "open-com \\\\.\\COM3", "bitrate 9600", "parity 0",
                                         "write restart", "close", "close", "open-com \\\\.\\COM3", "bitrate 115200",
                                         "parity 0"};
  ASSERT_GE(run.link.calls.size(), opening.size());
  EXPECT_EQ(std::vector<std::string>(run.link.calls.begin(), run.link.calls.begin() + opening.size()), opening);
  const std::vector<std::string> writes{
      "restart", "53", "6552416553",
      "AA0000", "BB004046" + Hex(image.substr(0, 64)),
      "AA0040", "BB004046" + Hex(image.substr(128, 64)),  // block 3; block 2 is all 0xFF
      "456558"};
  EXPECT_EQ(run.link.Writes(), writes);
  EXPECT_EQ(run.link.calls.back(), "close");
}

TEST(UploadDialogue, OverTcpNoParityIsSetInEitherOpening) {
  Session run;
  run.fast = [](int) { return true; };
  ASSERT_TRUE(run.Upload(SparseImage(), settings_ini::LinkKind::Tcp).succeeded);
  std::vector<std::string> setup;
  for (const auto& c : run.link.calls)
    if (c.rfind("open", 0) == 0 || c.rfind("bitrate", 0) == 0 || c.rfind("parity", 0) == 0) setup.push_back(c);
  const std::vector<std::string> expected{"open-lan 10.0.0.5:4001", "bitrate 9600", "open-lan 10.0.0.5:4001",
                                          "bitrate 115200"};
  EXPECT_EQ(setup, expected);
}

TEST(UploadDialogue, FullUploadSendsEveryBlockAndKeepsThePacing) {
  Session run;
  const std::string image = SparseImage();
  ASSERT_TRUE(run.Upload(image).succeeded);
  const auto writes = run.link.Writes();
  ASSERT_EQ(writes.size(), 1u + 259u) << "restart request and 259 commands";
  EXPECT_EQ(writes[3], "AA0000");
  EXPECT_EQ(writes[5], "AA0020");
  EXPECT_EQ(writes[3 + 2 * 127], "AA0FE0");
  EXPECT_EQ(writes[4 + 2 * 127], "BB004046" + std::string(128, 'F'));
  // Progress 1 after the erase, then every block; a window repaint at each of those points.
  ASSERT_EQ(run.progress.size(), 129u);
  EXPECT_EQ(run.progress[0], 1);
  for (int n = 1; n <= 128; ++n) EXPECT_EQ(run.progress[n], n);
  EXPECT_EQ(run.eventPoints, 129);
  // Pause 2000, identification 100, erase 100 + 400 of quiet, 256 commands of 100, exit 500.
  EXPECT_EQ(run.link.now, 2000 + 100 + 500 + 256 * 100 + 500);
}

TEST(UploadDialogue, FastProgrammingIsAskedForEveryBlock) {
  Session run;
  // Only from block 64 on; an erased block before that is still written.
  run.fast = [](int block) { return block >= 64; };
  ASSERT_TRUE(run.Upload(ErasedImage()).succeeded);
  const auto writes = run.link.Writes();
  EXPECT_EQ(writes.size(), 1u + 2u + 2u * 63u + 1u);
  EXPECT_EQ(writes[writes.size() - 3], "AA07C0") << "block 63 is the last one written";

  Session all;
  all.fast = [](int) { return true; };
  ASSERT_TRUE(all.Upload(ErasedImage()).succeeded);
  EXPECT_EQ(all.link.Writes(), (std::vector<std::string>{"restart", "53", "6552416553", "456558"}));
  EXPECT_EQ(all.progress.size(), 129u) << "the bar still runs to 128";
  EXPECT_EQ(all.progress.back(), 128);
}

TEST(UploadDialogue, EachFailingStepEndsWithItsMessage) {
  const std::string id(lp::kIdentificationReply);
  struct Case {
    const char* name;
    Responder responder;
    std::string message;
    std::string lastWrite;
  } cases[] = {
      {"identification silent", [](const std::string& w) { return w == "S" ? std::vector<Chunk>{} : GoodLoader(w); },
       fw::kUploadIdentifyFailed, "53"},
      {"identification with an extra byte in the same read",
       [id](const std::string& w) { return w == "S" ? std::vector<Chunk>{{30, id + "\r"}} : GoodLoader(w); },
       fw::kUploadIdentifyFailed, "53"},
      {"identification wrong",
       [](const std::string& w) { return w == "S" ? std::vector<Chunk>{{30, "VCDLDR2"}} : GoodLoader(w); },
       fw::kUploadIdentifyFailed, "53"},
      {"erase silent", [](const std::string& w) { return w == "eRAeS" ? std::vector<Chunk>{} : GoodLoader(w); },
       fw::kUploadEraseFailed, "6552416553"},
      {"erase answers twice",
       [](const std::string& w) { return w == "eRAeS" ? std::vector<Chunk>{{50, "\r"}, {250, "\r"}} : GoodLoader(w); },
       fw::kUploadEraseFailed, "6552416553"},
      {"first address silent",
       [](const std::string& w) { return w == std::string("\xAA\x00\x00", 3) ? std::vector<Chunk>{} : GoodLoader(w); },
       "Ошибка подготовки записи по адресу:11141120dec", "AA0000"},
      {"second data answered wrong",
       [](const std::string& w) {
         return w.size() == 68 && w[4] == 'B' ? std::vector<Chunk>{{10, "?"}} : GoodLoader(w);
       },
       "Ошибка записи по адресу:11141152 (dec)", "BB004046" + Hex(std::string(64, 'B'))},
      {"exit silent", [](const std::string& w) { return w == "EeX" ? std::vector<Chunk>{} : GoodLoader(w); },
       fw::kUploadExitFailed, "456558"},
      {"exit with more than CR",
       [](const std::string& w) { return w == "EeX" ? std::vector<Chunk>{{20, "\r"}, {120, "X"}} : GoodLoader(w); },
       fw::kUploadExitFailed, "456558"},
  };
  std::string image = ErasedImage();
  image.replace(0, 64, std::string(64, 'A'));
  image.replace(64, 64, std::string(64, 'B'));
  for (const Case& c : cases) {
    Session run(c.responder);
    run.fast = [](int) { return true; };
    const auto result = run.Upload(image);
    EXPECT_FALSE(result.succeeded) << c.name;
    EXPECT_EQ(result.message, c.message) << c.name;
    EXPECT_EQ(run.link.Writes().back(), c.lastWrite) << c.name << ": nothing is sent after the failing step";
    EXPECT_EQ(run.link.calls.back(), "close") << c.name;
  }
}

TEST(UploadDialogue, LateButAcceptableRepliesAreTaken) {
  Session run([](const std::string& w) {
    return w == "eRAeS" ? std::vector<Chunk>{{9000, "\r"}} : GoodLoader(w);
  });
  run.fast = [](int) { return true; };
  EXPECT_TRUE(run.Upload(ErasedImage()).succeeded) << run.result.message;
}

TEST(UploadDialogue, AnExtraByteInALaterReadPassesTheIdentificationButNotTheNextStep) {
  const std::string id(lp::kIdentificationReply);
  Session run([id](const std::string& w) {
    return w == "S" ? std::vector<Chunk>{{30, id}, {150, "!"}} : GoodLoader(w);
  });
  run.fast = [](int) { return true; };
  const auto result = run.Upload(ErasedImage());
  EXPECT_EQ(run.progress, std::vector<int>{1}) << "the identification step succeeded";
  EXPECT_EQ(result.message, fw::kUploadEraseFailed) << "the stray byte is part of the erase reply";
}

TEST(UploadDialogue, ALinkThatNeverOpensFailsAtTheIdentification) {
  Session run;
  run.link.opens = false;
  const auto result = run.Upload(SparseImage());
  EXPECT_EQ(result.message, fw::kUploadIdentifyFailed);
  EXPECT_EQ(run.link.calls.back(), "close");
  EXPECT_TRUE(run.progress.empty());
}

TEST(UploadDialogue, TheLinkIsClosedWhenTheWindowThrows) {
  Session run;
  fw::UploadHooks hooks;
  hooks.wait = [&run](int ms) { run.link.now += ms; };
  hooks.progress = [](int p) {
    if (p == 2) throw std::runtime_error("window gone");
  };
  fw::UploadDialogue dialogue(run.link, std::move(hooks));
  EXPECT_THROW(dialogue.Run(fw::UploadConnection{}, SparseImage()), std::runtime_error);
  EXPECT_EQ(run.link.calls.back(), "close");
}

// displayctl's Ctrl-C: a stop asked for ends the upload at the next pause or block, sends
// nothing more, and closes the link; the steps are announced as they begin.
TEST(UploadDialogue, AStopEndsTheUploadWhereItStandsAndClosesTheLink) {
  struct Case {
    const char* when;
    bool fast;
    std::function<bool(const Session&)> stopNow;
    std::vector<std::string> writes;
    std::vector<fw::UploadStep> steps;
  } cases[] = {
      {"in the pause after the restart request", false, [](const Session& s) { return s.link.now >= 1000; },
       {"restart"}, {fw::UploadStep::Restart}},
      {"after block 2", false, [](const Session& s) { return s.progress.size() >= 3; },
       {"restart", "53", "6552416553", "AA0000", "BB004046" + Hex(SparseImage().substr(0, 64)), "AA0020",
        "BB004046" + std::string(128, 'F')},
       {fw::UploadStep::Restart, fw::UploadStep::Identify, fw::UploadStep::Erase, fw::UploadStep::Write}},
      // Erased blocks are skipped without a pause: the stop is still seen between blocks.
      {"among skipped blocks", true, [](const Session& s) { return s.progress.size() >= 10; },
       {"restart", "53", "6552416553"},
       {fw::UploadStep::Restart, fw::UploadStep::Identify, fw::UploadStep::Erase, fw::UploadStep::Write}},
  };
  for (const auto& c : cases) {
    Session run;
    std::vector<fw::UploadStep> steps;
    fw::UploadHooks hooks;
    hooks.wait = [&run](int ms) { run.link.now += ms; };
    hooks.nowMs = [&run] { return static_cast<int64_t>(run.link.now); };
    hooks.progress = [&run](int p) { run.progress.push_back(p); };
    hooks.fastProgramming = [&c] { return c.fast; };
    hooks.step = [&steps](fw::UploadStep step) { steps.push_back(step); };
    hooks.stopRequested = [&run, &c] { return c.stopNow(run); };
    fw::UploadDialogue dialogue(run.link, std::move(hooks));
    const fw::UploadResult result = dialogue.Run(fw::UploadConnection{}, c.fast ? ErasedImage() : SparseImage());
    EXPECT_TRUE(result.stopped) << c.when;
    EXPECT_FALSE(result.succeeded) << c.when;
    EXPECT_EQ(result.message, "") << c.when;
    EXPECT_EQ(run.link.Writes(), c.writes) << c.when;
    EXPECT_EQ(steps, c.steps) << c.when;
    EXPECT_EQ(run.link.calls.back(), "close") << c.when;
  }
  // Without a stop every step is announced once, in order.
  Session run;
  std::vector<fw::UploadStep> steps;
  fw::UploadHooks hooks;
  hooks.wait = [&run](int ms) { run.link.now += ms; };
  hooks.step = [&steps](fw::UploadStep step) { steps.push_back(step); };
  fw::UploadDialogue dialogue(run.link, std::move(hooks));
  EXPECT_TRUE(dialogue.Run(fw::UploadConnection{}, SparseImage()).succeeded);
  EXPECT_EQ(steps, (std::vector<fw::UploadStep>{fw::UploadStep::Restart, fw::UploadStep::Identify,
                                                fw::UploadStep::Erase, fw::UploadStep::Write, fw::UploadStep::Leave}));
}

TEST(UploadDialogue, AShortImageCountsAsErasedFlash) {
  Session run;
  run.fast = [](int) { return true; };
  ASSERT_TRUE(run.Upload(std::string(10, 'x')).succeeded);
  const auto writes = run.link.Writes();
  ASSERT_EQ(writes.size(), 6u);
  EXPECT_EQ(writes[4], "BB004046" + Hex(std::string(10, 'x')) + std::string(108, 'F'));
}

TEST(UploadDialogue, AddressNumbers) {
  EXPECT_EQ(fw::AddressCommandNumber(1), 11141120u);
  EXPECT_EQ(fw::AddressCommandNumber(2), 11141152u);
  EXPECT_EQ(fw::AddressCommandNumber(128), 0xAA0FE0u);
}

}  // namespace
