// HttpClient: the one HTTP client of the framework (promotion server, tracking, impression
// uploads, file downloads). GET and POST, response status and headers, redirects followed or
// not as the request asks; only http and https addresses, https always verified, and every
// request bounded by time-outs. Requests run on the client's worker thread; each completes
// exactly once, through the dispatcher the client was given (the framework passes its
// main-thread queue; by default the completion runs on the worker thread).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Talvane::Network {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class HttpError {
  None = 0,
  InvalidUrl,  // not an absolute http or https address
  Timeout,     // the total, connect or inactivity time-out ran out
  Cancelled,   // Cancel() or the client shut down
  Network,     // name resolution, connection, protocol failure
  Tls,         // the certificate or the TLS handshake was refused
  TooManyRedirects,
  ResponseTooLarge,  // the buffered body exceeded maxResponseBytes
  WriteFailed,       // the request's data sink refused the body
};

struct HttpRequest {
  enum class Method { Get, Post };
  Method method = Method::Get;
  std::string url;
  HttpHeaders headers;
  std::string body;         // sent with Post
  std::string contentType;  // Content-Type of the body, when not empty

  bool followRedirects = true;
  long maxRedirects = 5;

  // Time-outs. Values below 1 ms take the defaults, so a request is never unbounded: the total
  // time (0 allowed only when an inactivity time-out is set, for long downloads), the connect
  // phase, and the time without receiving a byte.
  static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
  static constexpr std::chrono::milliseconds kDefaultConnectTimeout{15000};
  std::chrono::milliseconds timeout = kDefaultTimeout;
  std::chrono::milliseconds connectTimeout = kDefaultConnectTimeout;
  std::chrono::milliseconds inactivityTimeout{0};  // 0: none

  // A PEM file of certificates trusted in place of the system's (a pinned server, tests).
  // Verification itself is never switched off.
  std::string extraTrustedCertificates;

  // Buffered bodies larger than this end the request with ResponseTooLarge.
  std::size_t maxResponseBytes = 64u << 20;

  // Streaming: when set, body bytes of a successful (2xx) response go here instead of the
  // response's body; returning false aborts with WriteFailed. Called on the worker thread.
  std::function<bool(std::string_view)> onData;
  // Bytes received so far and the announced total (0 when unknown). Worker thread.
  std::function<void(std::uint64_t received, std::uint64_t total)> onProgress;
};

struct HttpResponse {
  int status = 0;       // HTTP status of the last response; 0 when none arrived
  HttpHeaders headers;  // of the last response, in arrival order
  std::string body;
  std::string effectiveUrl;
  std::string redirectUrl;  // where a redirect that was not followed points
  HttpError error = HttpError::None;
  std::string errorMessage;

  // The transfer completed (whatever the status).
  bool Completed() const { return error == HttpError::None; }
  bool IsSuccessStatus() const { return status >= 200 && status <= 299; }
  // First header of that name, compared without regard to case.
  std::optional<std::string> Header(std::string_view name) const;
};

// Whether `url` is an absolute http or https address with a host.
bool IsSupportedUrl(std::string_view url);

class HttpClient {
 public:
  using Dispatcher = std::function<void(std::function<void()>)>;
  using Completion = std::function<void(HttpResponse)>;
  using RequestId = std::uint64_t;
  // At most this many requests of one client run at once to one host (scheme and
  // authority); the rest wait their turn in order, their time-outs not yet running.
  static constexpr int kMaxRequestsPerHost = 6;

  explicit HttpClient(Dispatcher dispatch = {});
  // Outstanding requests complete as Cancelled; the worker is joined.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Queues the request; `completion` runs once through the dispatcher. Never blocks.
  RequestId Send(HttpRequest request, Completion completion);
  RequestId Get(std::string url, Completion completion);
  RequestId PostJson(std::string url, std::string json, Completion completion);
  // Ends a queued or running request as Cancelled; unknown or finished ids are ignored.
  void Cancel(RequestId id);

  // Performs a request on the calling thread (tools, tests, and work already on a worker).
  static HttpResponse Perform(const HttpRequest& request);

  // The process-wide client, created on first use with the default dispatcher.
  static HttpClient& Shared();

 private:
  class Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace Talvane::Network
