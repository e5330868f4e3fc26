#include "platform/http_fetcher/http_fetcher.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <utility>

#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"

namespace platform {
namespace {

constexpr int kMaxRedirects = 5;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct ParsedURL {
  std::string scheme;
  std::string host;
};

bool ParseURL(const std::string& url, ParsedURL* parsed) {
  CURLU* handle = curl_url();
  if (handle == nullptr) return false;
  bool ok = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char* part = nullptr;
  if (ok && curl_url_get(handle, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
    parsed->scheme = absl::AsciiStrToLower(part);
    curl_free(part);
  } else {
    ok = false;
  }
  part = nullptr;
  if (ok && curl_url_get(handle, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    parsed->host = absl::AsciiStrToLower(part);
    curl_free(part);
  } else {
    ok = false;
  }
  curl_url_cleanup(handle);
  return ok;
}

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  in_addr address;
  if (inet_pton(AF_INET, host.c_str(), &address) != 1) return false;
  return (ntohl(address.s_addr) >> 24) == 127;
}

ErrorPtr TransportError(int64_t code, absl::string_view what, const std::string& url) {
  UserInfo info;
  const std::string redacted = RedactedURL(url);
  info[kLocalizedDescriptionKey] = absl::StrCat(what, " (", redacted, ")");
  info[kFailingURLKey] = redacted;
  return Error::Make(kURLTransportErrorDomain, code, std::move(info));
}

ErrorPtr HTTPStatusError(int64_t status, const std::string& url) {
  UserInfo info;
  const std::string redacted = RedactedURL(url);
  info[kLocalizedDescriptionKey] = absl::StrCat("HTTP status ", status, " (", redacted, ")");
  info[kFailingURLKey] = redacted;
  return Error::Make(kHTTPStatusErrorDomain, status, std::move(info));
}

ErrorPtr ErrorForCurlCode(CURLcode code, long os_errno, const std::string& url) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return TransportError(kURLErrorTimedOut, "The request timed out.", url);
    case CURLE_COULDNT_RESOLVE_HOST:
      return TransportError(kURLErrorCannotFindHost,
                            "A server with the specified hostname could not be found.", url);
    case CURLE_COULDNT_CONNECT:
      if (os_errno == ENETUNREACH) {
        return TransportError(kURLErrorNotConnectedToInternet,
                              "The network is not reachable.", url);
      }
      return TransportError(kURLErrorCannotConnectToHost, "Could not connect to the server.",
                            url);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
      return TransportError(kURLErrorNetworkConnectionLost,
                            "The network connection was lost.", url);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return TransportError(kURLErrorServerCertificateUntrusted,
                            "The certificate for this server is invalid.", url);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
      return TransportError(kURLErrorSecureConnectionFailed,
                            "A TLS error caused the secure connection to fail.", url);
    case CURLE_UNSUPPORTED_PROTOCOL:
      return TransportError(kURLErrorUnsupportedURL, "unsupported URL", url);
    case CURLE_URL_MALFORMAT:
      return TransportError(kURLErrorBadURL, "bad URL", url);
    case CURLE_ABORTED_BY_CALLBACK:
      return TransportError(kURLErrorCancelled, "cancelled", url);
    default:
      return TransportError(kURLErrorUnknown, curl_easy_strerror(code), url);
  }
}

bool IsRetryable(const ErrorPtr& error) {
  if (error->domain() == kURLTransportErrorDomain) {
    return error->code() == kURLErrorTimedOut || error->code() == kURLErrorNetworkConnectionLost;
  }
  if (error->domain() == kHTTPStatusErrorDomain) {
    const int64_t status = error->code();
    return status == 408 || status == 502 || status == 503 || status == 504;
  }
  return false;
}

std::string NewPartFileName(const std::string& destination) {
  static std::atomic<uint64_t> counter{0};
  return absl::StrCat(destination, ".", getpid(), "-", counter.fetch_add(1), ".part");
}

// State of one transfer shared with libcurl's callbacks.
struct TransferState {
  HTTPFetcher* fetcher;
  CURL* curl;
  std::function<bool()> stopped;
  std::function<void(int64_t, int64_t, int64_t)> progress;
  const std::string* part_file;
  std::string* body;
  FILE* file = nullptr;
  bool write_failed = false;
  // -1 until the first body bytes show the status.
  int status_class_ok = -1;
  int64_t reported = 0;
  // Header fields of the latest response (a new status line starts over).
  std::vector<std::pair<std::string, std::string>> header_fields;
};

size_t ReceiveHeader(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  const absl::string_view line = absl::StripTrailingAsciiWhitespace(
      absl::string_view(data, size * count));
  if (absl::StartsWith(line, "HTTP/")) {
    state->header_fields.clear();
  } else if (const size_t colon = line.find(':'); colon != absl::string_view::npos) {
    state->header_fields.emplace_back(
        std::string(absl::StripAsciiWhitespace(line.substr(0, colon))),
        std::string(absl::StripAsciiWhitespace(line.substr(colon + 1))));
  }
  return size * count;
}

bool StatusIsSuccess(CURL* curl) {
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status < 300;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  const size_t length = size * count;
  if (state->status_class_ok < 0) state->status_class_ok = StatusIsSuccess(state->curl) ? 1 : 0;
  // Bodies of redirects and error statuses are dropped.
  if (state->status_class_ok == 0) return length;
  if (state->part_file->empty()) {
    state->body->append(data, length);
    return length;
  }
  if (state->file == nullptr) {
    state->file = fopen(state->part_file->c_str(), "wb");
    if (state->file == nullptr) {
      state->write_failed = true;
      return 0;
    }
  }
  if (fwrite(data, 1, length, state->file) != length) {
    state->write_failed = true;
    return 0;
  }
  return length;
}

int TransferProgress(void* user, curl_off_t download_total, curl_off_t download_now,
                     curl_off_t, curl_off_t) {
  auto* state = static_cast<TransferState*>(user);
  if (state->stopped()) return 1;
  if (state->status_class_ok == 1 && download_now > state->reported && state->progress) {
    const int64_t written = download_now - state->reported;
    state->reported = download_now;
    state->progress(written, download_now, download_total > 0 ? download_total : -1);
  }
  return 0;
}

}  // namespace

