// The client program as a crowd's tools use it: its sockets come from the
// address it is given, so that clients on one machine are hosts of their
// own to a server; and a call that fails ends the program cleanly, having
// let go of what it took (run under the leak checker, a binding left
// behind fails the exit).
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <string>

#include "tests/rpc/proc/child.h"

namespace {

namespace client_test {

// A socket of the protocol on an ephemeral port of 127.0.0.1 that plays
// the server: it takes what the client sends and answers nothing.
struct FakeServer {
  int fd = -1;
  int port = 0;
  explicit FakeServer(bool tcp) {
    fd = socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    if (bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 || (tcp && listen(fd, 4) != 0) ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&at), &len) != 0)
      return;
    port = ntohs(at.sin_port);
  }
  ~FakeServer() {
    if (fd >= 0) close(fd);
  }
  bool readable(int limit_ms) const {
    pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, limit_ms) == 1;
  }
};

// Starts the client program's null call on the fake server, from `from`,
// and waits for what it sends first.
bool start_from(proctest::Child &client, const FakeServer &server, const std::string &protseq,
                const char *from) {
  return server.port > 0 &&
         client.start(PROC_CLIENT,
                      {"one", protseq + ":127.0.0.1[" + std::to_string(server.port) + "]", "--from", from}) &&
         server.readable(20000);
}

std::string address(const sockaddr_in &a) {
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return text;
}

}  // namespace client_test

using client_test::FakeServer;

// Over connections the fake server accepts the client's connection, sees
// where it comes from, and closes it under the bind: the call fails, and
// the program says so and exits with 1 (under the leak checker, with
// nothing left behind).
TEST(ClientProgram, ConnectsFromTheAddressItIsGivenAndEndsAFailedCallCleanly) {
  FakeServer server(true);
  proctest::Child client;
  ASSERT_TRUE(client_test::start_from(client, server, "ncacn_ip_tcp", "127.0.0.7"));
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  const int conn = accept(server.fd, reinterpret_cast<sockaddr *>(&peer), &len);
  ASSERT_GE(conn, 0);
  EXPECT_EQ(client_test::address(peer), "127.0.0.7");
  close(conn);
  EXPECT_EQ(client.line().rfind("error ", 0), 0u);
  const int status = client.reap();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << client.error_output();
}

// Over datagrams the client's request comes from the address given.
TEST(ClientProgram, SendsDatagramsFromTheAddressItIsGiven) {
  FakeServer server(false);
  proctest::Child client;
  ASSERT_TRUE(client_test::start_from(client, server, "ncadg_ip_udp", "127.0.0.8"));
  unsigned char packet[2048];
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  ASSERT_GT(recvfrom(server.fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr *>(&peer), &len), 0);
  EXPECT_EQ(client_test::address(peer), "127.0.0.8");
  EXPECT_NE(peer.sin_port, 0);
}

}  // namespace
