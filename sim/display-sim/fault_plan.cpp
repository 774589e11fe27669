#include "sim/display-sim/fault_plan.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace display_sim {
namespace {

constexpr struct {
  LoaderStep step;
  const char* name;
} kSteps[] = {
    {LoaderStep::Restart, "restart"}, {LoaderStep::Identify, "identify"}, {LoaderStep::Erase, "erase"},
    {LoaderStep::Address, "address"}, {LoaderStep::Data, "data"},         {LoaderStep::Exit, "exit"},
};

constexpr struct {
  FaultKind kind;
  const char* name;
  bool delayed;
} kKinds[] = {
    {FaultKind::Silent, "silent", false}, {FaultKind::Wrong, "wrong", false},
    {FaultKind::Extra, "extra", false},   {FaultKind::ExtraAfter, "extra-after", true},
    {FaultKind::Late, "late", true},
};

bool ParseCount(const std::string& text, long long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

}  // namespace

const char* StepName(LoaderStep step) {
  for (const auto& s : kSteps)
    if (s.step == step) return s.name;
  return "?";
}

const char* KindName(FaultKind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k.name;
  return "?";
}

std::optional<Fault> ParseFault(const std::string& text, std::string& error) {
  Fault fault;
  std::string body = text;
  if (auto at = body.find('@'); at != std::string::npos) {
    long long n = 0;
    if (!ParseCount(body.substr(at + 1), n) || n < 1 || n > 1000000) {
      error = "the occurrence after '@' must be a whole number from 1: " + text;
      return std::nullopt;
    }
    fault.occurrence = static_cast<int>(n);
    body.resize(at);
  }
  const auto colon = body.find(':');
  if (colon == std::string::npos) {
    error = "a fault is STEP:KIND[:MS][@N]: " + text;
    return std::nullopt;
  }
  const std::string stepName = body.substr(0, colon);
  std::string kindName = body.substr(colon + 1);
  std::string delay;
  if (auto second = kindName.find(':'); second != std::string::npos) {
    delay = kindName.substr(second + 1);
    kindName.resize(second);
  }

  bool stepFound = false;
  for (const auto& s : kSteps)
    if (stepName == s.name) fault.step = s.step, stepFound = true;
  if (!stepFound) {
    error = "unknown step '" + stepName + "' (restart, identify, erase, address, data, exit)";
    return std::nullopt;
  }
  const auto* kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return kindName == k.name; });
  if (kind == std::end(kKinds)) {
    error = "unknown fault '" + kindName + "' (silent, wrong, extra, extra-after:MS, late:MS)";
    return std::nullopt;
  }
  fault.kind = kind->kind;
  if (kind->delayed) {
    long long ms = 0;
    if (!ParseCount(delay, ms) || ms > 3600000) {
      error = "'" + kindName + "' needs a delay in milliseconds: " + text;
      return std::nullopt;
    }
    fault.delay = std::chrono::milliseconds(ms);
  } else if (!delay.empty()) {
    error = "'" + kindName + "' takes no delay: " + text;
    return std::nullopt;
  }
  // The restart request gets no answer, so only silence and a late start apply to it.
  if (fault.step == LoaderStep::Restart && fault.kind != FaultKind::Silent && fault.kind != FaultKind::Late) {
    error = "the restart step knows only 'silent' and 'late:MS': " + text;
    return std::nullopt;
  }
  return fault;
}

std::optional<Fault> FaultPlan::Next(LoaderStep step) {
  const int count = ++counts_[static_cast<int>(step)];
  for (const auto& f : faults_)
    if (f.step == step && (f.occurrence == 0 || f.occurrence == count)) return f;
  return std::nullopt;
}

}  // namespace display_sim
