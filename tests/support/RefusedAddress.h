#pragma once
// An address on which nobody listens, for tests of a refused connection: a loopback port
// the system handed out (bind port 0) and that was closed again at once. No fixed port, so
// tests in parallel and in other build trees never meet on it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace rampline::testing {

inline std::string RefusedLoopbackAddress() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(fd);  // never listened on: a connection to it is refused
  if (!bound) throw std::runtime_error("bind to a free loopback port failed");
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

}  // namespace rampline::testing
