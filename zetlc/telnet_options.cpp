#include "zetlc/telnet_options.h"

#include "zetlc/telnet.h"

namespace telnet {
namespace {

// The verbs that enable (yes) or refuse (no) an option on a side, as we send them.
uint8_t OurVerb(Side side, bool yes) {
  if (side == Side::Local) return yes ? kWill : kWont;
  return yes ? kDo : kDont;
}

}  // namespace

std::string OptionTable::Request(Side side, uint8_t option) {
  Entry& e = At(side, option);
  if (e.state != State::No) return {};
  e.state = State::WantYes;
  e.refused = false;
  return Negotiation(OurVerb(side, true), option);
}

std::string OptionTable::Receive(uint8_t verb, uint8_t option) {
  if (verb != kDo && verb != kDont && verb != kWill && verb != kWont) return {};
  // DO and DONT are about our side of the option, WILL and WONT about the peer's.
  const Side side = (verb == kDo || verb == kDont) ? Side::Local : Side::Remote;
  const bool enable = verb == kDo || verb == kWill;
  Entry& e = At(side, option);
  switch (e.state) {
    case State::No:
      if (!enable) return {};
      if (accepted_[Index(side)].test(option)) {
        e.state = State::Yes;
        return Negotiation(OurVerb(side, true), option);
      }
      if (e.refused) return {};
      e.refused = true;
      return Negotiation(OurVerb(side, false), option);
    case State::Yes:
      if (enable) return {};
      e.state = State::No;
      e.refused = false;
      return Negotiation(OurVerb(side, false), option);
    case State::WantYes:
      // The answer to our request; a refusal is not answered.
      e.state = enable ? State::Yes : State::No;
      e.refused = false;
      return {};
  }
  return {};
}

}  // namespace telnet
