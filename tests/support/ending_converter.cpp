#include "tests/support/ending_converter.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

void PrintTo(ConnectionEnd end, std::ostream* os) {
  *os << (end == ConnectionEnd::Close ? "Close" : end == ConnectionEnd::Reset ? "Reset" : "Forget");
}

std::string ConnectionEndName(const ::testing::TestParamInfo<ConnectionEnd>& info) {
  std::ostringstream name;
  PrintTo(info.param, &name);
  return name.str();
}

bool EndConnection(int fd, ConnectionEnd end) {
  if (end == ConnectionEnd::Reset) {
    // Closing with a zero linger time sends a reset instead of an orderly close.
    const linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  } else if (end == ConnectionEnd::Forget) {
    // In repair mode a close sends nothing: the peer keeps a connection no one knows.
    const int on = 1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_REPAIR, &on, sizeof on) != 0) {
      close(fd);
      return false;
    }
  }
  return close(fd) == 0;
}

bool CanForgetConnections() {
  LoopbackListener listener;
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(listener.Port());
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool can = false;
  if (connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
    const int peer = listener.Accept();
    can = peer >= 0 && EndConnection(peer, ConnectionEnd::Forget);
  }
  close(client);
  return can;
}

EndingConverter::~EndingConverter() {
  if (peer_ >= 0) close(peer_);
}

bool EndingConverter::Accept(int timeoutMs) {
  const int next = listener_.Accept(timeoutMs);
  if (next < 0) return false;
  if (peer_ >= 0) close(peer_);
  peer_ = next;
  return true;
}

std::string EndingConverter::ReadText(int timeoutMs) { return peer_ < 0 ? "" : ReadSocket(peer_, 40, timeoutMs); }

bool EndingConverter::Send(const std::string& bytes) {
  return peer_ >= 0 && send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool EndingConverter::End(ConnectionEnd end) {
  if (peer_ < 0) return false;
  const bool ended = EndConnection(peer_, end);
  peer_ = -1;
  return ended;
}

std::string OneLineFrame(const std::string& line) {
  const size_t left = (20 - line.size()) / 2;
  return std::string(left, ' ') + line + std::string(20 - left - line.size(), ' ') + std::string(20, ' ');
}

void ExpectNoTextLost(EndingConverter& converter, ConnectionEnd end, const std::function<int32_t(const char*)>& send) {
  ASSERT_TRUE(converter.Accept()) << "the display did not keep a connection";
  ASSERT_EQ(send("first"), 0);
  ASSERT_EQ(converter.ReadText(), OneLineFrame("first"));
  ASSERT_TRUE(converter.End(end));

  EXPECT_EQ(send("second"), 0) << "the text after the converter ended the connection";
  ASSERT_TRUE(converter.Accept()) << "no new connection for the second text";
  EXPECT_EQ(converter.ReadText(), OneLineFrame("second"));
  EXPECT_EQ(send("third"), 0);
  EXPECT_EQ(converter.ReadText(), OneLineFrame("third")) << "the third text goes on the new connection";
  EXPECT_FALSE(converter.Accept(100)) << "a connection more than needed";
}

}  // namespace testing_support
