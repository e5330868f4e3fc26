// The flat-file flag store's files are outside data (other processes of
// the app group write them): the input becomes the log-source mapping, a
// cross-token file, a committed snapshot and a registration record, and the
// store then answers experiment tokens, registers, sets external ids and
// runtime properties and commits over them. Every callback must come
// exactly once, and a registration that succeeds leaves a mapping that
// parses and lists the package.
//
// Input: three sections of a 2-byte big-endian length and that many bytes
// (mapping, cross tokens, committed snapshot), then the registration record.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/Private/fqw_flagwell_logger.h"
#include "Shared/Metrics/Flagwell/Classes/Private/fqw_internal_flagwell_flags.h"
#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/notification.h"
#include "fuzz/scratch_dir.h"
#include "platform/dispatch/dispatch.h"
#include "platform/file_manager/file_manager.h"
#include "platform/http_fetcher/http_fetcher.h"

ABSL_DECLARE_FLAG(std::string, data_root);

namespace {

struct Fixture {
  std::string shared;
  std::string local;
  VANTRx_FQWFlatFileFlagwell::Ptr store;
};

const Fixture& TheFixture() {
  static const Fixture* const fixture = [] {
    const std::string root = lw_fuzz::ScratchDir("flat_file_store_fuzzer").string();
    absl::SetFlag(&FLAGS_data_root, root);
    const std::string caches = platform::FileManager::CachesDirectory();
    VANTRx_FQWFlagwellUtil::fqw_setDefaultDirectory(caches);
    auto* made = new Fixture();
    made->shared = caches + "/FQWFlagwell/flat_file";
    made->local = caches + "/FQWFlagwell/flat_file_local";
    std::shared_ptr<TQHClockProtocol> clock = VANTRx_TQHSystemClock::systemClock();
    auto flags = VANTRx_FQWInternalFlagwellFlags::initWithEmptySnapshot();
    made->store = VANTRx_FQWFlatFileFlagwell::initWithClock(
        clock, nullptr, VANTRx_FQWFlagwellLogger::initWithClock(clock, root, nullptr, flags),
        flags, platform::HTTPFetcherService::Create(),
        platform::dispatch::CreateSerialQueue("FQWFlatFileFlagwell"));
    return made;
  }();
  return *fixture;
}

absl::string_view Section(absl::string_view* input) {
  if (input->size() < 2) {
    absl::string_view rest = *input;
    *input = absl::string_view();
    return rest;
  }
  const size_t length = (static_cast<uint8_t>((*input)[0]) << 8) | static_cast<uint8_t>((*input)[1]);
  input->remove_prefix(2);
  absl::string_view section = input->substr(0, length);
  input->remove_prefix(section.size());
  return section;
}

void Put(const std::string& path, absl::string_view bytes) {
  CHECK(platform::FileManager::CreateDirectory(path.substr(0, path.rfind('/')), true, nullptr));
  CHECK(platform::FileManager::WriteFileAtomically(path, bytes, nullptr));
}

// Starts one operation and waits for its one callback.
void Once(const std::function<void(std::function<void()>)>& start) {
  auto calls = std::make_shared<std::atomic<int>>(0);
  auto done = std::make_shared<absl::Notification>();
  start([calls, done] {
    CHECK_EQ(calls->fetch_add(1), 0) << "callback called twice";
    done->Notify();
  });
  CHECK(done->WaitForNotificationWithTimeout(absl::Seconds(20))) << "callback never called";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Fixture& fixture = TheFixture();
  const VANTRx_FQWFlatFileFlagwell::Ptr& store = fixture.store;
  absl::string_view input(reinterpret_cast<const char*>(data), size);
  platform::FileManager::RemoveItem(fixture.shared, nullptr);
  platform::FileManager::RemoveItem(fixture.local, nullptr);
  Put(fixture.local + "/log_sources/all.pb", Section(&input));
  Put(fixture.shared + "/cross/p1-sender.pb", Section(&input));
  Put(fixture.shared + "/committed/p1.pb", Section(&input));
  Put(fixture.shared + "/registration/p1.pb", input);
  store->invalidateTokenCache();

  Once([&](std::function<void()> done) {
    store->experimentTokens(5, "", [done](VANTRx_FQWFlagwell::TokensPtr, platform::ErrorPtr) { done(); });
  });
  Once([&](std::function<void()> done) {
    store->experimentTokensForCurrentBundleWithCallback(
        [done](VANTRx_FQWFlagwell::TokensPtr, platform::ErrorPtr) { done(); });
  });
  Once([&](std::function<void()> done) {
    store->setRuntimeASPForPackage("p1", std::string("asp"), [done](platform::ErrorPtr) { done(); });
  });
  Once([&](std::function<void()> done) {
    store->setExternalExperimentIDs({1, 2}, "ns", 5, [done](platform::ErrorPtr) { done(); });
  });
  Once([&](std::function<void()> done) {
    store->commitConfiguration("p1", "", [done](VANTRx_FQWFlagwell::ConfigurationPtr,
                                                platform::ErrorPtr) { done(); });
  });
  platform::ErrorPtr registration_error;
  Once([&](std::function<void()> done) {
    store->registerPackage("p2", 1, {5}, absl::nullopt, [&registration_error, done](platform::ErrorPtr error) {
      registration_error = error;
      done();
    });
  });
  if (registration_error == nullptr) {
    std::string bytes;
    CHECK(platform::FileManager::ReadFile(fixture.local + "/log_sources/all.pb", &bytes, nullptr));
    experiments::flagwell::ios::LogSourceMapping mapping;
    CHECK(mapping.ParseFromString(bytes));
    const auto& packages = mapping.entry().at(5).config_package();
    CHECK(std::find(packages.begin(), packages.end(), "p2") != packages.end());
  }
  return 0;
}
