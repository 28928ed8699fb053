// A local promotion server for development and tests. It answers the queue query
// (POST /api/queue) with <root>/queue.json, takes "display" events (POST /api/event),
// serves the creatives under <root>/creatives/ (GET /creatives/NAME), and does the
// tracking itself: GET /track/impression/ID answers 200, GET /track/click/ID answers 302
// to the store address of ID. In queue.json, "{{server}}" stands for this server's own
// address. Every request is logged as one JSON line. It binds 127.0.0.1 on the given port
// (0: a free one) and prints the address it listens on as its first line.
//
//   promo-server --root DIR [--port N] [--log FILE] [--store URL-PREFIX]
//                [--queue-answer ok|204|400|503|slow|truncated] [--times N]
//                [--delay SECONDS]
//
// --queue-answer applies to the first N queue queries (all of them without --times), the
// later ones are answered normally; "slow" waits --delay seconds (default 5) first,
// "truncated" announces more bytes than it sends. POST /control/queue-answer?mode=M&times=N
// changes the answer while the server runs.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "common/LoopbackServer.h"
#include "common/ToolOptions.h"

namespace {

namespace fs = std::filesystem;

// Runs a loopback HTTP server whose ad-queue answer can be made to fail on purpose. The options
// fix the starting answer mode and how many queries it covers; main then registers handlers that
// share this state by reference. Queue queries read and count down the mode under one mutex, and
// the control endpoint replaces it under the same mutex. The port is bound before the server's own
// address is stored, and listening starts last, so handlers see the final address when they fill
// it into queue.json.
struct Options {
  int port = 0;
  std::string root;
  std::string logFile;
  // The ID is appended directly, so a replacement prefix has to end exactly where the ID belongs.
  std::string storePrefix = "https://play.google.com/store/apps/details?id=";
  std::string queueAnswer = "ok";
  int times = -1;  // -1: every query
  // Used by the "slow" mode alone; the other modes answer without waiting.
  double delaySeconds = 5;
};

constexpr const char* kUsage =
    "usage: promo-server --root DIR [--port N] [--log FILE] [--store URL-PREFIX]\n"
    "                    [--queue-answer ok|204|400|503|slow|truncated] [--times N]\n"
    "                    [--delay SECONDS]\n"
    "Serves DIR/queue.json and DIR/creatives/ on 127.0.0.1 (a free port unless --port) and\n"
    "prints its address; every request is one JSON line in --log. --queue-answer makes the\n"
    "queue query misbehave (for --times queries; slow waits --delay seconds).\n";

// Also reports log-file and bind failures, so these end with exit status 2 like a bad option.
int Usage(const std::string& problem) {
  std::cerr << "promo-server: " << problem << "\n" << kUsage;
  return 2;
}

// Checked for the command line and for the control endpoint. The queue handler treats a mode it
// has no branch for as "ok", so a new mode needs both a name here and a branch there.
bool KnownAnswer(const std::string& mode) {
  return mode == "ok" || mode == "204" || mode == "400" || mode == "503" || mode == "slow" ||
         mode == "truncated";
}

// A file that cannot be opened gives found = false and an empty string; an empty file gives the
// same string with found = true, so callers test the flag and not the text.
std::string ReadFile(const fs::path& file, bool& found) {
  std::ifstream in(file, std::ios::binary);
  found = static_cast<bool>(in);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Compares the last extension, dot included and case-sensitive: "a.b.png" is image/png, while
// "a.PNG" falls through to the generic type.
std::string ContentType(const fs::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".mp4") return "video/mp4";
  if (ext == ".webm") return "video/webm";
  if (ext == ".html") return "text/html; charset=utf-8";
  return "application/octet-stream";
}

// A creative or tracking name: letters, digits, '.', '-', '_' only, so no request reaches
// outside the served folder.
bool SafeName(const std::string& name) {
  // Refusing a leading dot rules out "." and "..", which consist only of characters the loop below
  // accepts.
  if (name.empty() || name[0] == '.') return false;
  for (char c : name) {
    // isalnum is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') {
      return false;
    }
  }
  return true;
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
        } else if (name == "--root") {
          options.root = value;
        } else if (name == "--log") {
          options.logFile = value;
        } else if (name == "--store") {
          options.storePrefix = value;
        } else if (name == "--queue-answer") {
          options.queueAnswer = value;
        } else if (name == "--times") {
          options.times = std::stoi(value);
        } else if (name == "--delay") {
          options.delaySeconds = std::stod(value);
        } else {
          return false;
        }
        return true;
      });
  if (!problem.empty()) return Usage(problem);
  if (options.root.empty()) return Usage("--root is required");
  if (!KnownAnswer(options.queueAnswer)) return Usage("unknown answer " + options.queueAnswer);

  rampline::tools::JsonLineLog log;
  if (!log.Open(options.logFile)) return Usage("cannot open log file " + options.logFile);
  std::mutex mutex;  // guards the answer mode
  std::string answerMode = options.queueAnswer;
  int answerTimes = options.times;
  // Empty until the port is bound, because with port 0 the number is not known earlier. The
  // handlers capture it by reference and so see the later assignment.
  std::string selfAddress;

  // The caller passes the status because several handlers leave response.status unset. An empty
  // body adds no field, JSON is logged as parsed, and other content is logged by size only: "abc"
  // gives "unreadableBody": 3.
  auto record = [&](const httplib::Request& request, int status) {
    nlohmann::json line{{"method", request.method},
                        {"path", request.path},
                        {"status", status},
                        {"contentType", request.get_header_value("Content-Type")}};
    if (!request.body.empty()) {
      try {
        line["body"] = nlohmann::json::parse(request.body);
      } catch (const nlohmann::json::exception&) {
        line["unreadableBody"] = request.body.size();
      }
    }
    log.Write(line);
  };

  httplib::Server server;
  server.Post("/api/queue", [&](const httplib::Request& request, httplib::Response& response) {
    std::string mode;
    {
      // The mode is copied and counted in one step, so parallel queries cannot use the same count
      // twice. The lock ends before the slow wait, which would otherwise hold up other queries and
      // the control endpoint.
      std::lock_guard lock(mutex);
      mode = answerMode;
      // With "503" and times 2, the first query leaves 1, the second still answers 503 but reaches
      // 0 and restores "ok", and the third is normal. A count of -1 never runs down, so the mode
      // stays.
      if (answerTimes > 0 && --answerTimes == 0) answerMode = "ok";
    }
    // After the wait the query continues as a normal one, using the copied mode even if the
    // control endpoint has changed the shared one meanwhile.
    if (mode == "slow") {
      std::this_thread::sleep_for(std::chrono::duration<double>(options.delaySeconds));
      mode = "ok";
    }
    // These mode names are themselves the status codes, so stoi gives the status directly. A 204
    // carries no body.
    if (mode == "204" || mode == "400" || mode == "503") {
      response.status = std::stoi(mode);
      if (mode == "400") response.set_content(R"({"error":"bad request"})", "application/json");
      if (mode == "503") response.set_content("busy", "text/plain");
      record(request, response.status);
      return;
    }
    bool found = false;
    // Read again for each query that gets this far, so an edited queue.json takes effect without a
    // restart. A missing one gives 204, the same status as the "204" mode.
    std::string body = ReadFile(fs::path(options.root) / "queue.json", found);
    if (!found) {
      response.status = 204;
      record(request, 204);
      return;
    }
    for (auto at = body.find("{{server}}"); at != std::string::npos;
         at = body.find("{{server}}", at)) {
      // 10 is the length of "{{server}}". The search resumes at the inserted address, which does
      // not contain the placeholder, so the loop moves on to the next one and ends.
      body.replace(at, 10, selfAddress);
    }
    if (mode == "truncated") {
      // The content provider runs after this handler has returned and body is gone, so the lambda
      // shares ownership of a copy.
      auto shared = std::make_shared<std::string>(body);
      // A 400-byte body is announced as 500 bytes; the first call sends 200, and the next one sees
      // offset 200 and returns false, which ends the transfer early.
      response.set_content_provider(shared->size() + 100, "application/json",
                                    [shared](size_t offset, size_t, httplib::DataSink& sink) {
                                      if (offset > 0) return false;  // the connection closes
                                      sink.write(shared->data(), shared->size() / 2);
                                      return true;
                                    });
    } else {
      response.set_content(body, "application/json");
    }
    // Truncated answers are logged as 200 too: the log holds the status sent, not whether the body
    // arrived whole.
    record(request, 200);
  });
  // The answer does not depend on the body, so even an event that is not JSON gets 200; its
  // content shows up in the log.
  server.Post("/api/event", [&](const httplib::Request& request, httplib::Response& response) {
    response.set_content("{}", "application/json");
    record(request, 200);
  });
  server.Post(
      "/control/queue-answer", [&](const httplib::Request& request, httplib::Response& response) {
        const std::string mode = request.get_param_value("mode");
        // An unknown mode is refused before the lock, leaving the current mode and count as they
        // were.
        if (!KnownAnswer(mode)) {
          response.status = 400;
          return;
        }
        // Mode and count change under one lock, so a query never pairs the new mode with the old
        // count. Without "times" the count becomes -1 and the mode holds until the next change.
        std::lock_guard lock(mutex);
        answerMode = mode;
        answerTimes =
            request.has_param("times") ? std::atoi(request.get_param_value("times").c_str()) : -1;
      });
  server.Get(R"(/creatives/([^/]+))",
             [&](const httplib::Request& request, httplib::Response& response) {
               const std::string name = request.matches[1];
               bool found = false;
               std::string bytes;
               // A refused name leaves found false, so it gets the same 404 as a missing file.
               if (SafeName(name))
                 bytes = ReadFile(fs::path(options.root) / "creatives" / name, found);
               if (!found) {
                 response.status = 404;
               } else {
                 // Set explicitly because record below logs response.status.
                 response.status = 200;
                 response.set_content(bytes, ContentType(name));
               }
               record(request, response.status);
             });
  server.Get(R"(/track/impression/([^/]+))",
             [&](const httplib::Request& request, httplib::Response& response) {
               response.set_content("ok", "text/plain");
               record(request, 200);
             });
  server.Get(R"(/track/click/([^/]+))",
             [&](const httplib::Request& request, httplib::Response& response) {
               const std::string id = request.matches[1];
               // The ID becomes part of the Location header, so it must pass the same name check
               // as a file. An accepted "com.rampline.promo1" redirects to the store prefix
               // followed by that ID.
               if (!SafeName(id)) {
                 response.status = 400;
               } else {
                 response.status = 302;
                 response.set_header("Location", options.storePrefix + id);
               }
               record(request, response.status);
             });

  const int port = rampline::tools::BindLoopback(server, options.port);
  if (port < 0) return Usage("cannot bind 127.0.0.1:" + std::to_string(options.port));
  // Must come before listening starts, since queue answers insert this string. The call below then
  // blocks while the server runs.
  selfAddress = rampline::tools::LoopbackAddress(port);
  rampline::tools::AnnounceAndListen(server, selfAddress);
  return 0;
}