std::string RedactedURL(const std::string& url) {
  CURLU* handle = curl_url();
  std::string redacted;
  if (handle != nullptr &&
      curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    curl_url_set(handle, CURLUPART_QUERY, nullptr, 0);
    curl_url_set(handle, CURLUPART_FRAGMENT, nullptr, 0);
    curl_url_set(handle, CURLUPART_USER, nullptr, 0);
    curl_url_set(handle, CURLUPART_PASSWORD, nullptr, 0);
    char* part = nullptr;
    if (curl_url_get(handle, CURLUPART_URL, &part, 0) == CURLUE_OK) {
      redacted = part;
      curl_free(part);
    }
  }
  if (handle != nullptr) curl_url_cleanup(handle);
  if (redacted.empty()) {
    redacted = url.substr(0, url.find_first_of("?#"));
    const size_t at = redacted.find('@');
    const size_t scheme_end = redacted.find("://");
    if (at != std::string::npos && scheme_end != std::string::npos && at > scheme_end) {
      redacted.erase(scheme_end + 3, at - scheme_end - 2);
    }
  }
  return redacted;
}

bool IsPermittedFetchURL(const std::string& url) {
  ParsedURL parsed;
  if (!ParseURL(url, &parsed)) return false;
  if (parsed.scheme == "https") return true;
  return parsed.scheme == "http" && IsLoopbackHost(parsed.host);
}

HTTPFetcher::HTTPFetcher(HTTPRequest request, std::weak_ptr<HTTPFetcherService> service,
                         absl::Duration initial_retry_delay)
    : request_(std::move(request)),
      service_(std::move(service)),
      initial_retry_delay_(initial_retry_delay) {}

HTTPFetcher::~HTTPFetcher() {
  // The transfer thread holds the fetcher until its very end, so a thread
  // still attached here is this one letting go of it.
  absl::MutexLock lock(&transfer_mutex_);
  if (transfer_.joinable()) transfer_.detach();
}

void HTTPFetcher::set_configuration(HTTPSessionConfiguration configuration) {
  configuration_ = std::move(configuration);
}
void HTTPFetcher::set_destination_file(std::string path) { destination_file_ = std::move(path); }
void HTTPFetcher::set_callback_queue(std::shared_ptr<dispatch::Queue> queue) {
  callback_queue_ = std::move(queue);
}
void HTTPFetcher::set_download_progress_block(ProgressBlock block) {
  progress_block_ = std::move(block);
}
void HTTPFetcher::set_retry_enabled(bool enabled) { retry_enabled_ = enabled; }
void HTTPFetcher::set_max_retry_interval(absl::Duration interval) {
  max_retry_interval_ = interval;
}
void HTTPFetcher::set_use_background_session(bool use) { use_background_session_ = use; }
void HTTPFetcher::set_comment(std::string comment) { comment_ = std::move(comment); }

bool HTTPFetcher::IsFetching() const {
  absl::MutexLock lock(&mutex_);
  return fetching_;
}

int64_t HTTPFetcher::status_code() const {
  absl::MutexLock lock(&mutex_);
  return status_code_;
}

