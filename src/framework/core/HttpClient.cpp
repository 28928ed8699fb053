/*
 * Sends HTTP requests through libcurl, either blocking on the caller's thread with Perform or in
 * the background on a client's worker thread. Background requests enter a mutex-guarded queue; the
 * worker takes them over, starts a limited number per host on one multi handle and lets the rest
 * wait in order. Both ways share Prepare, which sets up the easy handle, the curl callbacks, which
 * fill the response, and Finish, which turns curl's result into an error and message. A completion
 * then runs through the dispatcher, or on the thread that finished the request if there is none.
 * Callers reach the worker through the locked queues and a wake-up, while its transfer maps stay
 * on its own thread.
 */
#include "framework/core/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "framework/core/TextUtility.h"

namespace Talvane::Network {

namespace {

using Clock = std::chrono::steady_clock;

// libcurl needs its global set-up before other use, and call_once makes concurrent first callers
// wait until it is done.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}


// Also strips the line break at the end, since curl hands over header lines with their CR LF: "
// text/html\r\n" becomes "text/html".
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// One request in flight: the easy handle and everything its callbacks touch. Callbacks run on
// the thread that drives the handle.
struct Transfer {
  HttpRequest request;
  HttpClient::Completion completion;
  HttpClient::RequestId id = 0;
  // Curl keeps pointers into this object, to the body, the header list and the object itself as
  // callback data, so a Transfer must stay at one address while the handle is in use.
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  HttpResponse response;
  std::atomic<bool> cancelled{false};
  // Renewed by arriving headers and body data; OnProgress measures the inactivity time-out from
  // it.
  Clock::time_point lastActivity = Clock::now();
  std::uint64_t received = 0;
  // Set by a callback that stops the transfer, because curl's own code does not tell why it did.
  HttpError abortReason = HttpError::None;
  bool sinkBody = false;  // the current response's body goes to request.onData
  std::string host;       // the address's scheme and authority, for the per-host bound

  ~Transfer() {
    // The handle goes first because it still refers to the header list. A handle that was added to
    // the multi handle must have been removed from it before this runs.
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
  }
};

// "scheme://authority" of an address, lower-cased, without any user part: requests to the
// same server share one bound however their paths differ.
std::string HostKey(std::string_view url) {
  const auto scheme = url.find("://");
  // Without a scheme separator the whole text serves as its own key.
  if (scheme == std::string_view::npos) return std::string(url);
  std::string_view authority = url.substr(scheme + 3);
  // The path is cut off before the search for "@", as a path or query may contain that character
  // too. "Me@Host:81/a?b" becomes "Me@Host:81", then "Host:81", and is lower-cased to "host:81";
  // the port stays part of the key.
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  std::string key(url.substr(0, scheme + 3));
  key += authority;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Zero and negative durations count as not set.
std::chrono::milliseconds OrDefault(std::chrono::milliseconds value,
                                    std::chrono::milliseconds fallback) {
  return value.count() < 1 ? fallback : value;
}

// Curl calls this once for each complete header line, which is not NUL-terminated. Returning a
// number other than the bytes received would abort the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  transfer->lastActivity = Clock::now();
  if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
    // A new response starts (after a redirect or an interim 1xx): keep only its headers.
    transfer->response.headers.clear();
    long status = 0;
    // Searching for the space copes with versions of different length: in "HTTP/1.1 404 Not Found"
    // it is at 8 and the three characters from 9 give 404; in "HTTP/2 200" it is at 6. Without a
    // space the status is 0.
    const std::size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      std::string code(Trim(line.substr(space + 1, 3)));
      status = std::strtol(code.c_str(), nullptr, 10);
    }
    transfer->response.status = static_cast<int>(status);
    return size * count;
  }
  const std::size_t colon = line.find(':');
  // Splits at the first colon, so a value may contain more of them. The blank line that ends the
  // headers has none and adds nothing. Repeated names are kept as separate entries in order of
  // arrival.
  if (colon != std::string_view::npos) {
    transfer->response.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                            std::string(Trim(line.substr(colon + 1))));
  }
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  transfer->lastActivity = Clock::now();
  transfer->received += length;
  const int status = transfer->response.status;
  // The status line has been parsed by now, so it can decide where the data goes. A success
  // streams to onData; the body of an error response is collected in memory even when onData is
  // set, so the caller can read it.
  if (transfer->request.onData && status >= 200 && status <= 299) {
    if (!transfer->request.onData(std::string_view(data, length))) {
      transfer->abortReason = HttpError::WriteFailed;
      return CURL_WRITEFUNC_ERROR;
    }
    return length;
  }
  // Tested before appending, so the stored body stays within the limit: with a limit of 100 and 90
  // held, 10 more bytes fit and 11 are refused. The count is of decoded bytes, since curl
  // decompresses before it calls here.
  if (transfer->response.body.size() + length > transfer->request.maxResponseBytes) {
    transfer->abortReason = HttpError::ResponseTooLarge;
    return CURL_WRITEFUNC_ERROR;
  }
  transfer->response.body.append(data, length);
  return length;
}

