#pragma once
// The state of every Telnet option on both sides of a connection, kept by RFC 1143's
// "Q method", so that no negotiation can loop. We only ever ask to enable an option, never
// to disable one, so the method's queue is not needed. A request we refuse is answered
// once; the same request again, before that option's state changes, gets no answer, so a
// peer that repeats itself cannot make us repeat ourselves. No I/O here: every call
// answers the bytes to send.
#include <bitset>
#include <cstdint>
#include <string>

namespace telnet {

// Local: an option on our side (we WILL, the peer DOes). Remote: on the peer's side.
enum class Side : uint8_t { Local, Remote };

class OptionTable {
 public:
  // Options we agree to when the peer asks for them (or answers our own request).
  void Accept(Side side, uint8_t option) { accepted_[Index(side)].set(option); }

  // Asks the peer to enable the option on that side: IAC WILL or IAC DO, or nothing when
  // it is enabled or asked already.
  std::string Request(Side side, uint8_t option);
  // Takes IAC <verb> <option> from the peer (verb WILL, WONT, DO or DONT); the answer.
  std::string Receive(uint8_t verb, uint8_t option);

  bool Enabled(Side side, uint8_t option) const { return At(side, option).state == State::Yes; }
  // Asked by us and not answered yet.
  bool Asked(Side side, uint8_t option) const { return At(side, option).state == State::WantYes; }

 private:
  enum class State : uint8_t { No, Yes, WantYes };
  struct Entry {
    State state = State::No;
    bool refused = false;  // a refusal went out while the state stayed No
  };
  static size_t Index(Side side) { return side == Side::Local ? 0 : 1; }
  Entry& At(Side side, uint8_t option) { return entries_[Index(side)][option]; }
  const Entry& At(Side side, uint8_t option) const { return entries_[Index(side)][option]; }

  Entry entries_[2][256];
  std::bitset<256> accepted_[2];
};

}  // namespace telnet
