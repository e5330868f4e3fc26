// An HTTP fetcher service over libcurl: fetchers for single requests, with
// completion on a callback queue, download progress, optional retries and a
// destination file. Only https is fetched (plain http only to a loopback
// address); certificate and host verification are always on.
#ifndef PLATFORM_HTTP_FETCHER_HTTP_FETCHER_H_
#define PLATFORM_HTTP_FETCHER_HTTP_FETCHER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "platform/dispatch/dispatch.h"
#include "platform/errors/error.h"
#include "platform/http_fetcher/http_response.h"

namespace platform {
namespace dispatch {
class OperationQueue;
}  // namespace dispatch

// Responses with a status of 300 or above: the code is the status.
inline constexpr char kHTTPStatusErrorDomain[] = "HTTPStatusErrorDomain";
// Transport failures, with the platform's URL error codes below.
inline constexpr char kURLTransportErrorDomain[] = "URLTransportErrorDomain";
// The failing address without its query, in every error made here.
inline constexpr char kFailingURLKey[] = "FailingURL";

enum URLTransportErrorCode {
  kURLErrorUnknown = -1,
  kURLErrorCancelled = -999,
  kURLErrorBadURL = -1000,
  kURLErrorTimedOut = -1001,
  kURLErrorUnsupportedURL = -1002,
  kURLErrorCannotFindHost = -1003,
  kURLErrorCannotConnectToHost = -1004,
  kURLErrorNetworkConnectionLost = -1005,
  kURLErrorHTTPTooManyRedirects = -1007,
  kURLErrorNotConnectedToInternet = -1009,
  // The system did not allow data use on this network (never on Linux).
  kURLErrorDataNotAllowed = -1020,
  kURLErrorSecureConnectionFailed = -1200,
  kURLErrorServerCertificateUntrusted = -1202,
  kURLErrorCannotWriteToFile = -3003,
};

struct HTTPRequest {
  std::string url;
  std::string method = "GET";
  // Field name to value.
  std::map<std::string, std::string> headers;
  std::string body;
};

// What a session would be configured with.
struct HTTPSessionConfiguration {
  // Non-empty for a background session; accepted, without effect here.
  std::string background_identifier;
  bool session_sends_launch_events = true;
  // Accepted; there is no metered-network switch here.
  bool allows_cellular_access = true;
  // A connection that makes no progress for this long times out.
  absl::Duration timeout_interval_for_request = absl::Seconds(60);
};

class HTTPFetcherService;

class HTTPFetcher : public std::enable_shared_from_this<HTTPFetcher> {
 public:
  // The response body (empty when written to a destination file) or an
  // error.
  using Completion = std::function<void(std::string data, ErrorPtr error)>;
  // The same with the final response (null when none arrived).
  using ResponseCompletion = std::function<void(
      std::string data, std::shared_ptr<const HTTPResponse> response, ErrorPtr error)>;
  using ProgressBlock = std::function<void(int64_t bytes_written, int64_t total_bytes_written,
                                           int64_t total_bytes_expected)>;

  ~HTTPFetcher();
  HTTPFetcher(const HTTPFetcher&) = delete;
  HTTPFetcher& operator=(const HTTPFetcher&) = delete;

  const HTTPRequest& request() const { return request_; }

  // Settings; take effect at BeginFetch.
  void set_configuration(HTTPSessionConfiguration configuration);
  const HTTPSessionConfiguration& configuration() const { return configuration_; }
  // The body goes to this file (replaced) instead of the completion.
  void set_destination_file(std::string path);
  // Default: the main queue.
  void set_callback_queue(std::shared_ptr<dispatch::Queue> queue);
  // Called on the callback queue as the body arrives.
  void set_download_progress_block(ProgressBlock block);
  // Retries time-outs, lost connections and the statuses 408, 502, 503 and
  // 504, with delays doubling from the service's initial delay while they
  // stay within the maximum interval.
  void set_retry_enabled(bool enabled);
  void set_max_retry_interval(absl::Duration interval);
  // Accepted, without effect on Linux.
  void set_use_background_session(bool use);
  bool use_background_session() const { return use_background_session_; }
  // A note for the platform's fetch logs; recorded, without effect on Linux.
  void set_comment(std::string comment);
  const std::string& comment() const { return comment_; }