// Curl calls this regularly, even while no data flows, which makes it the place where cancellation
// and silence are noticed. A non-zero return ends the transfer, and abortReason tells Finish which
// of the two it was.
int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  if (transfer->cancelled.load()) {
    transfer->abortReason = HttpError::Cancelled;
    return 1;
  }
  const auto inactivity = transfer->request.inactivityTimeout;
  if (inactivity.count() > 0 && Clock::now() - transfer->lastActivity > inactivity) {
    transfer->abortReason = HttpError::Timeout;
    return 1;
  }
  if (transfer->request.onProgress && now > 0) {
    // Progress is reported for a successful response alone, so the size of a redirect or error
    // page does not disturb the caller's display. A total of 0 means the length is unknown.
    const int status = transfer->response.status;
    if (status >= 200 && status <= 299) {
      transfer->request.onProgress(static_cast<std::uint64_t>(now),
                                   static_cast<std::uint64_t>(std::max<curl_off_t>(total, 0)));
    }
  }
  return 0;
}

// Configures the easy handle; false (with the response's error set) when the request is
// refused before any traffic.
bool Prepare(Transfer& transfer) {
  GlobalInit();
  const HttpRequest& request = transfer.request;
  // Checked before a handle exists, so a refused request costs no connection; Finish is not run
  // for it, hence the error is set here.
  if (!IsSupportedUrl(request.url)) {
    transfer.response.error = HttpError::InvalidUrl;
    transfer.response.errorMessage =
        "Only absolute http and https addresses are supported: " + request.url;
    return false;
  }
  transfer.easy = curl_easy_init();
  if (!transfer.easy) {
    transfer.response.error = HttpError::Network;
    transfer.response.errorMessage = "Could not create a transfer";
    return false;
  }
  CURL* easy = transfer.easy;
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is chosen by the server, so the protocols it may lead to are limited separately
  // from those of the first address.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Keeps curl from using signals for time-outs, which does not work in a program with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.extraTrustedCertificates.empty()) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, request.extraTrustedCertificates.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  // Curl reads -1 as no limit, so negative values are raised to 0, which allows no redirect.
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, std::max(0L, request.maxRedirects));
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // any encoding curl can decode

  // The default total applies when neither time-out is set. With just an inactivity time-out there
  // is no total limit, so a long download may go on as long as data keeps arriving.
  std::chrono::milliseconds total = request.timeout;
  if (total.count() < 1 && request.inactivityTimeout.count() < 1) {
    total = HttpRequest::kDefaultTimeout;
  }
  if (total.count() >= 1)
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
  curl_easy_setopt(
      easy, CURLOPT_CONNECTTIMEOUT_MS,
      static_cast<long>(
          OrDefault(request.connectTimeout, HttpRequest::kDefaultConnectTimeout).count()));

  if (request.method == HttpRequest::Method::Post) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // Curl does not copy the body; it reads from transfer.request, which lives as long as the
    // handle. The explicit size lets the body contain NUL bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  for (const auto& [name, value] : request.headers) {
    // curl_slist_append copies the text, so the temporary string may go away; the list itself is
    // freed by the Transfer.
    transfer.headerList = curl_slist_append(transfer.headerList, (name + ": " + value).c_str());
  }
  if (!request.contentType.empty()) {
    transfer.headerList =
        curl_slist_append(transfer.headerList, ("Content-Type: " + request.contentType).c_str());
  }
  if (request.method == HttpRequest::Method::Post) {
    // No "100 continue" round trip for small JSON bodies.
    transfer.headerList = curl_slist_append(transfer.headerList, "Expect:");
  }
  if (transfer.headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);

  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  // Curl leaves the progress callback uncalled unless this is switched off, and cancellation and
  // the inactivity check would then stop working.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
  transfer.lastActivity = Clock::now();
  return true;
}

