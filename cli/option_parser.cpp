#include "cli/option_parser.h"

#include <algorithm>
#include <limits>

#include "cli/command.h"
#include "cli/translate.h"
#include "formats/settings_ini.h"
#include "platform/module_path.h"
#include "platform/settings_location.h"

namespace cli {

std::optional<std::int64_t> ParseWholeNumber(const std::string& text, std::int64_t min, std::int64_t max) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
      }))
    return std::nullopt;
  const std::int64_t magnitude = std::stoll(digits);
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < min || value > max) return std::nullopt;
  return value;
}

void OptionParser::Flag(const std::string& name, bool& given) { options_.push_back({name, Kind::Flag, &given}); }

void OptionParser::YesNo(const std::string& yes, const std::string& no, std::optional<bool>& value) {
  options_.push_back({yes, Kind::Yes, &value, 0, 0, no});
  options_.push_back({no, Kind::No, &value, 0, 0, yes});
}

void OptionParser::Text(const std::string& name, std::optional<std::string>& value, const std::string& refusal) {
  options_.push_back({name, Kind::Text, &value, 0, 0, {}, refusal});
}

void OptionParser::Number(const std::string& name, std::int64_t min, std::int64_t max,
                          std::optional<std::int64_t>& value, const std::string& refusal) {
  options_.push_back({name, Kind::Number, &value, min, max, {}, refusal});
}

void OptionParser::Settings(std::string& path, const std::string& refusal) {
  path = platform::TechnicianFileBeside(settings_ini::kFileName);
  settings_ = {};
  Text("--settings", settings_, refusal);
  settingsPath_ = &path;
}

void OptionParser::UnknownOptionsAreWords() { unknownOptionsAreWords_ = true; }

void OptionParser::MostWords(std::size_t count) { mostWords_ = count; }

const OptionParser::Option* OptionParser::Find(const std::string& name) const {
  const auto it = std::find_if(options_.begin(), options_.end(), [&](const Option& o) { return o.name == name; });
  return it == options_.end() ? nullptr : &*it;
}

bool OptionParser::Take(const Option& option, const std::optional<std::string>& value, std::string& error) {
  const bool takesValue = option.kind == Kind::Text || option.kind == Kind::Number;
  if (!takesValue && value) {
    error = Fill(Tr("%s takes no value"), {option.name});
    return false;
  }
  if (takesValue && (!value || value->empty())) {
    error = option.refusal.empty() ? Fill(Tr("%s needs a value"), {option.name}) : option.refusal;
    return false;
  }
  if (std::find(seen_.begin(), seen_.end(), option.name) != seen_.end()) {
    error = Fill(Tr("%s is given more than once"), {option.name});
    return false;
  }
  if (!option.other.empty() && std::find(seen_.begin(), seen_.end(), option.other) != seen_.end()) {
    error = Fill(Tr("%s and %s exclude each other"), {option.other, option.name});
    return false;
  }
  seen_.push_back(option.name);
  switch (option.kind) {
    case Kind::Flag: *static_cast<bool*>(option.target) = true; break;
    case Kind::Yes: *static_cast<std::optional<bool>*>(option.target) = true; break;
    case Kind::No: *static_cast<std::optional<bool>*>(option.target) = false; break;
    case Kind::Text: *static_cast<std::optional<std::string>*>(option.target) = *value; break;
    case Kind::Number: {
      const auto number = ParseWholeNumber(*value, option.min, option.max);
      if (!number) {
        error = !option.refusal.empty() ? option.refusal
                                        : Fill(Tr("%s: \"%s\" is not a whole number from %s to %s"),
                                               {option.name, *value, std::to_string(option.min), std::to_string(option.max)});
        return false;
      }
      *static_cast<std::optional<std::int64_t>*>(option.target) = *number;
      break;
    }
  }
  return true;
}

bool OptionParser::Given(const std::string& name) const {
  return std::find(seen_.begin(), seen_.end(), name) != seen_.end();
}

bool OptionParser::Parse(const std::vector<std::string>& args, std::vector<std::string>& words, std::string& error) {
  bool onlyWords = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool negativeNumber = arg.size() > 1 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
    if (onlyWords || arg.size() < 2 || arg[0] != '-' || negativeNumber) {
      words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyWords = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const Option* option = Find(name);
    if (option == nullptr && unknownOptionsAreWords_) {
      words.push_back(arg);
      continue;
    }
    if (option == nullptr) {
      error = Fill(Tr("unknown option \"%s\""), {name});
      return false;
    }
    std::optional<std::string> value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if ((option->kind == Kind::Text || option->kind == Kind::Number) && i + 1 < args.size()) {
      value = args[++i];
    }
    if (!Take(*option, value, error)) return false;
  }
  if (settingsPath_ != nullptr && settings_) *settingsPath_ = *settings_;
  if (mostWords_ && words.size() > *mostWords_) {
    error = Fill(Tr("unexpected argument \"%s\""), {words[*mostWords_]});
    return false;
  }
  return true;
}

}  // namespace cli
