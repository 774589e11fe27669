#pragma once
// A thin shim in the shape of Windows Sockets: IPv4 stream and datagram sockets,
// blocking switch, bounded waits, send, host name resolution.
// Every send avoids SIGPIPE and every descriptor is closed on exec.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

#ifdef _WIN32
using SocketHandle = uintptr_t;
constexpr SocketHandle kInvalidSocket = ~SocketHandle{0};
#else
using SocketHandle = int;
constexpr SocketHandle kInvalidSocket = -1;
#endif

// The socket library's start and stop, run when a module that uses sockets is loaded
// and unloaded (WSAStartup 2.2 / WSACleanup on Windows). Counted, so tests can see them.
void SocketLibraryStart();
void SocketLibraryStop();
int SocketLibraryStarts();

SocketHandle SocketCreate(bool stream);
void SocketClose(SocketHandle socket);  // closesocket on Windows
bool SocketSetBlocking(SocketHandle socket, bool blocking);

enum class ConnectStart { Connected, InProgress, Failed };
// Starts connecting to an IPv4 address (host byte order) and port.
ConnectStart SocketConnectStart(SocketHandle socket, uint32_t address, uint16_t port);
// Waits until a connect in progress completes; true when connected within timeoutMs.
bool SocketWaitConnected(SocketHandle socket, int timeoutMs);

enum class WaitResult { Ready, TimedOut, Error };
WaitResult SocketWaitWritable(SocketHandle socket, int timeoutMs);
// Ready also when the peer has closed: the next receive tells.
WaitResult SocketWaitReadable(SocketHandle socket, int timeoutMs);

// Receives what has arrived, without blocking: the number of bytes (> 0), 0 when nothing
// has arrived yet, -1 when the peer closed the connection or it failed.
long SocketReceive(SocketHandle socket, void* buffer, size_t capacity);

// Sends without raising SIGPIPE and without blocking; -1 on failure,
// 0 when the socket takes nothing right now.
long SocketSend(SocketHandle socket, const void* bytes, size_t count);

// A dotted IPv4 address as inet_addr takes it, else the first IPv4 address of the
// host name; the address in host byte order. False when neither works.
bool ResolveIPv4(const std::string& host, uint32_t& address);

}  // namespace platform