// Reads what curl knows about the transfer, then maps a failure to an error and a message. It must
// run while the easy handle still exists, because the strings curl_easy_getinfo answers belong to
// that handle and are copied here.
void Finish(Transfer& transfer, CURLcode code) {
  HttpResponse& response = transfer.response;
  if (transfer.easy) {
    char* effective = nullptr;
    if (curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
        effective) {
      response.effectiveUrl = effective;
    }
    char* redirect = nullptr;
    if (!transfer.request.followRedirects &&
        curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK &&
        redirect) {
      response.redirectUrl = redirect;
    }
    long status = 0;
    // A code of 0 means curl has seen no response; the value parsed by OnHeader then stays.
    if (curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
        status != 0) {
      response.status = static_cast<int>(status);
    }
  }
  // An HTTP status such as 404 is no error at this level: curl reports success and the caller
  // looks at the status.
  if (code == CURLE_OK) return;
  // The callbacks' own reason wins over curl's code. A body over the limit makes curl report
  // CURLE_WRITE_ERROR, which the switch below would turn into WriteFailed instead of
  // ResponseTooLarge.
  if (transfer.abortReason != HttpError::None) {
    response.error = transfer.abortReason;
  } else {
    switch (code) {
      case CURLE_OPERATION_TIMEDOUT:
        response.error = HttpError::Timeout;
        break;
      case CURLE_TOO_MANY_REDIRECTS:
        response.error = HttpError::TooManyRedirects;
        break;
      case CURLE_UNSUPPORTED_PROTOCOL:
      case CURLE_URL_MALFORMAT:
        response.error = HttpError::InvalidUrl;
        break;
      case CURLE_PEER_FAILED_VERIFICATION:
      case CURLE_SSL_CONNECT_ERROR:
      case CURLE_SSL_CERTPROBLEM:
      case CURLE_SSL_CIPHER:
      case CURLE_SSL_CACERT_BADFILE:
        response.error = HttpError::Tls;
        break;
      case CURLE_WRITE_ERROR:
        response.error = HttpError::WriteFailed;
        break;
      default:
        response.error = HttpError::Network;
        break;
    }
  }
  switch (response.error) {
    case HttpError::Timeout:
      response.errorMessage = "Request timed out.";
      break;
    case HttpError::Cancelled:
      response.errorMessage = "Request has been cancelled.";
      break;
    case HttpError::ResponseTooLarge:
      response.errorMessage = "Response exceeds the allowed size.";
      break;
    default:
      response.errorMessage = curl_easy_strerror(code);
      break;
  }
}

// Ends a request by handing its response to the completion; without one the response is discarded
// together with the transfer. Completion and response are moved into the closure first because the
// transfer is destroyed before the call.
void Complete(const HttpClient::Dispatcher& dispatch, std::unique_ptr<Transfer> transfer) {
  if (!transfer->completion) return;
  auto call = [completion = std::move(transfer->completion),
               response = std::move(transfer->response)]() mutable {
    completion(std::move(response));
  };
  transfer.reset();  // release the handle before the callback may run elsewhere
  if (dispatch) {
    dispatch(std::move(call));
  } else {
    call();
  }
}

}  // namespace