  // Starts the fetch; the completion is called once on the callback queue,
  // unless the fetch is stopped first. A second call is ignored.
  void BeginFetch(Completion completion);
  void BeginFetchWithResponse(ResponseCompletion completion);
  // Stops the fetch; its completion is never called (and is released at
  // once). A partly written destination file is removed.
  void StopFetching();
  // The same, then waits until the transfer thread has ended (a stopped
  // transfer notices within about a second), so that nothing of the fetch
  // runs any more.
  void StopFetchingAndWait();
  bool IsFetching() const;
  // The final response's status, 0 before one arrived.
  int64_t status_code() const;
  // The final response with its header fields; null before one arrived.
  std::shared_ptr<const HTTPResponse> response() const;
  // Attempts made so far (1 for a fetch without retries).
  int attempts() const;

 private:
  friend class HTTPFetcherService;
  HTTPFetcher(HTTPRequest request, std::weak_ptr<HTTPFetcherService> service,
              absl::Duration initial_retry_delay);
  void Start(Completion completion, ResponseCompletion response_completion);
  void Run();
  // One attempt, following permitted redirects; the body goes to `body` or,
  // with a destination, to `part_file`.
  ErrorPtr Attempt(const std::string& part_file, std::string* body);
  void Deliver(std::string data, ErrorPtr error);
  bool Stopped() const;

  const HTTPRequest request_;
  const std::weak_ptr<HTTPFetcherService> service_;
  const absl::Duration initial_retry_delay_;
  HTTPSessionConfiguration configuration_;
  std::string destination_file_;
  std::shared_ptr<dispatch::Queue> callback_queue_;
  ProgressBlock progress_block_;
  bool retry_enabled_ = false;
  absl::Duration max_retry_interval_ = absl::Seconds(60);
  bool use_background_session_ = false;
  std::string comment_;

  mutable absl::Mutex mutex_;
  Completion completion_ ABSL_GUARDED_BY(mutex_);
  ResponseCompletion response_completion_ ABSL_GUARDED_BY(mutex_);
  bool started_ ABSL_GUARDED_BY(mutex_) = false;
  bool fetching_ ABSL_GUARDED_BY(mutex_) = false;
  bool stopped_ ABSL_GUARDED_BY(mutex_) = false;
  int64_t status_code_ ABSL_GUARDED_BY(mutex_) = 0;
  std::shared_ptr<const HTTPResponse> response_ ABSL_GUARDED_BY(mutex_);
  int attempts_ ABSL_GUARDED_BY(mutex_) = 0;
  // The thread of the transfer while someone may still join it; it holds
  // the fetcher while it runs.
  absl::Mutex transfer_mutex_;
  std::thread transfer_ ABSL_GUARDED_BY(transfer_mutex_);
};

class HTTPFetcherService : public std::enable_shared_from_this<HTTPFetcherService> {
 public:
  static std::shared_ptr<HTTPFetcherService> Create();
  // Stops every fetcher it made.
  ~HTTPFetcherService();
  HTTPFetcherService(const HTTPFetcherService&) = delete;
  HTTPFetcherService& operator=(const HTTPFetcherService&) = delete;

  std::shared_ptr<HTTPFetcher> FetcherWithRequest(HTTPRequest request);
  void StopAllFetchers();

  // First retry delay of its fetchers (default 1 s).
  void set_initial_retry_delay(absl::Duration delay);
  // Accepted: the queue a session's delegate would run on.
  void set_session_delegate_queue(std::shared_ptr<dispatch::OperationQueue> queue);

 private:
  HTTPFetcherService() = default;

  absl::Mutex mutex_;
  absl::Duration initial_retry_delay_ ABSL_GUARDED_BY(mutex_) = absl::Seconds(1);
  std::shared_ptr<dispatch::OperationQueue> session_delegate_queue_ ABSL_GUARDED_BY(mutex_);
  std::vector<std::weak_ptr<HTTPFetcher>> fetchers_ ABSL_GUARDED_BY(mutex_);
};

// The address with its query and fragment removed, for logs and errors.
std::string RedactedURL(const std::string& url);
// Whether `url` may be fetched: https, or http to a loopback host.
bool IsPermittedFetchURL(const std::string& url);

}  // namespace platform

#endif  // PLATFORM_HTTP_FETCHER_HTTP_FETCHER_H_
