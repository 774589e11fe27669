#include "platform/socket_resolve.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/socket.h"
#include "platform/system_error.h"

namespace platform {
namespace {

// The overlapped lookup came with Windows 8; these are found at run time, so that the
// modules still load where they are missing and use the system's blocking resolver there.
using GetAddrInfoExWFn = int(WSAAPI*)(PCWSTR, PCWSTR, DWORD, LPGUID, const ADDRINFOEXW*, PADDRINFOEXW*, timeval*,
                                      LPOVERLAPPED, void*, LPHANDLE);
using GetAddrInfoExCancelFn = int(WSAAPI*)(LPHANDLE);
using GetAddrInfoExOverlappedResultFn = int(WSAAPI*)(LPOVERLAPPED);
using FreeAddrInfoExWFn = void(WSAAPI*)(PADDRINFOEXW);

struct OverlappedLookupApi {
  GetAddrInfoExWFn start = nullptr;
  GetAddrInfoExCancelFn cancel = nullptr;
  GetAddrInfoExOverlappedResultFn result = nullptr;
  FreeAddrInfoExWFn free = nullptr;
  bool Complete() const { return start && cancel && result && free; }
};

template <typename Fn>
Fn Function(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

OverlappedLookupApi FindOverlappedLookup() {
  OverlappedLookupApi api;
  HMODULE ws2 = GetModuleHandleW(L"ws2_32.dll");
  if (ws2 == nullptr) return api;
  api.start = Function<GetAddrInfoExWFn>(ws2, "GetAddrInfoExW");
  api.cancel = Function<GetAddrInfoExCancelFn>(ws2, "GetAddrInfoExCancel");
  api.result = Function<GetAddrInfoExOverlappedResultFn>(ws2, "GetAddrInfoExOverlappedResult");
  api.free = Function<FreeAddrInfoExWFn>(ws2, "FreeAddrInfoExW");
  return api;
}

std::optional<uint32_t> FirstIPv4(const ADDRINFOEXW* answer) {
  // The headers name the list's link with another spelling of the same structure.
  for (; answer != nullptr; answer = reinterpret_cast<const ADDRINFOEXW*>(answer->ai_next))
    if (answer->ai_family == AF_INET && answer->ai_addr != nullptr)
      return ntohl(reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr.s_addr);
  return std::nullopt;
}

std::wstring Wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// The system's blocking resolver: bounded only by the system's own timeouts.
void BlockingLookup(const std::string& host, ResolvedHost& answer) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (const int error = getaddrinfo(host.c_str(), nullptr, &hints, &res); error != 0 || res == nullptr) {
    answer.failure = SystemErrorText(error != 0 ? error : WSANO_DATA);
    return;
  }
  for (const addrinfo* a = res; a != nullptr && !answer.address; a = a->ai_next)
    if (a->ai_family == AF_INET && a->ai_addr != nullptr)
      answer.address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(res);
  if (!answer.address) answer.failure = SystemErrorText(WSANO_DATA);
}

// One overlapped lookup. The system writes into it until the lookup completes, so it is
// freed only once it has; a lookup that neither completes nor cancels is abandoned and
// left to the system (a few dozen bytes and an event).
struct OverlappedLookup {
  OVERLAPPED overlapped{};
  PADDRINFOEXW answer = nullptr;
  HANDLE cancelHandle = nullptr;
  std::wstring name;
  bool pending = false;
  std::optional<uint32_t> address;
};

constexpr DWORD kCancelGraceMs = 200;

// The answer of a lookup that has completed, and the lookup freed.
void Finish(const OverlappedLookupApi& api, OverlappedLookup* lookup, ResolvedHost& answer) {
  // A lookup answered at once has no overlapped result to ask for.
  const int error = lookup->pending ? api.result(&lookup->overlapped) : NO_ERROR;
  if (error == NO_ERROR) answer.address = FirstIPv4(lookup->answer);
  if (!answer.address) answer.failure = SystemErrorText(error != NO_ERROR ? error : WSANO_DATA);
  if (lookup->answer != nullptr) api.free(lookup->answer);
  CloseHandle(lookup->overlapped.hEvent);
  delete lookup;
}

}  // namespace

std::vector<ResolvedHost> ResolveIPv4All(const std::vector<std::string>& hosts, Deadline deadline) {
  const auto start = Deadline::Clock::now();
  std::vector<ResolvedHost> answers(hosts.size());
  std::vector<OverlappedLookup*> lookups(hosts.size(), nullptr);
  std::vector<bool> blocking(hosts.size(), false);
  const OverlappedLookupApi api = EnsureSocketLibrary() ? FindOverlappedLookup() : OverlappedLookupApi{};
  for (size_t i = 0; i < hosts.size(); ++i) {
    const unsigned long a = inet_addr(hosts[i].c_str());
    if (a != INADDR_NONE || hosts[i] == "255.255.255.255") {
      answers[i].address = ntohl(a);
      continue;
    }
    if (hosts[i].empty()) {
      answers[i].failure = SystemErrorText(WSAHOST_NOT_FOUND);
      continue;
    }
    if (!api.Complete()) {
      blocking[i] = true;
      continue;
    }
    auto* lookup = new OverlappedLookup;
    lookup->name = Wide(hosts[i]);
    lookup->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ADDRINFOEXW hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    auto start = [&] {
      return api.start(lookup->name.c_str(), nullptr, NS_ALL, nullptr, &hints, &lookup->answer, nullptr,
                       &lookup->overlapped, nullptr, &lookup->cancelHandle);
    };
    int r = lookup->overlapped.hEvent == nullptr ? WSAEINVAL : start();
    // Someone else in the process stopped the library: start it again for ourselves.
    if (r == WSANOTINITIALISED && RestartSocketLibrary()) r = start();
    if (r == WSA_IO_PENDING || r == NO_ERROR) {
      lookup->pending = r == WSA_IO_PENDING;
      lookups[i] = lookup;
      continue;
    }
    // A system that takes no overlapped lookup refuses it: ask the blocking resolver.
    if (lookup->overlapped.hEvent != nullptr) CloseHandle(lookup->overlapped.hEvent);
    delete lookup;
    blocking[i] = r == WSAEINVAL;
    if (!blocking[i]) answers[i].failure = SystemErrorText(r);
  }
  // Every lookup was started at once; waiting for them one by one costs no more than the deadline.
  for (size_t i = 0; i < hosts.size(); ++i) {
    OverlappedLookup* lookup = lookups[i];
    if (lookup == nullptr) continue;
    if (lookup->pending &&
        WaitForSingleObject(lookup->overlapped.hEvent, static_cast<DWORD>(deadline.MillisecondsLeft())) != WAIT_OBJECT_0) {
      api.cancel(&lookup->cancelHandle);
      if (WaitForSingleObject(lookup->overlapped.hEvent, kCancelGraceMs) != WAIT_OBJECT_0) {
        answers[i].took = Deadline::Clock::now() - start;
        answers[i].failure = SystemErrorText(WSAETIMEDOUT);
        continue;  // abandoned
      }
    }
    Finish(api, lookup, answers[i]);
    // One cancelled at the deadline ran out of time, whatever the cancelling answered.
    if (!answers[i].address && deadline.Passed()) answers[i].failure = SystemErrorText(WSAETIMEDOUT);
    answers[i].took = Deadline::Clock::now() - start;
  }
  for (size_t i = 0; i < hosts.size(); ++i) {
    if (!blocking[i]) continue;
    const auto asked = Deadline::Clock::now();
    BlockingLookup(hosts[i], answers[i]);
    answers[i].took = Deadline::Clock::now() - asked;
  }
  return answers;
}

}  // namespace platform