int HTTPFetcher::attempts() const {
  absl::MutexLock lock(&mutex_);
  return attempts_;
}

bool HTTPFetcher::Stopped() const {
  absl::MutexLock lock(&mutex_);
  return stopped_;
}

void HTTPFetcher::BeginFetch(Completion completion) { Start(std::move(completion), nullptr); }

void HTTPFetcher::BeginFetchWithResponse(ResponseCompletion completion) {
  Start(nullptr, std::move(completion));
}

void HTTPFetcher::Start(Completion completion, ResponseCompletion response_completion) {
  {
    absl::MutexLock lock(&mutex_);
    if (started_) return;
    started_ = true;
    fetching_ = true;
    completion_ = std::move(completion);
    response_completion_ = std::move(response_completion);
  }
  if (callback_queue_ == nullptr) callback_queue_ = dispatch::MainQueue();
  InitCurlOnce();
  absl::MutexLock lock(&transfer_mutex_);
  transfer_ = std::thread([self = shared_from_this()] {
    self->Run();
    // Nobody waits for it (or the waiter has taken it): it is not left to
    // be joined by a fetcher that may live on.
    absl::MutexLock lock(&self->transfer_mutex_);
    if (self->transfer_.joinable()) self->transfer_.detach();
  });
}

std::shared_ptr<const HTTPResponse> HTTPFetcher::response() const {
  absl::MutexLock lock(&mutex_);
  return response_;
}

void HTTPFetcher::StopFetching() {
  Completion completion;
  ResponseCompletion response_completion;
  {
    absl::MutexLock lock(&mutex_);
    if (!fetching_) return;
    stopped_ = true;
    fetching_ = false;
    completion.swap(completion_);
    response_completion.swap(response_completion_);
  }
  // Released outside the lock: they may hold what owns this fetcher.
}

void HTTPFetcher::StopFetchingAndWait() {
  // The ending transfer must not drop the last hold on the fetcher while
  // this call waits for it.
  const std::shared_ptr<HTTPFetcher> keep = shared_from_this();
  StopFetching();
  std::thread transfer;
  {
    absl::MutexLock lock(&transfer_mutex_);
    transfer.swap(transfer_);
  }
  if (transfer.joinable()) transfer.join();
}

void HTTPFetcher::Run() {
  absl::Duration delay = initial_retry_delay_;
  const std::string part_file =
      destination_file_.empty() ? std::string() : NewPartFileName(destination_file_);
  std::string body;
  ErrorPtr error;
  for (;;) {
    {
      absl::MutexLock lock(&mutex_);
      ++attempts_;
    }
    body.clear();
    error = Attempt(part_file, &body);
    if (Stopped()) break;
    if (error == nullptr || !retry_enabled_ || !IsRetryable(error) ||
        delay > max_retry_interval_) {
      break;
    }
    VLOG(1) << "Retrying " << RedactedURL(request_.url) << " in " << delay << " after "
            << error->localized_description();
    {
      absl::MutexLock lock(&mutex_);
      mutex_.AwaitWithTimeout(absl::Condition(&stopped_), delay);
      if (stopped_) break;
    }
    delay *= 2;
  }
  if (Stopped()) {
    if (!part_file.empty()) unlink(part_file.c_str());
    return;
  }
  if (error == nullptr && !part_file.empty() &&
      rename(part_file.c_str(), destination_file_.c_str()) != 0) {
    error = TransportError(kURLErrorCannotWriteToFile, "The destination file could not be written.",
                           request_.url);
  }
  if (error != nullptr) {
    if (!part_file.empty()) unlink(part_file.c_str());
    LOG(WARNING) << "Fetch of " << RedactedURL(request_.url)
                 << " failed: " << error->DebugString();
  }
  Deliver(std::move(body), std::move(error));
}

