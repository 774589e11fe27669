// The options of displayctl's commands, read one way for all: values after a blank or an
// "=", flags, yes/no pairs, numbers within their range, --settings with its default, words.
#include "cli/option_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command.h"
#include "platform/module_path.h"

namespace {

struct Parsed {
  bool ok = false;
  std::string error;
  std::vector<std::string> words;
  std::string settings;
  std::optional<std::string> port;
  std::optional<std::int64_t> speed;
  std::optional<bool> keep;
  bool quiet = false;
  bool settingsGiven = false;
};

Parsed Parse(const std::vector<std::string>& args) {
  Parsed p;
  cli::OptionParser parser;
  parser.Settings(p.settings);
  parser.Text("--port", p.port);
  parser.Number("--speed", 1, 9999999, p.speed);
  parser.YesNo("--keep", "--no-keep", p.keep);
  parser.Flag("--quiet", p.quiet);
  p.ok = parser.Parse(args, p.words, p.error);
  p.settingsGiven = parser.Given("--settings");
  return p;
}

TEST(OptionParser, TakesValuesFlagsAndWordsInAnyOrder) {
  const Parsed p = Parse({"3", "--port", "/dev/ttyUSB0", "--speed=9600", "--no-keep", "--settings=/etc/s.ini", "--quiet",
                          "-7", "--", "--port"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.words, (std::vector<std::string>{"3", "-7", "--port"}));
  EXPECT_EQ(p.port, "/dev/ttyUSB0");
  EXPECT_EQ(p.speed, 9600);
  EXPECT_EQ(p.keep, false);
  EXPECT_TRUE(p.quiet);
  EXPECT_EQ(p.settings, "/etc/s.ini");

  const Parsed none = Parse({});
  EXPECT_FALSE(none.settingsGiven);
  EXPECT_TRUE(Parse({"--settings", platform::JoinPath(cli::ProgramDir(), "settings.ini")}).settingsGiven)
      << "given as the default is given all the same";
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.settings, platform::JoinPath(cli::ProgramDir(), "settings.ini"));
  EXPECT_FALSE(none.port || none.speed || none.keep || none.quiet);
}

TEST(OptionParser, RefusesWhatDoesNotFitWithOneMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--colour"}, "unknown option \"--colour\""},
      {{"--colour=red"}, "unknown option \"--colour\""},
      {{"--port"}, "--port needs a value"},
      {{"--port="}, "--port needs a value"},
      {{"--settings"}, "--settings needs a value"},
      {{"--keep=yes"}, "--keep takes no value"},
      {{"--speed", "fast"}, "--speed: \"fast\" is not a whole number from 1 to 9999999"},
      {{"--speed", "0"}, "--speed: \"0\" is not a whole number from 1 to 9999999"},
      {{"--speed", "10000000"}, "--speed: \"10000000\" is not a whole number from 1 to 9999999"},
      {{"--speed", "0x10"}, "--speed: \"0x10\" is not a whole number from 1 to 9999999"},
      {{"--speed", " 96"}, "--speed: \" 96\" is not a whole number from 1 to 9999999"},
      {{"--port", "a", "--port", "b"}, "--port is given more than once"},
      {{"--keep", "--keep"}, "--keep is given more than once"},
      {{"--keep", "--no-keep"}, "--keep and --no-keep exclude each other"},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok) << c.args[0];
    EXPECT_EQ(p.error, c.error) << c.args[0];
  }
}

// A command's own words for an option's value replace the parser's for a value that is
// missing, empty or no number of the range, and for nothing else.
TEST(OptionParser, AnOptionsOwnWordsRefuseItsValue) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--image"}, "--image needs a file name"},
      {{"--image="}, "--image needs a file name"},
      {{"--wait"}, "--wait needs a number of milliseconds"},
      {{"--wait", "-1"}, "--wait needs a number of milliseconds"},
      {{"--wait", "soon"}, "--wait needs a number of milliseconds"},
      {{"--wait=2147483648"}, "--wait needs a number of milliseconds"},
      {{"--settings"}, "--settings needs a file name"},
      {{"--wait", "1", "--wait", "2"}, "--wait is given more than once"},
      {{"--port"}, "--port needs a value"},
  };
  for (const auto& c : cases) {
    cli::OptionParser parser;
    std::string settings;
    std::optional<std::string> image, port;
    std::optional<std::int64_t> wait;
    parser.Settings(settings, "--settings needs a file name");
    parser.Text("--image", image, "--image needs a file name");
    parser.Number("--wait", 0, 2147483647, wait, "--wait needs a number of milliseconds");
    parser.Text("--port", port);
    std::vector<std::string> words;
    std::string error;
    EXPECT_FALSE(parser.Parse(c.args, words, error)) << c.args[0];
    EXPECT_EQ(error, c.error) << c.args[0];
  }
}

// For free text: what looks like an option and is none comes back as a word, in its place;
// the command's options are still taken and still refused.
TEST(OptionParser, UnknownOptionsCanBeWords) {
  const auto parse = [](const std::vector<std::string>& args, std::vector<std::string>& words, std::string& settings,
                        std::string& error) {
    cli::OptionParser parser;
    parser.Settings(settings);
    parser.UnknownOptionsAreWords();
    return parser.Parse(args, words, error);
  };
  std::vector<std::string> words;
  std::string settings, error;
  ASSERT_TRUE(parse({"5", "--- SALE ---", "--settings", "s.ini", "-x", "--y=1", "--", "--settings"}, words, settings,
                    error))
      << error;
  EXPECT_EQ(words, (std::vector<std::string>{"5", "--- SALE ---", "-x", "--y=1", "--settings"}));
  EXPECT_EQ(settings, "s.ini");

  words.clear();
  EXPECT_FALSE(parse({"5", "text", "--settings"}, words, settings, error));
  EXPECT_EQ(error, "--settings needs a value");
}

// A command of few words refuses the first word too many, once its options are read.
TEST(OptionParser, RefusesTheFirstWordPastTheMost) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: accepted
  } cases[] = {
      {{"a.hex"}, ""},
      {{"--quiet", "a.hex", "--quiet"}, "--quiet is given more than once"},
      {{"a.hex", "b.hex", "c.hex"}, "unexpected argument \"b.hex\""},
      {{"a.hex", "--", "-b"}, "unexpected argument \"-b\""},
      {{"a.hex", "b.hex", "--colour"}, "unknown option \"--colour\""},
  };
  for (const auto& c : cases) {
    cli::OptionParser parser;
    bool quiet = false;
    parser.Flag("--quiet", quiet);
    parser.MostWords(1);
    std::vector<std::string> words;
    std::string error;
    EXPECT_EQ(parser.Parse(c.args, words, error), c.error.empty()) << c.args.back();
    EXPECT_EQ(error, c.error) << c.args.back();
  }
}

TEST(ParseWholeNumber, DecimalDigitsWithinTheRange) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {{"0", 0},          {"99999", 99999},        {"-5", -5},         {"100000", std::nullopt},
               {"-6", std::nullopt}, {"", std::nullopt},   {"-", std::nullopt}, {"+5", std::nullopt},
               {"5x", std::nullopt}, {"99999999999999999999", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(cli::ParseWholeNumber(c.text, -5, 99999), c.value) << c.text;
}

}  // namespace