// Answers a copy of the first header with that name, ignoring ASCII case; later ones of the same
// name can be found in headers.
std::optional<std::string> HttpResponse::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (Talvane::Utility::TextUtility::EqualsIgnoreCaseAscii(key, name)) return value;
  }
  return std::nullopt;
}

// Lets curl's own URL parser judge the address, so this check and the later transfer read it
// alike. An address without a scheme fails, as no flag asks curl to guess one.
bool IsSupportedUrl(std::string_view url) {
  GlobalInit();
  CURLU* handle = curl_url();
  if (!handle) return false;
  const std::string text(url);
  bool ok = curl_url_set(handle, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
  char* scheme = nullptr;
  char* host = nullptr;
  ok = ok && curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
       curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK && scheme && host &&
       (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0) && host[0] != '\0';
  // curl_free accepts null, so a part that was not obtained needs no branch of its own.
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(handle);
  return ok;
}

// The worker thread: one curl multi handle drives every request of the client.
class HttpClient::Worker {
 public:
  explicit Worker(Dispatcher dispatch) : dispatch_(std::move(dispatch)) {
    GlobalInit();
    multi_ = curl_multi_init();
    // Started in the body rather than the initialiser list: Run uses the mutex and queues, which
    // are declared after thread_ and must be constructed first.
    thread_ = std::thread([this] { Run(); });
  }

  // Run ends its remaining transfers as cancelled before it returns, so their completions are
  // delivered before the join is over. The multi handle is released last, after the thread that
  // uses it has gone and the easy handles have been removed.
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    curl_multi_cleanup(multi_);
  }

  // Queues the request and answers its id. With a fast answer or refusal, the completion may run
  // on the worker thread before the caller has received that id.
  RequestId Add(HttpRequest request, Completion completion) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    RequestId id = 0;
    bool refused = false;
    {
      std::lock_guard lock(mutex_);
      id = transfer->id = ++lastId_;
      refused = stopping_;
      if (!refused) pending_.push_back(std::move(transfer));
    }
    // A refused transfer was not moved into the queue and is still owned here. It is completed
    // after the lock is released, so a completion that calls Send or Cancel does not block on the
    // same mutex.
    if (refused) {
      transfer->response.error = HttpError::Cancelled;
      transfer->response.errorMessage = "Request has been cancelled.";
      Complete(dispatch_, std::move(transfer));
      return id;
    }
    // curl_multi_wakeup may be called from another thread; it ends the worker's poll so the
    // request starts without waiting for the poll to time out.
    curl_multi_wakeup(multi_);
    return id;
  }

  void Cancel(RequestId id) {
    {
      std::lock_guard lock(mutex_);
      // Just records the wish; the worker looks the id up on its next turn. An id that has already
      // finished, or was never given out, matches nothing and has no effect.
      cancelRequests_.push_back(id);
    }
    curl_multi_wakeup(multi_);
  }

 private:
  void Run() {
    for (;;) {
      std::deque<std::unique_ptr<Transfer>> added;
      std::vector<RequestId> cancels;
      bool stopping = false;
      {
        std::lock_guard lock(mutex_);
        // Swapping empties the shared queues in a moment. The rest of the turn runs without the
        // lock, so completions called from here may send and cancel freely.
        added.swap(pending_);
        cancels.swap(cancelRequests_);
        stopping = stopping_;
      }
      // New requests are admitted before cancellations are applied, so a request sent and
      // cancelled between two turns is found among the running or waiting ones.
      for (auto& transfer : added) Admit(std::move(transfer));
      for (RequestId id : cancels) {
        auto it = running_.find(id);
        // A running transfer is just marked; OnProgress sees the mark and makes curl end it. One
        // still waiting for a slot has no handle and is completed directly.
        if (it != running_.end()) it->second->cancelled = true;
        CancelWaiting([id](const Transfer& t) { return t.id == id; });
      }
      if (stopping) {
        for (auto& [id, transfer] : running_) transfer->cancelled = true;
        CancelWaiting([](const Transfer&) { return true; });
      }
      int active = 0;
      curl_multi_perform(multi_, &active);
      while (true) {
        int queued = 0;
        CURLMsg* message = curl_multi_info_read(multi_, &queued);
        if (!message) break;
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        // The result is read before the handle is removed, because curl's message is no longer
        // valid after that.
        const CURLcode code = message->data.result;
        curl_multi_remove_handle(multi_, message->easy_handle);
        auto it = running_.find(transfer->id);
        std::unique_ptr<Transfer> owned = std::move(it->second);
        running_.erase(it);
        Finish(*owned, code);
        // Copied because Complete destroys the transfer, and Release needs the key afterwards.
        const std::string host = owned->host;
        Complete(dispatch_, std::move(owned));
        Release(host);
      }
      // Cancelled transfers that curl has not called back yet end here as well.
      for (auto it = running_.begin(); it != running_.end();) {
        // While the client keeps running, a cancelled transfer is left to end through curl. At
        // shutdown it is taken out here at once, so the destructor need not wait for curl's next
        // progress call.
        if (it->second->cancelled && stopping) {
          std::unique_ptr<Transfer> owned = std::move(it->second);
          it = running_.erase(it);
          curl_multi_remove_handle(multi_, owned->easy);
          owned->abortReason = HttpError::Cancelled;
          Finish(*owned, CURLE_ABORTED_BY_CALLBACK);
          const std::string host = owned->host;
          Complete(dispatch_, std::move(owned));
          Release(host);
        } else {
          ++it;
        }
      }
      if (stopping && running_.empty() && waiting_.empty()) {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return;
        continue;
      }
      // Wake at least every 100 ms so cancellation and inactivity checks stay prompt.
      curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
    }
  }

  // Starts the transfer, or queues it behind the ones already running to its host.
  void Admit(std::unique_ptr<Transfer> transfer) {
    // The lookup creates a count of 0 for a host not seen before. Requests over the limit join a
    // queue of their host alone, so a busy server does not hold up requests to others.
    transfer->host = HostKey(transfer->request.url);
    if (activePerHost_[transfer->host] >= HttpClient::kMaxRequestsPerHost) {
      waiting_[transfer->host].push_back(std::move(transfer));
      return;
    }
    Start(std::move(transfer));
  }

  void Start(std::unique_ptr<Transfer> transfer) {
    // A request refused here has taken no slot, so the host's count is left as it was.
    if (!Prepare(*transfer)) {
      Complete(dispatch_, std::move(transfer));
      return;
    }
    // Its time-outs count from here, not from the time it waited for a slot.
    transfer->lastActivity = Clock::now();
    // Lets Run get from curl's message back to the transfer. The pointer stays valid when
    // ownership moves into running_, since the object itself does not move.
    curl_easy_setopt(transfer->easy, CURLOPT_PRIVATE, transfer.get());
    curl_multi_add_handle(multi_, transfer->easy);
    ++activePerHost_[transfer->host];
    running_[transfer->id] = std::move(transfer);
  }

  // A transfer to `host` ended: the next one waiting for that host takes its slot.
  void Release(const std::string& host) {
    auto active = activePerHost_.find(host);
    if (active != activePerHost_.end() && --active->second <= 0) activePerHost_.erase(active);
    // A loop, because a waiting request that Prepare refuses completes without using the slot,
    // which then goes to the one after it. Requests to a host start in the order they were queued.
    while (activePerHost_[host] < HttpClient::kMaxRequestsPerHost) {
      auto queue = waiting_.find(host);
      if (queue == waiting_.end() || queue->second.empty()) break;
      std::unique_ptr<Transfer> next = std::move(queue->second.front());
      queue->second.pop_front();
      if (queue->second.empty()) waiting_.erase(queue);
      Start(std::move(next));
    }
    // The condition of the loop creates an entry of 0 for a host without requests; removing it
    // keeps the map from growing with each server contacted.
    if (auto idle = activePerHost_.find(host); idle != activePerHost_.end() && idle->second == 0) {
      activePerHost_.erase(idle);
    }
  }

  // Ends the waiting transfers `match` picks as cancelled; they never started.
  template <class Match>
  void CancelWaiting(Match match) {
    for (auto queue = waiting_.begin(); queue != waiting_.end();) {
      auto& transfers = queue->second;
      for (auto it = transfers.begin(); it != transfers.end();) {
        // The others keep their place in the queue.
        if (!match(**it)) {
          ++it;
          continue;
        }
        std::unique_ptr<Transfer> owned = std::move(*it);
        it = transfers.erase(it);
        owned->response.error = HttpError::Cancelled;
        owned->response.errorMessage = "Request has been cancelled.";
        // A completion that sends or cancels from within this call changes just the locked queues,
        // so the iterators over waiting_ stay valid.
        Complete(dispatch_, std::move(owned));
      }
      queue = transfers.empty() ? waiting_.erase(queue) : std::next(queue);
    }
  }

  Dispatcher dispatch_;
  CURLM* multi_ = nullptr;
  std::thread thread_;
  // Guards pending_, cancelRequests_, stopping_ and lastId_, the members that callers and the
  // worker share.
  std::mutex mutex_;
  std::deque<std::unique_ptr<Transfer>> pending_;
  std::vector<RequestId> cancelRequests_;
  bool stopping_ = false;
  RequestId lastId_ = 0;
  // Worker thread only.
  std::map<RequestId, std::unique_ptr<Transfer>> running_;
  // Started and unfinished transfers for each host key. Start raises the count and Release lowers
  // it, so each transfer that was started needs exactly one Release.
  std::map<std::string, int> activePerHost_;
  std::map<std::string, std::deque<std::unique_ptr<Transfer>>> waiting_;
};

