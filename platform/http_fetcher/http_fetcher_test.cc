#include "platform/http_fetcher/http_fetcher.h"

#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "absl/strings/str_cat.h"
#include "absl/synchronization/notification.h"
#include "gtest/gtest.h"
#include "platform/http_fetcher/loopback_server.h"

namespace platform {
namespace {

using testing::LoopbackServer;

struct Result {
  std::string data;
  ErrorPtr error;
};

std::string Gzip(const std::string& text) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY),
            Z_OK);
  std::string out(text.size() + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = text.size();
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = out.size();
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class HTTPFetcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = LoopbackServer::Start();
    service_ = HTTPFetcherService::Create();
    service_->set_initial_retry_delay(absl::Milliseconds(10));
    queue_ = dispatch::CreateSerialQueue("fetch-test");
  }

  std::shared_ptr<HTTPFetcher> NewFetcher(const std::string& url) {
    HTTPRequest request;
    request.url = url;
    auto fetcher = service_->FetcherWithRequest(std::move(request));
    fetcher->set_callback_queue(queue_);
    return fetcher;
  }

  Result Fetch(const std::shared_ptr<HTTPFetcher>& fetcher) {
    Result result;
    absl::Notification done;
    fetcher->BeginFetch([&](std::string data, ErrorPtr error) {
      EXPECT_TRUE(queue_->IsCurrent());
      result.data = std::move(data);
      result.error = std::move(error);
      done.Notify();
    });
    EXPECT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(20)));
    return result;
  }

  std::unique_ptr<LoopbackServer> server_;
  std::shared_ptr<HTTPFetcherService> service_;
  std::shared_ptr<dispatch::Queue> queue_;
};

TEST_F(HTTPFetcherTest, BodyAndHeaders) {
  server_->Script("/a", {{200, "hello", {}}});
  HTTPRequest request;
  request.url = server_->BaseURL() + "/a";
  request.headers["User-Agent"] = "test-agent";
  auto fetcher = service_->FetcherWithRequest(request);
  fetcher->set_callback_queue(queue_);
  Result result = Fetch(fetcher);
  EXPECT_EQ(result.error, nullptr);
  EXPECT_EQ(result.data, "hello");
  EXPECT_EQ(fetcher->status_code(), 200);
  EXPECT_FALSE(fetcher->IsFetching());
  EXPECT_EQ(server_->LastHeaders("/a")["User-Agent"], "test-agent");
}

TEST_F(HTTPFetcherTest, StatusErrorsNameHostAndPathOnly) {
  Result result = Fetch(NewFetcher(server_->BaseURL() + "/missing?token=secret"));
  ASSERT_NE(result.error, nullptr);
  EXPECT_EQ(result.error->domain(), kHTTPStatusErrorDomain);
  EXPECT_EQ(result.error->code(), 404);
  const std::string text = result.error->DebugString();
  EXPECT_NE(text.find("/missing"), std::string::npos) << text;
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  EXPECT_EQ(result.error->StringForKey(kFailingURLKey), server_->BaseURL() + "/missing");
}

TEST_F(HTTPFetcherTest, DestinationFileAndProgress) {
  const std::string body(100000, 'x');
  server_->Script("/file", {{200, body, {}}});
  char pattern[] = "/tmp/lw_fetch_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/out";
  auto fetcher = NewFetcher(server_->BaseURL() + "/file");
  fetcher->set_destination_file(path);
  int64_t last_total = 0, expected = 0, sum = 0;
  fetcher->set_download_progress_block([&](int64_t written, int64_t total, int64_t exp) {
    sum += written;
    last_total = total;
    expected = exp;
  });
  Result result = Fetch(fetcher);
  EXPECT_EQ(result.error, nullptr);
  EXPECT_TRUE(result.data.empty());
  EXPECT_EQ(ReadFile(path), body);
  EXPECT_EQ(last_total, 100000);
  EXPECT_EQ(sum, 100000);
  EXPECT_EQ(expected, 100000);
  unlink(path.c_str());
  rmdir(pattern);
}

TEST_F(HTTPFetcherTest, FailedDownloadLeavesNoFile) {
  char pattern[] = "/tmp/lw_fetch_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/out";
  auto fetcher = NewFetcher(server_->BaseURL() + "/nothing");
  fetcher->set_destination_file(path);
  Result result = Fetch(fetcher);
  ASSERT_NE(result.error, nullptr);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  EXPECT_EQ(rmdir(pattern), 0) << "stray part file left behind";
}

TEST_F(HTTPFetcherTest, GzipEncodedResponseIsDecoded) {
  server_->Script("/gz", {{200, Gzip("compressed text"), {{"Content-Encoding", "gzip"}}}});
  Result result = Fetch(NewFetcher(server_->BaseURL() + "/gz"));
  EXPECT_EQ(result.error, nullptr);
  EXPECT_EQ(result.data, "compressed text");
}

