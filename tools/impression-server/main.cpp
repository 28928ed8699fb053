// A local impression-data server for development and tests. It takes the impression
// records the game uploads (POST /send-data/ironsource/v1 and /send-data/v1), logs each
// as one JSON line, and answers as told: "ok", an error status in the body, another
// HTTP status, or slowly. It binds 127.0.0.1 on the given port (0: a free one) and
// prints the address it listens on as its first line.
//
//   impression-server [--port N] [--answer ok|error|status:CODE] [--delay SECONDS]
//                     [--log FILE]
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace {

struct Options {
  int port = 0;
  std::string answer = "ok";
  double delaySeconds = 0;
  std::string logFile;
};

int Usage(const std::string& problem) {
  std::cerr << "impression-server: " << problem
            << "\nusage: impression-server [--port N] [--answer ok|error|status:CODE] "
               "[--delay SECONDS] [--log FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage("missing value after " + arg);
    const std::string value = argv[++i];
    try {
      if (arg == "--port") {
        options.port = std::stoi(value);
      } else if (arg == "--answer") {
        options.answer = value;
      } else if (arg == "--delay") {
        options.delaySeconds = std::stod(value);
      } else if (arg == "--log") {
        options.logFile = value;
      } else {
        return Usage("unknown option " + arg);
      }
    } catch (const std::exception&) {
      return Usage("bad value for " + arg + ": " + value);
    }
  }
  int forcedStatus = 0;
  if (options.answer.rfind("status:", 0) == 0) {
    try {
      forcedStatus = std::stoi(options.answer.substr(7));
    } catch (const std::exception&) {
      return Usage("bad status in --answer " + options.answer);
    }
  } else if (options.answer != "ok" && options.answer != "error") {
    return Usage("unknown answer " + options.answer);
  }

  std::mutex logMutex;
  std::ofstream log;
  if (!options.logFile.empty()) {
    log.open(options.logFile, std::ios::app);
    if (!log) return Usage("cannot open log file " + options.logFile);
  }

  httplib::Server server;
  auto handle = [&](const httplib::Request& request, httplib::Response& response) {
    if (options.delaySeconds > 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(options.delaySeconds));
    }
    nlohmann::json line{{"path", request.path},
                        {"contentType", request.get_header_value("Content-Type")}};
    try {
      line["record"] = nlohmann::json::parse(request.body);
    } catch (const nlohmann::json::exception&) {
      line["unreadable"] = request.body.size();
    }
    if (log.is_open()) {
      std::lock_guard<std::mutex> lock(logMutex);
      log << line.dump() << '\n' << std::flush;
    }
    if (forcedStatus != 0) {
      response.status = forcedStatus;
      response.set_content("refused", "text/plain");
    } else if (options.answer == "error") {
      response.set_content(R"({"status":"error","message":"record refused"})", "application/json");
    } else {
      response.set_content(R"({"status":"ok"})", "application/json");
    }
  };
  server.Post("/send-data/ironsource/v1", handle);
  server.Post("/send-data/v1", handle);

  const int port = options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                                     : (server.bind_to_port("127.0.0.1", options.port)
                                            ? options.port
                                            : -1);
  if (port < 0) return Usage("cannot bind 127.0.0.1:" + std::to_string(options.port));
  std::printf("listening on http://127.0.0.1:%d\n", port);
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}
