// Usage-log server answers: random response bytes, HTTP statuses and fetch
// errors through the uploader's response processing, over the three files
// of one request. Properties: no crash, and only files of the request are
// ever deleted.
//
// Input: byte 0 picks the status, byte 1 the fetch error; the rest is the
// response body.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/flagwell.h"
#include "Shared/Metrics/Tallyhub/Classes/log_context.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_file.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_file_utility.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_flags.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_uploader.h"
#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "fuzz/scratch_dir.h"
#include "platform/file_manager/file_manager.h"
#include "platform/http_fetcher/http_fetcher.h"

namespace {

constexpr int64_t kStatuses[] = {200, 207, 400, 401, 404, 500, 503, 507, 0, 204, 302, 599};

struct Fixture {
  std::string root;
  std::shared_ptr<TQHTallyhubFileUploader> uploader;
  std::shared_ptr<const tallyhub::ios::LogContext> context;
  std::vector<std::string> requestFiles;
  std::string bystander;  // a file of another context, never in the request
};

Fixture& TheFixture() {
  static Fixture* fixture = [] {
    auto* made = new Fixture;
    made->root = lw_fuzz::ScratchDir("usage_log_response_fuzzer").string();
    platform::FileManager::RemoveItem(made->root, nullptr);
    auto context = std::make_shared<tallyhub::ios::LogContext>();
    context->set_log_source(static_cast<tallyhub::logsource::LogSource>(715));
    made->context = context;
    const std::string directory = made->root + "/0/715-app-a";
    const std::string other = made->root + "/0/716-app-b";
    CHECK(platform::FileManager::CreateDirectory(directory, true, nullptr));
    CHECK(platform::FileManager::CreateDirectory(other, true, nullptr));
    for (int i = 0; i < 3; ++i) made->requestFiles.push_back(absl::StrCat(directory, "/f", i));
    made->bystander = other + "/other";
    made->uploader = TQHTallyhubFileUploader::initWithAuthorizer(
        nullptr, {}, made->root, "https://127.0.0.1:9/log", "https://127.0.0.1:9/log/batch",
        nullptr, nullptr, VANTRx_TQHSystemClock::systemClock(),
        std::make_shared<VANTRx_TQHNoOpLockProvider>(),
        VANTRx_TQHTallyhubFlags::initWithFlagwellFlags(nullptr),
        VANTRx_FQWFlagwell::sharedInstance(), nullptr);
    CHECK(made->uploader != nullptr);
    return made;
  }();
  return *fixture;
}

platform::ErrorPtr FetchError(uint8_t selector, int64_t status) {
  switch (selector % 4) {
    case 0:
      return nullptr;
    case 1:
      return platform::Error::Make(platform::kHTTPStatusErrorDomain, status, {});
    case 2:
      return platform::Error::Make(platform::kURLTransportErrorDomain,
                                   platform::kURLErrorNotConnectedToInternet, {});
    default:
      return platform::Error::Make(platform::kURLTransportErrorDomain,
                                   platform::kURLErrorDataNotAllowed, {});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Fixture& fixture = TheFixture();
  const int64_t status = kStatuses[data[0] % (sizeof(kStatuses) / sizeof(kStatuses[0]))];
  platform::ErrorPtr error = FetchError(data[1], status);
  const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);

  TQHTallyhubFileUploader::LogFiles files;
  for (const std::string& path : fixture.requestFiles) {
    CHECK(platform::FileManager::WriteFileAtomically(path, "events", nullptr));
    files.push_back(VANTRx_TQHLogFile::initWithContext(fixture.context, path));
    CHECK(files.back() != nullptr);
  }
  CHECK(platform::FileManager::WriteFileAtomically(fixture.bystander, "events", nullptr));
  fixture.uploader->processResponseWithStatus(body, fixture.context, files, 1700000000000,
                                              data[1] & 4, error, status);
  CHECK(platform::FileManager::FileExists(fixture.bystander))
      << "a file outside the request was deleted";
  return 0;
}