TEST_F(HTTPFetcherTest, RetriesOnlyRetryableStatuses) {
  server_->Script("/flaky", {{503, "", {}}, {502, "", {}}, {200, "ok", {}}});
  auto fetcher = NewFetcher(server_->BaseURL() + "/flaky");
  fetcher->set_retry_enabled(true);
  Result result = Fetch(fetcher);
  EXPECT_EQ(result.error, nullptr);
  EXPECT_EQ(result.data, "ok");
  EXPECT_EQ(server_->RequestCount("/flaky"), 3);

  // 404 is not retried; without the switch 503 is not either.
  auto not_found = NewFetcher(server_->BaseURL() + "/gone");
  not_found->set_retry_enabled(true);
  EXPECT_EQ(Fetch(not_found).error->code(), 404);
  EXPECT_EQ(server_->RequestCount("/gone"), 1);
  server_->Script("/busy", {{503, "", {}}});
  Result busy = Fetch(NewFetcher(server_->BaseURL() + "/busy"));
  EXPECT_EQ(busy.error->code(), 503);
  EXPECT_EQ(server_->RequestCount("/busy"), 1);
}

TEST_F(HTTPFetcherTest, RetryDelaysDoubleUpToTheMaximumInterval) {
  server_->Script("/down", {{504, "", {}}});
  auto fetcher = NewFetcher(server_->BaseURL() + "/down");
  fetcher->set_retry_enabled(true);
  fetcher->set_max_retry_interval(absl::Milliseconds(30));
  Result result = Fetch(fetcher);
  EXPECT_EQ(result.error->code(), 504);
  // Delays of 10 and 20 ms fit within 30 ms; 40 ms does not.
  EXPECT_EQ(server_->RequestCount("/down"), 3);
  EXPECT_EQ(fetcher->attempts(), 3);
}

TEST_F(HTTPFetcherTest, RedirectsAreFollowedOnlyToPermittedAddresses) {
  server_->Script("/old", {{302, "", {{"Location", "/new"}}}});
  server_->Script("/new", {{200, "moved", {}}});
  Result moved = Fetch(NewFetcher(server_->BaseURL() + "/old"));
  EXPECT_EQ(moved.error, nullptr);
  EXPECT_EQ(moved.data, "moved");

  server_->Script("/plain", {{301, "", {{"Location", "http://example.invalid/x"}}}});
  Result refused = Fetch(NewFetcher(server_->BaseURL() + "/plain"));
  ASSERT_NE(refused.error, nullptr);
  EXPECT_EQ(refused.error->domain(), kURLTransportErrorDomain);
  EXPECT_EQ(refused.error->code(), kURLErrorUnsupportedURL);

  server_->Script("/loop", {{302, "", {{"Location", "/loop"}}}});
  Result loop = Fetch(NewFetcher(server_->BaseURL() + "/loop"));
  ASSERT_NE(loop.error, nullptr);
  EXPECT_EQ(loop.error->code(), kURLErrorHTTPTooManyRedirects);
  EXPECT_EQ(server_->RequestCount("/loop"), 6);
}

TEST_F(HTTPFetcherTest, TransportFailures) {
  Result plain = Fetch(NewFetcher("http://example.invalid/model.zip"));
  EXPECT_EQ(plain.error->code(), kURLErrorUnsupportedURL);
  Result refused = Fetch(NewFetcher(absl::StrCat("http://127.0.0.1:", testing::RefusingPort())));
  EXPECT_EQ(refused.error->domain(), kURLTransportErrorDomain);
  EXPECT_EQ(refused.error->code(), kURLErrorCannotConnectToHost);
  Result bad = Fetch(NewFetcher("not a url"));
  EXPECT_EQ(bad.error->domain(), kURLTransportErrorDomain);
}

TEST_F(HTTPFetcherTest, SelfSignedCertificateFailsVerification) {
  auto https = LoopbackServer::Start(/*https=*/true);
  https->Script("/a", {{200, "secret", {}}});
  Result result = Fetch(NewFetcher(https->BaseURL() + "/a"));
  ASSERT_NE(result.error, nullptr);
  EXPECT_EQ(result.error->domain(), kURLTransportErrorDomain);
  EXPECT_EQ(result.error->code(), kURLErrorServerCertificateUntrusted);
  EXPECT_TRUE(result.data.empty());
}

TEST_F(HTTPFetcherTest, RequestTimesOut) {
  server_->Hold("/slow");
  auto fetcher = NewFetcher(server_->BaseURL() + "/slow");
  HTTPSessionConfiguration configuration;
  configuration.timeout_interval_for_request = absl::Seconds(1);
  fetcher->set_configuration(configuration);
  Result result = Fetch(fetcher);
  server_->Release("/slow");
  ASSERT_NE(result.error, nullptr);
  EXPECT_EQ(result.error->code(), kURLErrorTimedOut);
}

