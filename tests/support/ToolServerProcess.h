#pragma once
// One of the local development servers of tools/ run as a child process for one test:
// it binds 127.0.0.1 on a free port and prints its address as its first line, which is
// read back here. The process is stopped when the owner goes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace rampline::testing {

class ToolServerProcess {
 public:
  ToolServerProcess() = default;
  ToolServerProcess(const ToolServerProcess&) = delete;
  ToolServerProcess& operator=(const ToolServerProcess&) = delete;
  ~ToolServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Starts `args` (the program first); answers the "http://..." address it printed, or
  // empty when it printed none.
  const std::string& Start(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return url_;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const auto at = line.find("http://");
    if (at != std::string::npos) url_ = line.substr(at);
    return url_;
  }
  const std::string& url() const { return url_; }

 private:
  std::string url_;
  pid_t pid_ = -1;
};

}  // namespace rampline::testing