HttpClient::HttpClient(Dispatcher dispatch)
    : worker_(std::make_unique<Worker>(std::move(dispatch))) {}

// Defined here because destroying the worker needs its complete type. It blocks until the worker
// thread has ended.
HttpClient::~HttpClient() = default;

HttpClient::RequestId HttpClient::Send(HttpRequest request, Completion completion) {
  return worker_->Add(std::move(request), std::move(completion));
}

HttpClient::RequestId HttpClient::Get(std::string url, Completion completion) {
  HttpRequest request;
  request.url = std::move(url);
  return Send(std::move(request), std::move(completion));
}

HttpClient::RequestId HttpClient::PostJson(std::string url, std::string json,
                                           Completion completion) {
  HttpRequest request;
  request.method = HttpRequest::Method::Post;
  request.url = std::move(url);
  request.body = std::move(json);
  request.contentType = "application/json";
  return Send(std::move(request), std::move(completion));
}

void HttpClient::Cancel(RequestId id) { worker_->Cancel(id); }

// Runs the request on the calling thread and returns when it is over. It bypasses the worker, so
// the limit per host does not apply and there is no id to cancel it by; the time-outs, the size
// limit and the request's callbacks work as usual.
HttpResponse HttpClient::Perform(const HttpRequest& request) {
  Transfer transfer;
  transfer.request = request;
  if (!Prepare(transfer)) return std::move(transfer.response);
  const CURLcode code = curl_easy_perform(transfer.easy);
  Finish(transfer, code);
  // A member of a local object is not moved by a plain return, so the move is spelled out to avoid
  // copying the body.
  return std::move(transfer.response);
}

HttpClient& HttpClient::Shared() {
  // Created on first use and destroyed at normal process exit, which cancels what is still in
  // flight and joins the worker.
  static HttpClient client;
  return client;
}

}  // namespace Talvane::Network
