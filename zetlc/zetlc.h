#pragma once
// zetlc: the link to a display, on a serial port or through an Ethernet-to-serial
// converter over TCP. Handle-based C functions; every one answers 0 on success or one
// of the results below (docs/zetlc.md says when each comes).
#include <stdint.h>

#if defined(_WIN32)
#define ZETLC_CALL __stdcall
#if defined(ZETLC_BUILDING)
#define ZETLC_API __declspec(dllexport)
#else
#define ZETLC_API __declspec(dllimport)
#endif
#else
#define ZETLC_CALL
#define ZETLC_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
  ZETLC_OK = 0,
  ZETLC_BAD_HANDLE = 1,     // null, never made, or already destroyed
  ZETLC_BAD_ARGUMENT = 2,   // null pointer, negative count, value out of range
  ZETLC_NOT_OPEN = 3,       // the link object holds no open link
  ZETLC_OPEN_FAILED = 4,    // the serial port does not exist, is held, or refuses 8N1
  ZETLC_UNKNOWN_HOST = 5,   // the host is neither a dotted address nor resolvable
  ZETLC_NOT_CONNECTED = 6,  // no TCP connection within 3 seconds (refused, unreachable)
  ZETLC_IO_FAILED = 7,      // sending or receiving failed; the link is closed
  ZETLC_TIMED_OUT = 8,      // the line took no more bytes, or the converter did not answer in time
  ZETLC_UNSUPPORTED = 9,    // over TCP: the converter does not speak RFC 2217
  ZETLC_REFUSED = 10,       // the port or converter did not take the setting
  ZETLC_NO_MEMORY = 11,
};

ZETLC_API int32_t ZETLC_CALL cr1(void** handle);
ZETLC_API int32_t ZETLC_CALL dl1(void** handle);
ZETLC_API int32_t ZETLC_CALL ocp1(void* handle, const char* portName);
ZETLC_API int32_t ZETLC_CALL olp1(void* handle, const char* host, int32_t tcpPort);
ZETLC_API int32_t ZETLC_CALL s1(void* handle, const uint8_t* bytes, int32_t count, int32_t* sent);
ZETLC_API int32_t ZETLC_CALL r1(void* handle, uint8_t* buffer, int32_t capacity, int32_t* received);
ZETLC_API int32_t ZETLC_CALL sbr1(void* handle, int32_t bitRate);
ZETLC_API int32_t ZETLC_CALL spa1(void* handle, int32_t parity);

#ifdef __cplusplus
}
#endif
