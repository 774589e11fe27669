#include "sim/display-sim/loader.h"

#include <algorithm>
#include <cstdio>

namespace display_sim {
namespace lp = firmware::loader;

namespace {

// How many bytes the command that starts with `first` has; 0 when none does.
size_t CommandSize(unsigned char first) {
  switch (first) {
    case 'S': return lp::kIdentifyRequest.size();
    case 'e': return lp::kEraseRequest.size();
    case 'E': return lp::kExitRequest.size();
    case lp::kAddressCommand: return lp::kAddressCommandSize;
    case static_cast<unsigned char>(lp::kDataCommandHeader[0]): return lp::kDataCommandSize;
    default: return 0;
  }
}

// The bytes a command of that first byte must begin with (its fixed part).
std::string_view FixedPart(unsigned char first) {
  switch (first) {
    case 'S': return lp::kIdentifyRequest;
    case 'e': return lp::kEraseRequest;
    case 'E': return lp::kExitRequest;
    case lp::kAddressCommand: return {};
    default: return lp::kDataCommandHeader;
  }
}

// What the loader answers to a command it cannot carry out, and the byte a faulty
// answer carries too many.
constexpr std::string_view kRefusal = "?";
constexpr char kExtraByte = '\r';

std::string Hex(unsigned char b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

}  // namespace

void Loader::Reset() {
  pending_.clear();
  wordAddress_ = 0;
  blocksWritten_ = 0;
  ignored_ = 0;
}

LoaderOutcome Loader::Receive(std::string_view bytes, Instant now) {
  LoaderOutcome out;
  if (bytes.empty()) return out;
  if (!pending_.empty() && now - lastByte_ > kCommandTimeout) DropPending(out, "timed out");
  lastByte_ = now;
  for (; out.consumed < bytes.size() && !out.left; ++out.consumed) Take(bytes[out.consumed], out);
  NoteIgnored(out);
  return out;
}

void Loader::Take(char byte, LoaderOutcome& out) {
  const auto b = static_cast<unsigned char>(byte);
  if (pending_.empty()) {
    if (CommandSize(b) == 0) {
      ++ignored_;
      return;
    }
    NoteIgnored(out);
  }
  pending_.push_back(byte);
  const auto first = static_cast<unsigned char>(pending_[0]);
  const std::string_view fixed = FixedPart(first);
  const size_t checked = std::min(pending_.size(), fixed.size());
  if (std::string_view(pending_).substr(0, checked) != fixed.substr(0, checked)) {
    // Not the command its first byte promised: drop it and read this byte afresh.
    pending_.pop_back();
    DropPending(out, "malformed");
    Take(byte, out);
    return;
  }
  if (pending_.size() < CommandSize(first)) return;

  switch (first) {
    case 'S': Carry(LoaderStep::Identify, out); break;
    case 'e': Carry(LoaderStep::Erase, out); break;
    case 'E': Carry(LoaderStep::Exit, out); break;
    case lp::kAddressCommand: Carry(LoaderStep::Address, out); break;
    default: Carry(LoaderStep::Data, out); break;
  }
  pending_.clear();
}

void Loader::Carry(LoaderStep step, LoaderOutcome& out) {
  const std::optional<Fault> fault = faults_.Next(step);
  if (fault) out.notes.push_back(std::string("loader: ") + StepName(step) + " meets fault " + KindName(fault->kind));
  if (fault && fault->kind == FaultKind::Silent) return;

  std::string_view answer = lp::kAcknowledge;
  switch (step) {
    case LoaderStep::Identify:
      out.notes.push_back("loader: identify");
      answer = lp::kIdentificationReply;
      break;
    case LoaderStep::Erase:
      flash_ = ErasedFlash();
      out.notes.push_back("loader: flash erased");
      break;
    case LoaderStep::Address:
      wordAddress_ = static_cast<uint32_t>(static_cast<unsigned char>(pending_[1]) << 8 |
                                           static_cast<unsigned char>(pending_[2]));
      if (2 * size_t{wordAddress_} + lp::kBlockSize > flash_.size()) {
        out.notes.push_back("loader: address " + std::to_string(wordAddress_) + " lies outside the flash");
        answer = kRefusal;
      }
      break;
    case LoaderStep::Data: {
      const size_t offset = 2 * size_t{wordAddress_};
      if (offset + lp::kBlockSize > flash_.size()) {
        out.notes.push_back("loader: data for address " + std::to_string(wordAddress_) + " refused, outside the flash");
        answer = kRefusal;
        break;
      }
      flash_.replace(offset, lp::kBlockSize, pending_, lp::kDataCommandHeader.size(), lp::kBlockSize);
      ++blocksWritten_;
      // The next block follows unless an address command says otherwise.
      wordAddress_ += lp::kBlockSize / 2;
      break;
    }
    case LoaderStep::Exit:
      out.notes.push_back("loader: exit after " + std::to_string(blocksWritten_) + " blocks written");
      out.left = true;
      break;
    case LoaderStep::Restart:
      break;
  }

  TimedBytes reply{std::string(answer), std::chrono::milliseconds(0)};
  if (fault && fault->kind == FaultKind::Wrong) reply.bytes.assign(answer.size(), '?');
  if (fault && fault->kind == FaultKind::Extra) reply.bytes += kExtraByte;
  if (fault && fault->kind == FaultKind::Late) reply.delay = fault->delay;
  out.replies.push_back(std::move(reply));
  if (fault && fault->kind == FaultKind::ExtraAfter) out.replies.push_back({std::string(1, kExtraByte), fault->delay});
}

void Loader::DropPending(LoaderOutcome& out, const char* why) {
  if (pending_.empty()) return;
  out.notes.push_back("loader: dropped " + std::to_string(pending_.size()) + " bytes of a " + why + " command starting " +
                      Hex(static_cast<unsigned char>(pending_[0])));
  pending_.clear();
}

void Loader::NoteIgnored(LoaderOutcome& out) {
  if (ignored_ == 0) return;
  out.notes.push_back("loader: ignored " + std::to_string(ignored_) + " bytes that start no command");
  ignored_ = 0;
}

}  // namespace display_sim
