#pragma once
// Faults the display can be told to make in the loader dialogue, so that the upload's
// handling of each can be tried: stay silent, answer wrong, answer with an extra byte,
// or answer late. Written on the command line as STEP:KIND[:MS][@N], for example
// "data:wrong@2" (the second data command gets a wrong answer) or "erase:late:9000".
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace display_sim {

enum class LoaderStep { Restart, Identify, Erase, Address, Data, Exit };

enum class FaultKind {
  Silent,      // the command is not carried out and gets no answer
  Wrong,       // carried out, answered with other bytes of the same length
  Extra,       // carried out, answered with one byte more in the same write
  ExtraAfter,  // carried out, answered right, one byte more follows after a delay
  Late,        // carried out, answered after a delay (restart: the loader starts late)
};

struct Fault {
  LoaderStep step = LoaderStep::Identify;
  FaultKind kind = FaultKind::Silent;
  std::chrono::milliseconds delay{0};
  int occurrence = 0;  // 1-based count of that step since the display started; 0: every time
};

const char* StepName(LoaderStep step);
const char* KindName(FaultKind kind);

// Parses one fault; an error text when it is not valid.
std::optional<Fault> ParseFault(const std::string& text, std::string& error);

// The faults of one display, and how often each step has come so far.
class FaultPlan {
 public:
  FaultPlan() = default;
  explicit FaultPlan(std::vector<Fault> faults) : faults_(std::move(faults)) {}

  // Counts one more occurrence of the step and answers the fault it meets, if any.
  std::optional<Fault> Next(LoaderStep step);

 private:
  std::vector<Fault> faults_;
  int counts_[6] = {};
};

}  // namespace display_sim
