#pragma once
// A pseudo-terminal pair as a stand-in serial device: the driver opens the slave end
// (SlavePath), the test plays the display on the master end.
#include <termios.h>

#include <string>

namespace testing_support {

class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  int MasterFd() const { return master_; }
  // Reads until `count` bytes arrived or `timeoutMs` passed.
  std::string Read(size_t count, int timeoutMs = 2000);
  // Whatever arrives within `timeoutMs` of quiet.
  std::string Drain(int timeoutMs = 100);
  void Write(const std::string& bytes);
  // The line settings the slave end was given, as the master sees them.
  termios LineSettings() const;
  // Closes the master end: the device disappears, as when a cable is pulled.
  void CloseMaster();

 private:
  int master_ = -1;
  std::string slavePath_;
};

}  // namespace testing_support
