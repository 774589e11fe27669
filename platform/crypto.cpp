#include <atomic>

#include "platform/crypto.h"

namespace platform::crypto {
namespace {
std::atomic<WipeObserver> wipeObserver{nullptr};

// Wipes the string's whole storage: its length is first grown to the capacity, so every
// byte that ever held part of the text is inside the region.
template <typename Text>
void WipeText(Text& text) {
  text.resize(text.capacity());
  Wipe(text.data(), text.size() * sizeof(typename Text::value_type));
  text.clear();
}

template <typename Text>
void AppendSecretTo(Text& secret, typename Text::value_type c) {
  if (secret.size() == secret.capacity()) {
    Text larger;
    larger.reserve(secret.capacity() * 2 + 16);
    larger.append(secret);
    WipeText(secret);
    secret.swap(larger);
  }
  secret += c;
}
}  // namespace

void SetWipeObserver(WipeObserver observer) { wipeObserver = observer; }

void Wipe(std::string& text) { WipeText(text); }
void Wipe(std::u16string& text) { WipeText(text); }

void AppendSecret(std::string& secret, char c) { AppendSecretTo(secret, c); }
void AppendSecret(std::u16string& secret, char16_t c) { AppendSecretTo(secret, c); }

namespace detail {
void Wiped(const void* data, std::size_t size) {
  if (WipeObserver observer = wipeObserver.load()) observer(data, size);
}
}  // namespace detail

}  // namespace platform::crypto
