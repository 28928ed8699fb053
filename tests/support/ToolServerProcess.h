#pragma once
// One of the local development servers of tools/ run as a child process for one test:
// it binds 127.0.0.1 on a free port and prints its address as its first line, which is
// read back here. The process is stopped when the owner goes, and also when the test
// process dies without unwinding (an abort): it must not outlive the run, holding the
// caller's output open. Start it from the test's own thread, which outlives it.
#include <signal.h>
#include <sys/prctl.h>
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
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);  // the test ended before the line above
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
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
