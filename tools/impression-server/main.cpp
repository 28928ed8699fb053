// A local impression-data server for development and tests. It takes the impression
// records the game uploads (POST /send-data/ironsource/v1 and /send-data/v1), logs each
// as one JSON line, and answers as told: "ok", an error status in the body, another
// HTTP status, or slowly; with --answer-first N only the first N requests get that answer
// and the later ones "ok" (an outage that ends). It binds 127.0.0.1 on the given port
// (0: a free one) and prints the address it listens on as its first line.
//
//   impression-server [--port N] [--answer ok|error|status:CODE] [--answer-first N]
//                     [--delay SECONDS] [--log FILE]
#include <atomic>
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "common/LoopbackServer.h"
#include "common/ToolOptions.h"

namespace {

struct Options {
  int port = 0;
  std::string answer = "ok";
  double delaySeconds = 0;
  long answerFirst = -1;  // -1: every request
  std::string logFile;
};

constexpr const char* kUsage =
    "usage: impression-server [--port N] [--answer ok|error|status:CODE] [--answer-first N]\n"
    "                         [--delay SECONDS] [--log FILE]\n"
    "Takes impression-data uploads on 127.0.0.1 (a free port unless --port) and prints its\n"
    "address; every request is one JSON line in --log. --answer error and status:CODE\n"
    "refuse uploads, --delay answers late.\n";

int Usage(const std::string& problem) {
  std::cerr << "impression-server: " << problem << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (rampline::tools::AsksForHelp(argc, argv)) {
    std::cout << kUsage;
    return 0;
  }
  Options options;
  const std::string problem = rampline::tools::ReadOptionPairs(
      argc, argv, 1, [&](const std::string& name, const std::string& value) {
        if (name == "--port") {
          options.port = std::stoi(value);
        } else if (name == "--answer") {
          options.answer = value;
        } else if (name == "--answer-first") {
          options.answerFirst = std::stol(value);
        } else if (name == "--delay") {
          options.delaySeconds = std::stod(value);
        } else if (name == "--log") {
          options.logFile = value;
        } else {
          return false;
        }
        return true;
      });
  if (!problem.empty()) return Usage(problem);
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

  rampline::tools::JsonLineLog log;
  if (!log.Open(options.logFile)) return Usage("cannot open log file " + options.logFile);

  httplib::Server server;
  std::atomic<long> handled{0};
  auto handle = [&](const httplib::Request& request, httplib::Response& response) {
    const bool told = options.answerFirst < 0 || handled++ < options.answerFirst;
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
    log.Write(line);
    if (!told) {
      response.set_content(R"({"status":"ok"})", "application/json");
    } else if (forcedStatus != 0) {
      response.status = forcedStatus;
      if (forcedStatus >= 300 && forcedStatus <= 399) {
        response.set_header("Location", "http://127.0.0.1:9/elsewhere");
      }
      response.set_content("refused", "text/plain");
    } else if (options.answer == "error") {
      response.set_content(R"({"status":"error","message":"record refused"})", "application/json");
    } else {
      response.set_content(R"({"status":"ok"})", "application/json");
    }
  };
  server.Post("/send-data/ironsource/v1", handle);
  server.Post("/send-data/v1", handle);

  const int port = rampline::tools::BindLoopback(server, options.port);
  if (port < 0) return Usage("cannot bind 127.0.0.1:" + std::to_string(options.port));
  rampline::tools::AnnounceAndListen(server, rampline::tools::LoopbackAddress(port));
  return 0;
}
