#pragma once
// What the local development servers share: a request log of one JSON object a line, and
// binding 127.0.0.1 with the address printed as the first line of output, which the tests
// that start a server read back.
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace rampline::tools {

// Lines are appended and flushed at once; the server's threads write one at a time.
class JsonLineLog {
 public:
  // No file: nothing is written. False when the file cannot be opened.
  bool Open(const std::string& file) {
    if (file.empty()) return true;
    out_.open(file, std::ios::app);
    return static_cast<bool>(out_);
  }
  void Write(const nlohmann::json& line) {
    std::lock_guard lock(mutex_);
    if (out_.is_open()) out_ << line.dump() << '\n' << std::flush;
  }

 private:
  std::mutex mutex_;
  std::ofstream out_;
};

// Binds 127.0.0.1 on `port` (0: a free one); the port bound, or -1.
inline int BindLoopback(httplib::Server& server, int port) {
  if (port == 0) return server.bind_to_any_port("127.0.0.1");
  return server.bind_to_port("127.0.0.1", port) ? port : -1;
}

inline std::string LoopbackAddress(int port) { return "http://127.0.0.1:" + std::to_string(port); }

// Prints "listening on ADDRESS" as the first line, then serves until the process ends.
inline void AnnounceAndListen(httplib::Server& server, const std::string& address) {
  std::printf("listening on %s\n", address.c_str());
  std::fflush(stdout);
  server.listen_after_bind();
}

}  // namespace rampline::tools