TEST_F(HTTPFetcherTest, StoppedFetchNeverCompletes) {
  server_->Hold("/held");
  server_->Script("/held", {{200, "late", {}}});
  auto first = NewFetcher(server_->BaseURL() + "/held");
  auto second = NewFetcher(server_->BaseURL() + "/held");
  bool called = false;
  first->BeginFetch([&](std::string, ErrorPtr) { called = true; });
  second->BeginFetch([&](std::string, ErrorPtr) { called = true; });
  ASSERT_TRUE(server_->WaitForRequests("/held", 2));
  EXPECT_TRUE(first->IsFetching());
  first->StopFetching();
  EXPECT_FALSE(first->IsFetching());
  service_->StopAllFetchers();
  EXPECT_FALSE(second->IsFetching());
  server_->Release("/held");
  // A later fetch completes on the same queue after anything the stopped
  // ones could still have queued.
  server_->Script("/after", {{200, "x", {}}});
  EXPECT_EQ(Fetch(NewFetcher(server_->BaseURL() + "/after")).data, "x");
  queue_->Sync([] {});
  EXPECT_FALSE(called);
}

TEST_F(HTTPFetcherTest, StopAndWaitEndsTheTransferAndReleasesTheCompletion) {
  server_->Hold("/held");
  auto fetcher = NewFetcher(server_->BaseURL() + "/held");
  auto owner = std::make_shared<int>(0);
  std::weak_ptr<int> watched = owner;
  fetcher->BeginFetchWithResponse(
      [owner](std::string, std::shared_ptr<const HTTPResponse>, ErrorPtr) { ++*owner; });
  owner.reset();
  ASSERT_TRUE(server_->WaitForRequests("/held", 1));
  fetcher->StopFetchingAndWait();
  EXPECT_TRUE(watched.expired()) << "the completion is released";
  EXPECT_EQ(fetcher.use_count(), 1) << "the transfer thread has let go";
  fetcher->StopFetchingAndWait();  // again: nothing to wait for
  server_->Release("/held");
}

TEST_F(HTTPFetcherTest, ResponseCompletionHandsOverStatusAndHeaderFields) {
  server_->Script("/h", {{207, "partial", {{"Set-Cookie", "NID=abc; Path=/"}}}});
  std::shared_ptr<HTTPFetcher> fetcher = NewFetcher(server_->BaseURL() + "/h");
  fetcher->set_comment("note");
  EXPECT_EQ(fetcher->comment(), "note");
  EXPECT_EQ(fetcher->response(), nullptr);
  absl::Notification done;
  std::shared_ptr<const HTTPResponse> response;
  std::string body;
  fetcher->BeginFetchWithResponse(
      [&](std::string data, std::shared_ptr<const HTTPResponse> received, ErrorPtr error) {
        EXPECT_EQ(error, nullptr);
        body = std::move(data);
        response = std::move(received);
        done.Notify();
      });
  ASSERT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(20)));
  EXPECT_EQ(body, "partial");
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->status_code, 207);
  std::vector<HTTPCookie> cookies = CookiesFromHeaderFields(response->header_fields);
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].value, "abc");
}

TEST_F(HTTPFetcherTest, ResponseCompletionOfAFailedConnectionHasNoResponse) {
  std::shared_ptr<HTTPFetcher> fetcher =
      NewFetcher(absl::StrCat("http://127.0.0.1:", testing::RefusingPort(), "/x"));
  absl::Notification done;
  bool had_response = true;
  ErrorPtr failure;
  fetcher->BeginFetchWithResponse(
      [&](std::string, std::shared_ptr<const HTTPResponse> received, ErrorPtr error) {
        had_response = received != nullptr;
        failure = std::move(error);
        done.Notify();
      });
  ASSERT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(20)));
  EXPECT_FALSE(had_response);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->domain(), kURLTransportErrorDomain);
}

TEST(RedactedURLTest, DropsQueryFragmentAndCredentials) {
  EXPECT_EQ(RedactedURL("https://user:pw@host.example/p/a.zip?k=v#f"),
            "https://host.example/p/a.zip");
  EXPECT_EQ(RedactedURL("::bad?x"), "::bad");
  EXPECT_TRUE(IsPermittedFetchURL("https://host.example/a"));
  EXPECT_TRUE(IsPermittedFetchURL("http://127.0.0.1:80/a"));
  EXPECT_TRUE(IsPermittedFetchURL("http://localhost/a"));
  EXPECT_FALSE(IsPermittedFetchURL("http://host.example/a"));
  EXPECT_FALSE(IsPermittedFetchURL("ftp://127.0.0.1/a"));
  EXPECT_FALSE(IsPermittedFetchURL("file:///etc/passwd"));
}

}  // namespace
}  // namespace platform