ErrorPtr HTTPFetcher::Attempt(const std::string& part_file, std::string* body) {
  std::string url = request_.url;
  std::string method = request_.method.empty() ? "GET" : request_.method;
  std::string request_body = request_.body;
  for (int redirects = 0;; ++redirects) {
    if (!IsPermittedFetchURL(url)) {
      return TransportError(kURLErrorUnsupportedURL,
                            "Only https addresses (or http to this machine) are fetched.", url);
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return TransportError(kURLErrorUnknown, "libcurl failed to start", url);
    TransferState state;
    state.fetcher = this;
    state.curl = curl;
    state.stopped = [this] { return Stopped(); };
    if (progress_block_) {
      state.progress = [this](int64_t written, int64_t total, int64_t expected) {
        callback_queue_->Async([self = shared_from_this(), written, total, expected] {
          if (self->Stopped()) return;
          self->progress_block_(written, total, expected);
        });
      };
    }
    state.part_file = &part_file;
    state.body = body;
    body->clear();

    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request_.headers) {
      headers = curl_slist_append(headers, absl::StrCat(name, ": ", value).c_str());
    }
    const long timeout_ms =
        std::max<long>(1, absl::ToInt64Milliseconds(configuration_.timeout_interval_for_request));
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max<long>(1, timeout_ms / 1000));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &ReceiveHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &TransferProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    if (method == "HEAD") {
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (method != "GET" || !request_body.empty()) {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request_body.data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request_body.size()));
      if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    long os_errno = 0;
    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_errno);
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    const std::string redirect = location != nullptr ? location : "";
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    bool closed_ok = true;
    if (state.file != nullptr) closed_ok = fclose(state.file) == 0;

    if (state.write_failed || !closed_ok) {
      return TransportError(kURLErrorCannotWriteToFile,
                            "The destination file could not be written.", url);
    }
    if (code != CURLE_OK) return ErrorForCurlCode(code, os_errno, url);
    {
      absl::MutexLock lock(&mutex_);
      status_code_ = status;
      auto response = std::make_shared<HTTPResponse>();
      response->url = url;
      response->status_code = status;
      response->header_fields = std::move(state.header_fields);
      response_ = std::move(response);
    }
    if (status >= 300 && status < 400 && !redirect.empty()) {
      if (redirects + 1 > kMaxRedirects) {
        return TransportError(kURLErrorHTTPTooManyRedirects, "too many HTTP redirects", url);
      }
      if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
        method = "GET";
        request_body.clear();
      }
      url = redirect;
      continue;
    }
    if (status >= 300) return HTTPStatusError(status, url);
    if (!part_file.empty() && state.file == nullptr) {
      // An empty body still makes an (empty) file.
      FILE* file = fopen(part_file.c_str(), "wb");
      if (file == nullptr || fclose(file) != 0) {
        return TransportError(kURLErrorCannotWriteToFile,
                              "The destination file could not be written.", url);
      }
    }
    return nullptr;
  }
}

void HTTPFetcher::Deliver(std::string data, ErrorPtr error) {
  callback_queue_->Async(
      [self = shared_from_this(), data = std::move(data), error = std::move(error)]() mutable {
        Completion completion;
        ResponseCompletion response_completion;
        {
          absl::MutexLock lock(&self->mutex_);
          if (self->stopped_) return;
          self->fetching_ = false;
          completion.swap(self->completion_);
          response_completion.swap(self->response_completion_);
        }
        if (completion) completion(std::move(data), std::move(error));
        if (response_completion) {
          response_completion(std::move(data), self->response(), std::move(error));
        }
      });
}

std::shared_ptr<HTTPFetcherService> HTTPFetcherService::Create() {
  InitCurlOnce();
  return std::shared_ptr<HTTPFetcherService>(new HTTPFetcherService());
}

HTTPFetcherService::~HTTPFetcherService() {
  std::vector<std::weak_ptr<HTTPFetcher>> fetchers;
  {
    absl::MutexLock lock(&mutex_);
    fetchers.swap(fetchers_);
  }
  for (const auto& weak : fetchers) {
    if (auto fetcher = weak.lock()) fetcher->StopFetching();
  }
}

std::shared_ptr<HTTPFetcher> HTTPFetcherService::FetcherWithRequest(HTTPRequest request) {
  absl::MutexLock lock(&mutex_);
  std::shared_ptr<HTTPFetcher> fetcher(
      new HTTPFetcher(std::move(request), weak_from_this(), initial_retry_delay_));
  // Forget fetchers that are gone.
  std::vector<std::weak_ptr<HTTPFetcher>> live;
  for (auto& weak : fetchers_) {
    if (!weak.expired()) live.push_back(std::move(weak));
  }
  live.push_back(fetcher);
  fetchers_.swap(live);
  return fetcher;
}

void HTTPFetcherService::StopAllFetchers() {
  std::vector<std::weak_ptr<HTTPFetcher>> fetchers;
  {
    absl::MutexLock lock(&mutex_);
    fetchers = fetchers_;
  }
  for (const auto& weak : fetchers) {
    if (auto fetcher = weak.lock()) fetcher->StopFetching();
  }
}

void HTTPFetcherService::set_initial_retry_delay(absl::Duration delay) {
  absl::MutexLock lock(&mutex_);
  initial_retry_delay_ = delay;
}

void HTTPFetcherService::set_session_delegate_queue(
    std::shared_ptr<dispatch::OperationQueue> queue) {
  absl::MutexLock lock(&mutex_);
  session_delegate_queue_ = std::move(queue);
}

}  // namespace platform
