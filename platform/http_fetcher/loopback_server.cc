#include "platform/http_fetcher/loopback_server.h"

#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "absl/time/time.h"
#include "httplib.h"

namespace platform {
namespace testing {
namespace {

constexpr char kReadyPath[] = "/.loopback-ready";

// Writes a fresh key and a self-signed certificate for 127.0.0.1.
void WriteSelfSignedCertificate(const std::string& cert_path, const std::string& key_path) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  CHECK(key != nullptr);
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  CHECK(X509_sign(cert, key, EVP_sha256()) > 0);
  FILE* file = fopen(cert_path.c_str(), "w");
  CHECK(file != nullptr);
  PEM_write_X509(file, cert);
  fclose(file);
  file = fopen(key_path.c_str(), "w");
  CHECK(file != nullptr);
  PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  fclose(file);
  X509_free(cert);
  EVP_PKEY_free(key);
}

}  // namespace

std::unique_ptr<LoopbackServer> LoopbackServer::Start(bool https) {
  std::unique_ptr<LoopbackServer> server(new LoopbackServer());
  server->https_ = https;
  if (https) {
    char pattern[] = "/tmp/lw_loopback_XXXXXX";
    CHECK(mkdtemp(pattern) != nullptr);
    server->directory_ = pattern;
    const std::string cert = server->directory_ + "/cert.pem";
    const std::string key = server->directory_ + "/key.pem";
    WriteSelfSignedCertificate(cert, key);
    server->server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
  } else {
    server->server_ = std::make_unique<httplib::Server>();
  }
  LoopbackServer* self = server.get();
  const auto handler = [self](const httplib::Request& request, httplib::Response& response) {
    Response scripted{404, "not found", {}};
    {
      absl::MutexLock lock(&self->mutex_);
      const int index = self->counts_[request.path]++;
      auto& headers = self->headers_[request.path];
      headers.clear();
      for (const auto& [name, value] : request.headers) headers[name] = value;
      self->bodies_[request.path] = request.body;
      auto it = self->scripts_.find(request.path);
      if (it != self->scripts_.end() && !it->second.empty()) {
        scripted = it->second[std::min<size_t>(index, it->second.size() - 1)];
      }
      auto held = [self, &request] { return !self->held_[request.path]; };
      self->mutex_.AwaitWithTimeout(absl::Condition(&held), absl::Seconds(20));
    }
    response.status = scripted.status;
    for (const auto& [name, value] : scripted.headers) response.set_header(name, value);
    const auto type = scripted.headers.find("Content-Type");
    response.set_content(scripted.body, type != scripted.headers.end()
                                            ? type->second.c_str()
                                            : "application/octet-stream");
  };
  // Answered before the scripted paths, and not counted among them.
  server->server_->Get(kReadyPath, [](const httplib::Request&, httplib::Response& response) {
    response.status = 204;
  });
  server->server_->Get(".*", handler);
  server->server_->Post(".*", handler);
  server->port_ = server->server_->bind_to_any_port("127.0.0.1");
  CHECK_GT(server->port_, 0);
  server->thread_ = std::thread([self] { self->server_->listen_after_bind(); });
  server->AwaitFirstAnswer();
  return server;
}

// The socket listens already; the answer shows that requests are served.
// It also runs the library's request parsing once before any test's
// requests: the parser keeps a function-local static, and a worker that
// finds it made by another reads it through a check inside the library that
// the thread sanitizer cannot see (Debian's build is not instrumented). From
// here on each worker reads its request after this answer was written,
// which the sanitizer does see.
void LoopbackServer::AwaitFirstAnswer() {
  httplib::Client client(BaseURL());
  if (https_) client.set_ca_cert_path(directory_ + "/cert.pem");
  client.set_connection_timeout(60);
  client.set_read_timeout(60);
  const httplib::Result result = client.Get(kReadyPath);
  CHECK(result) << "loopback server did not answer: " << httplib::to_string(result.error());
  CHECK_EQ(result->status, 204);
}

LoopbackServer::~LoopbackServer() {
  {
    absl::MutexLock lock(&mutex_);
    held_.clear();
  }
  server_->stop();
  if (thread_.joinable()) thread_.join();
  if (!directory_.empty()) {
    unlink((directory_ + "/cert.pem").c_str());
    unlink((directory_ + "/key.pem").c_str());
    rmdir(directory_.c_str());
  }
}

std::string LoopbackServer::BaseURL() const {
  return absl::StrCat(https_ ? "https" : "http", "://127.0.0.1:", port_);
}

void LoopbackServer::Script(const std::string& path, std::vector<Response> responses) {
  absl::MutexLock lock(&mutex_);
  scripts_[path] = std::move(responses);
}

int LoopbackServer::RequestCount(const std::string& path) {
  absl::MutexLock lock(&mutex_);
  return counts_[path];
}

std::map<std::string, std::string> LoopbackServer::LastHeaders(const std::string& path) {
  absl::MutexLock lock(&mutex_);
  return headers_[path];
}

std::string LoopbackServer::LastBody(const std::string& path) {
  absl::MutexLock lock(&mutex_);
  return bodies_[path];
}

void LoopbackServer::Hold(const std::string& path) {
  absl::MutexLock lock(&mutex_);
  held_[path] = true;
}

void LoopbackServer::Release(const std::string& path) {
  absl::MutexLock lock(&mutex_);
  held_[path] = false;
}

bool LoopbackServer::WaitForRequests(const std::string& path, int count, double seconds) {
  absl::MutexLock lock(&mutex_);
  auto reached = [this, &path, count] { return counts_[path] >= count; };
  return mutex_.AwaitWithTimeout(absl::Condition(&reached), absl::Seconds(seconds));
}

int RefusingPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  CHECK_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  CHECK_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  socklen_t length = sizeof(address);
  CHECK_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  // Bound but not listening: connections are refused while the socket lives,
  // and nothing else can take the port.
  static std::vector<int>* kept = new std::vector<int>();
  kept->push_back(fd);
  return ntohs(address.sin_port);
}

}  // namespace testing
}  // namespace platform
