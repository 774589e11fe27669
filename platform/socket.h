#pragma once
// A thin shim in the shape of Windows Sockets: IPv4 stream and datagram sockets,
// blocking switch, bounded waits, send. Every send avoids SIGPIPE and every descriptor
// is closed on exec. Host names are resolved by socket_resolve.h.
//
// Every wait here keeps its own deadline: a signal that interrupts it makes it wait for
// what is left, never for its whole timeout again.
//
// A call that fails leaves its reason as the thread's last system error (errno, or
// WSAGetLastError on Windows), also where the system named none itself: a wait that ran
// out is a time-out, a connect that failed gives the socket's own error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/link_failure.h"

namespace platform {

#ifdef _WIN32
using SocketHandle = uintptr_t;
constexpr SocketHandle kInvalidSocket = ~SocketHandle{0};
#else
using SocketHandle = int;
constexpr SocketHandle kInvalidSocket = -1;
#endif

// The socket library (Winsock 2.2 on Windows; nothing on POSIX) is started by each module
// for itself, on its first socket or name lookup, and again whenever someone in the process
// has stopped it; it is left running until the process ends. Never from a DLL's entry point
// or a static object. False when it cannot be started.
bool EnsureSocketLibrary();
// Starts it again after a call found it stopped by someone else (WSANOTINITIALISED).
bool RestartSocketLibrary();
// How many times this module started it, for tests.
int SocketLibraryStarts();

SocketHandle SocketCreate(bool stream);
void SocketClose(SocketHandle socket);  // closesocket on Windows
bool SocketSetBlocking(SocketHandle socket, bool blocking);

enum class ConnectStart { Connected, InProgress, Failed };
// Starts connecting to an IPv4 address (host byte order) and port.
ConnectStart SocketConnectStart(SocketHandle socket, uint32_t address, uint16_t port);
// Waits until a connect in progress completes; true when connected within timeoutMs.
bool SocketWaitConnected(SocketHandle socket, int timeoutMs);

enum class ConnectProgress { InProgress, Connected, Failed };
// Waits on several connects in progress together, any number of them, until at least one
// has completed or failed, or timeoutMs has passed; `progress` gets one entry per socket.
// `failures`, when given, gets the failure of each connect that failed (none for the others).
void SocketWaitConnects(const std::vector<SocketHandle>& sockets, int timeoutMs,
                        std::vector<ConnectProgress>& progress, std::vector<LinkFailure>* failures = nullptr);

enum class WaitResult { Ready, TimedOut, Error };
WaitResult SocketWaitWritable(SocketHandle socket, int timeoutMs);
// Ready also when the peer has closed: the next receive tells.
WaitResult SocketWaitReadable(SocketHandle socket, int timeoutMs);

// Receives what has arrived, without blocking: the number of bytes (> 0), 0 when nothing
// has arrived yet, -1 when the peer closed the connection or it failed.
long SocketReceive(SocketHandle socket, void* buffer, size_t capacity);

enum class PeerState { Open, Closed, Failed };
// What became of a connection that this side only sends on. Whatever the peer sent is read
// and dropped; then it waits at most timeoutMs (0: only looks) for the connection to fail.
// Failed as soon as it was reset or another error is pending (the reason left as the last
// error); Closed when the peer ended its side (end of file) and nothing failed within the
// wait; Open otherwise. A peer that closed may still reset what was sent after its close,
// so the wait goes on after an end of file.
PeerState SocketWatchPeer(SocketHandle socket, int timeoutMs);

// An idle connection is probed: the first probe after idleSeconds without traffic, then one
// every intervalSeconds, and after `probes` unanswered ones (or one answered by a reset) the
// connection fails. False when the system refused a part of it (Windows before 10 version
// 1703 cannot count the probes and sends its own ten).
bool SocketKeepAlive(SocketHandle socket, int idleSeconds, int intervalSeconds, int probes);

// Sends without raising SIGPIPE and without blocking; -1 on failure,
// 0 when the socket takes nothing right now.
long SocketSend(SocketHandle socket, const void* bytes, size_t count);

// Why the last call here failed on this thread (its kind and the system's text); asked right
// after the failure, before anything else can change the thread's last error.
LinkFailure SocketLastFailure();
// A connect or a send that ran out of time, in the system's words.
LinkFailure SocketTimedOutFailure();

}  // namespace platform
