// A scripted HTTP(S) server on 127.0.0.1 for tests: answers GET and POST per
// path from a list of responses, counts requests and can hold a request until released.
#ifndef PLATFORM_HTTP_FETCHER_LOOPBACK_SERVER_H_
#define PLATFORM_HTTP_FETCHER_LOOPBACK_SERVER_H_

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/synchronization/mutex.h"

namespace httplib {
class Server;
}  // namespace httplib

namespace platform {
namespace testing {

class LoopbackServer {
 public:
  struct Response {
    int status = 200;
    std::string body;
    std::map<std::string, std::string> headers;
  };

  // Plain http, or https with a self-signed certificate made now.
  static std::unique_ptr<LoopbackServer> Start(bool https = false);
  ~LoopbackServer();

  // "http://127.0.0.1:<port>" (or https).
  std::string BaseURL() const;
  int port() const { return port_; }

  // Each request for `path` takes the next response; the last one repeats.
  // Unscripted paths answer 404.
  void Script(const std::string& path, std::vector<Response> responses);
  int RequestCount(const std::string& path);
  // Headers of the last request for `path`.
  std::map<std::string, std::string> LastHeaders(const std::string& path);
  // Body of the last request for `path`, as received.
  std::string LastBody(const std::string& path);
  // Requests for `path` wait (up to 20 s) until Release(path).
  void Hold(const std::string& path);
  void Release(const std::string& path);
  // Waits up to `seconds` until `path` has had `count` requests.
  bool WaitForRequests(const std::string& path, int count, double seconds = 10);

 private:
  LoopbackServer() = default;
  void AwaitFirstAnswer();

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  bool https_ = false;
  int port_ = 0;
  std::string directory_;
  absl::Mutex mutex_;
  std::map<std::string, std::vector<Response>> scripts_;
  std::map<std::string, int> counts_;
  std::map<std::string, std::map<std::string, std::string>> headers_;
  std::map<std::string, std::string> bodies_;
  std::map<std::string, bool> held_;
};

// A port on 127.0.0.1 that refuses connections (nothing listens on it).
int RefusingPort();

}  // namespace testing
}  // namespace platform

#endif  // PLATFORM_HTTP_FETCHER_LOOPBACK_SERVER_H_
