// The eight functions of the library. Every argument is checked here, so a null or stale
// handle, a null pointer or a negative count gives a result, never a crash; and nothing
// thrown inside ever reaches the caller, which may not be C++ at all.
#include <new>
#include <string>

#include "zetlc/handle_table.h"
#include "zetlc/serial_link.h"
#include "zetlc/tcp_link.h"
#include "zetlc/zetlc.h"

namespace {

using zetlc::LinkObject;

// Runs `body`, turning anything it throws into the library's result.
template <typename Body>
int32_t Shielded(Body body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return ZETLC_NO_MEMORY;
  } catch (...) {
    return ZETLC_IO_FAILED;
  }
}

// Runs `op` on the object's link; a link that threw midway is closed, since its state
// can no longer be trusted.
template <typename Op>
int32_t OnLink(LinkObject& object, Op op) {
  try {
    return op(object.link);
  } catch (...) {
    object.link.reset();
    throw;
  }
}

// Runs `op` on the object's open link.
template <typename Op>
int32_t WithLink(void* handle, Op op) {
  return Shielded([&] {
    std::shared_ptr<LinkObject> object = zetlc::FindHandle(handle);
    if (!object) return int32_t{ZETLC_BAD_HANDLE};
    if (!object->link) return int32_t{ZETLC_NOT_OPEN};
    return OnLink(*object, [&](std::unique_ptr<zetlc::Link>& link) { return op(*link); });
  });
}

// Replaces the object's link by a new one made by `open`.
template <typename Open>
int32_t Reopen(void* handle, Open open) {
  return Shielded([&] {
    std::shared_ptr<LinkObject> object = zetlc::FindHandle(handle);
    if (!object) return int32_t{ZETLC_BAD_HANDLE};
    object->link.reset();
    return OnLink(*object, open);
  });
}

}  // namespace

extern "C" {

ZETLC_API int32_t ZETLC_CALL cr1(void** handle) {
  if (handle == nullptr) return ZETLC_BAD_ARGUMENT;
  *handle = nullptr;
  return Shielded([&] {
    *handle = zetlc::CreateHandle();
    return *handle ? ZETLC_OK : ZETLC_NO_MEMORY;
  });
}

ZETLC_API int32_t ZETLC_CALL dl1(void** handle) {
  if (handle == nullptr) return ZETLC_BAD_ARGUMENT;
  return Shielded([&] {
    const bool known = zetlc::DestroyHandle(*handle);
    *handle = nullptr;
    return known ? ZETLC_OK : ZETLC_BAD_HANDLE;
  });
}

ZETLC_API int32_t ZETLC_CALL ocp1(void* handle, const char* portName) {
  if (portName == nullptr) return ZETLC_BAD_ARGUMENT;
  return Reopen(handle, [&](std::unique_ptr<zetlc::Link>& link) { return zetlc::SerialLink::Open(portName, link); });
}

ZETLC_API int32_t ZETLC_CALL olp1(void* handle, const char* host, int32_t tcpPort) {
  if (host == nullptr || tcpPort <= 0 || tcpPort > 65535) return ZETLC_BAD_ARGUMENT;
  return Reopen(handle, [&](std::unique_ptr<zetlc::Link>& link) { return zetlc::TcpLink::Connect(host, tcpPort, link); });
}

ZETLC_API int32_t ZETLC_CALL s1(void* handle, const uint8_t* bytes, int32_t count, int32_t* sent) {
  if (sent != nullptr) *sent = 0;
  if (sent == nullptr || count < 0 || (bytes == nullptr && count > 0)) return ZETLC_BAD_ARGUMENT;
  return WithLink(handle, [&](zetlc::Link& link) {
    return count == 0 ? ZETLC_OK : link.Send(bytes, count, *sent);
  });
}

ZETLC_API int32_t ZETLC_CALL r1(void* handle, uint8_t* buffer, int32_t capacity, int32_t* received) {
  if (received != nullptr) *received = 0;
  if (received == nullptr || capacity < 0 || (buffer == nullptr && capacity > 0)) return ZETLC_BAD_ARGUMENT;
  return WithLink(handle, [&](zetlc::Link& link) { return link.Receive(buffer, capacity, *received); });
}

ZETLC_API int32_t ZETLC_CALL sbr1(void* handle, int32_t bitRate) {
  if (bitRate <= 0) return ZETLC_BAD_ARGUMENT;
  return WithLink(handle, [&](zetlc::Link& link) { return link.SetBitRate(bitRate); });
}

ZETLC_API int32_t ZETLC_CALL spa1(void* handle, int32_t parity) {
  // 0 none, 1 odd, 2 even, 3 mark, 4 space.
  const std::optional<platform::Parity> typed = platform::ParityFromCode(parity);
  if (!typed) return ZETLC_BAD_ARGUMENT;
  return WithLink(handle, [&](zetlc::Link& link) { return link.SetParity(*typed); });
}

}  // extern "C"
