#pragma once
// The options of displayctl's commands, read one way for all of them: "--name VALUE" or
// "--name=VALUE", flags, pairs of flags that say yes or no, whole numbers within a range,
// and --settings FILE with its default beside displayctl. Words that are no options come
// back in their order; "--" makes every word after it one. A command line that does not
// fit gives one message in the user's language: the parser's own, or, for a value an
// option refuses, the words the command gives that option.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// A whole number in decimal digits, with "-" in front below zero, from `min` to `max`.
std::optional<std::int64_t> ParseWholeNumber(const std::string& text, std::int64_t min, std::int64_t max);

class OptionParser {
 public:
  // --NAME: `given` becomes true.
  void Flag(const std::string& name, bool& given);
  // --YES or --NO: `value` becomes true or false; both on one line are refused.
  void YesNo(const std::string& yes, const std::string& no, std::optional<bool>& value);
  // `refusal`, when given, is the whole message for a value that is missing, empty or (for a
  // number) not one within the range.
  void Text(const std::string& name, std::optional<std::string>& value, const std::string& refusal = {});
  void Number(const std::string& name, std::int64_t min, std::int64_t max, std::optional<std::int64_t>& value,
              const std::string& refusal = {});
  // --settings FILE; `path` starts as the settings file displayctl reads by default.
  void Settings(std::string& path, const std::string& refusal = {});
  // A word that looks like an option but is none of these comes back as a word, for a
  // command whose words are free text (a text to send may start with "--").
  void UnknownOptionsAreWords();
  // At most `count` words: the next one is refused as an unexpected argument.
  void MostWords(std::size_t count);

  // False, with the message in `error`, for an option that is unknown, given twice, lacks
  // its value or has a value it takes none of, a number out of its range, and a word past
  // the most. A word that starts with "-" and a digit is a negative number, not an option.
  bool Parse(const std::vector<std::string>& args, std::vector<std::string>& words, std::string& error);
  // Whether the option (with its dashes) was on the command line parsed.
  bool Given(const std::string& name) const;

 private:
  enum class Kind { Flag, Yes, No, Text, Number };
  struct Option {
    std::string name;  // with its dashes: "--port"
    Kind kind;
    void* target;
    std::int64_t min = 0, max = 0;
    std::string other = {};    // the other flag of a yes/no pair
    std::string refusal = {};  // the command's words for a value refused
  };
  const Option* Find(const std::string& name) const;
  bool Take(const Option& option, const std::optional<std::string>& value, std::string& error);

  std::vector<Option> options_;
  bool unknownOptionsAreWords_ = false;
  std::optional<std::size_t> mostWords_;
  std::vector<std::string> seen_;
  std::optional<std::string> settings_;  // --settings as given
  std::string* settingsPath_ = nullptr;
};

}  // namespace cli
