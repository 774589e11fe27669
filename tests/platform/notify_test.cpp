#include "platform/notify.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/support/net_namespace.h"
#include "tests/support/scoped_runtime_dir.h"
#include "tests/support/temp_dir.h"

using platform::NotifyMessage;
using platform::NotifyReceiver;

namespace {

constexpr char kName[] = "WM_UPDATE_VORLANCD1CDRIVER_V1_0_0";

class NotifyTest : public ::testing::Test {
 protected:
  std::string SocketPath() const { return runtime_.Path() + "/vorlancd/" + kName; }

  // A raw datagram to the receiver, optionally with control data.
  bool SendRaw(const std::string& bytes, const void* control = nullptr, size_t controlLen = 0) {
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, SocketPath().c_str());
    iovec iov{const_cast<char*>(bytes.data()), bytes.size()};
    msghdr msg{};
    msg.msg_name = &a;
    msg.msg_namelen = sizeof a;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = const_cast<void*>(control);
    msg.msg_controllen = controlLen;
    const bool ok = sendmsg(fd, &msg, MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    close(fd);
    return ok;
  }

  testing_support::ScopedRuntimeDir runtime_;
};

int OpenDescriptorCount() {
  int n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

}  // namespace

TEST(NotifyMessageBytes, LittleEndianUnsignedThenSigned) {
  struct Case {
    uint32_t w;
    int32_t l;
    const char* bytes;
  } cases[] = {
      {1234, 12345, "\xD2\x04\x00\x00\x39\x30\x00\x00"},
      {0xFFFFFFFFu, -1, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"},
      {0x80000000u, -100, "\x00\x00\x00\x80\x9C\xFF\xFF\xFF"},
      {0, INT32_MIN, "\x00\x00\x00\x00\x00\x00\x00\x80"},
  };
  for (const auto& c : cases) {
    const std::string expected(c.bytes, 8);
    EXPECT_EQ(platform::EncodeNotifyMessage({c.w, c.l}), expected) << c.w;
    auto decoded = platform::DecodeNotifyMessage(expected);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->wParam, c.w);
    EXPECT_EQ(decoded->lParam, c.l);
  }
  for (size_t size : {0, 1, 7, 9, 16}) EXPECT_FALSE(platform::DecodeNotifyMessage(std::string(size, '\1'))) << size;
}

TEST_F(NotifyTest, DeliversMessagesInOrderAndDropsEveryOtherSize) {
  NotifyReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.Open(kName, error)) << error;
  EXPECT_EQ(receiver.Path(), SocketPath());
  struct stat st {};
  ASSERT_EQ(stat((runtime_.Path() + "/vorlancd").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ASSERT_TRUE(platform::SendNotify(kName, {1234, 12345}, error)) << error;
  for (size_t size : {0, 7, 9, 100}) ASSERT_TRUE(SendRaw(std::string(size, 'x'))) << size;
  ASSERT_TRUE(platform::SendNotify(kName, {1000, -100}, error)) << error;

  auto got = receiver.ReadPending();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].wParam, 1234u);
  EXPECT_EQ(got[0].lParam, 12345);
  EXPECT_EQ(got[1].wParam, 1000u);
  EXPECT_EQ(got[1].lParam, -100);
  EXPECT_TRUE(receiver.ReadPending().empty());
}

TEST_F(NotifyTest, ReadsAtMostTheLimitPerCall) {
  NotifyReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.Open(kName, error)) << error;
  for (uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(platform::SendNotify(kName, {i, 0}, error));
  EXPECT_EQ(receiver.ReadPending(3).size(), 3u);
  auto rest = receiver.ReadPending(3);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[1].wParam, 4u);
}

TEST_F(NotifyTest, PassedDescriptorsAreClosedNotKept) {
  NotifyReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.Open(kName, error)) << error;
  const int before = OpenDescriptorCount();
  const int passed = open("/dev/null", O_RDONLY | O_CLOEXEC);
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  cmsghdr* c = reinterpret_cast<cmsghdr*>(control);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(c), &passed, sizeof passed);
  ASSERT_TRUE(SendRaw(platform::EncodeNotifyMessage({7, 8}), control, sizeof control));
  close(passed);
  EXPECT_EQ(receiver.ReadPending().size(), 1u);
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(NotifyTest, SendersOfAnotherUserAreDropped) {
  if (!testing_support::RunningAsRoot()) GTEST_SKIP() << "sending as another user needs root";
  NotifyReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.Open(kName, error)) << error;

  // A real process of another user: it reaches the socket (connected while still root),
  // then changes its user before it sends.
  const pid_t child = fork();
  if (child == 0) {
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, SocketPath().c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(2);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    const std::string m = platform::EncodeNotifyMessage({1, 1});
    _exit(send(fd, m.data(), m.size(), 0) == 8 ? 0 : 4);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // Credentials claimed by the sender are checked the same way.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))] = {};
  cmsghdr* c = reinterpret_cast<cmsghdr*>(control);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_CREDENTIALS;
  c->cmsg_len = CMSG_LEN(sizeof(ucred));
  ucred forged{getpid(), 65534, 65534};
  std::memcpy(CMSG_DATA(c), &forged, sizeof forged);
  ASSERT_TRUE(SendRaw(platform::EncodeNotifyMessage({2, 2}), control, sizeof control));

  ASSERT_TRUE(platform::SendNotify(kName, {3, 3}, error));
  auto got = receiver.ReadPending();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wParam, 3u);
}

TEST_F(NotifyTest, StaleSocketIsReplacedALivingOneIsNot) {
  std::string error;
  {
    NotifyReceiver first;
    ASSERT_TRUE(first.Open(kName, error)) << error;
    NotifyReceiver second;
    EXPECT_FALSE(second.Open(kName, error));
    EXPECT_NE(error.find("another receiver"), std::string::npos) << error;
    // Closing removes the socket file.
    first.Close();
    EXPECT_FALSE(std::filesystem::exists(SocketPath()));
  }
  // A socket file left by a receiver that ended without cleaning up.
  {
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, SocketPath().c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    close(fd);
  }
  NotifyReceiver receiver;
  ASSERT_TRUE(receiver.Open(kName, error)) << error;
  ASSERT_TRUE(platform::SendNotify(kName, {5, 6}, error));
  EXPECT_EQ(receiver.ReadPending().size(), 1u);
  receiver.Close();

  // Something that is not a socket is left alone.
  testing_support::WriteFile(SocketPath(), "data");
  EXPECT_FALSE(receiver.Open(kName, error));
  EXPECT_EQ(testing_support::ReadFile(SocketPath()), "data");
}

TEST_F(NotifyTest, SendingWithoutAReceiverFails) {
  std::string error;
  EXPECT_FALSE(platform::SendNotify(kName, {1, 2}, error));
  EXPECT_NE(error.find(kName), std::string::npos) << error;
}
