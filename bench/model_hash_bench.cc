// SHA-256 of a 64 MiB model file through the model hasher (1 MiB reads),
// beside OpenSSL's one-shot SHA-256 of the same bytes in memory.
#include <openssl/sha.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "absl/synchronization/notification.h"
#include "benchmark/benchmark.h"
#include "platform/dispatch/dispatch.h"
#include "sdk_common/vnr_model_hasher.h"

namespace {

constexpr size_t kSize = size_t{64} << 20;

const std::string& Bytes() {
  static const std::string* bytes = [] {
    auto* made = new std::string(kSize, '\0');
    uint32_t state = 12345;
    for (char& c : *made) {
      state = state * 1103515245 + 12345;
      c = static_cast<char>(state >> 24);
    }
    return made;
  }();
  return *bytes;
}

const std::string& FilePath() {
  static const std::string* path = [] {
    char pattern[] = "/tmp/lw_hash_bench_XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) abort();
    close(fd);
    std::ofstream(pattern, std::ios::binary) << Bytes();
    auto* made = new std::string(pattern);
    atexit([] { unlink(FilePath().c_str()); });
    return made;
  }();
  return *path;
}

void BM_ModelHasherFile(benchmark::State& state) {
  const std::string& path = FilePath();
  auto queue = platform::dispatch::CreateSerialQueue("hash-bench");
  VNRModelHasher hasher;
  for (auto _ : state) {
    absl::Notification done;
    std::string digest;
    hasher.runWithFilePath(path, queue,
                           [&](absl::optional<std::string> hash, platform::ErrorPtr) {
                             digest = hash.value_or("");
                             done.Notify();
                           });
    done.WaitForNotification();
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_ModelHasherFile)->Unit(benchmark::kMillisecond);

void BM_OpenSSLOneShotInMemory(benchmark::State& state) {
  const std::string& bytes = Bytes();
  unsigned char digest[SHA256_DIGEST_LENGTH];
  for (auto _ : state) {
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_OpenSSLOneShotInMemory)->Unit(benchmark::kMillisecond);

}  // namespace
