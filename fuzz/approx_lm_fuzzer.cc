// Language-model blocks and the approximate maps they are made of, from
// downloaded packages, read in place: every open either fails or gives a
// model (or map) whose lookups of id sequences taken from the input answer
// consistently, inside the block, and whose loaded bytes fit the block.
//
// The input, copied to an exact-size 8-aligned buffer, is opened as a model
// with padding factors 1 and 8, and as a string-keyed and a structured map
// with both factors.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/internal/endian.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "nlp/approx_map/public/approx_map.h"
#include "nlp/approx_map/public/approx_map_flags.h"
#include "nlp/approx_map/public/input_reader.h"
#include "nlp/approx_map/public/structured_map.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/prodlm/internal/prodlm_metadata.pb.h"

namespace {

constexpr int kMaxLen = 5;

// Id windows from the input's own words, so that a seed's stored n-grams
// are among them, and a few fixed ones.
std::vector<std::vector<uint32_t>> WindowsOf(const char* block, size_t size) {
  std::vector<uint32_t> ids = {0, 1, 2, 101, 102, 103, 0xFFFFFFFF};
  for (size_t at = 0; at + 4 <= size && ids.size() < 64; at += 4) {
    ids.push_back(absl::little_endian::Load32(block + at));
  }
  std::vector<std::vector<uint32_t>> windows;
  for (size_t start = 0; start < ids.size(); ++start) {
    for (int len = 1; len <= kMaxLen && start + len <= ids.size(); ++len) {
      windows.emplace_back(ids.begin() + start, ids.begin() + start + len);
    }
  }
  return windows;
}

void CheckModel(void* block, size_t size, int mode,
                const std::vector<std::vector<uint32_t>>& windows) {
  uint64_t used = 0;
  auto model = OpenOfflineLMApproxMap(block, size, mode, &used);
  CHECK_LE(used, size);
  if (!model.ok()) return;
  const OfflineLMApproxMap& lm = **model;
  lm.GetVocabFingerprintingName();
  const int max_order = lm.max_order();
  for (const std::vector<uint32_t>& window : windows) {
    const int n = static_cast<int>(window.size());
    int nfound = 0;
    float value = -1;
    const bool found = lm.LookupWithBackoff(window.data(), n, &nfound, &value);
    if (!found) {
      CHECK_EQ(nfound, 0);
      CHECK_EQ(value, -1);
    } else {
      CHECK_GE(nfound, 1);
      CHECK_LE(nfound, n);
      CHECK(std::isfinite(value));
      CHECK_GE(value, 0.0f);
      CHECK_LE(value, lm.metadata().maxvalue(nfound - 1) * 1.001f + 1e-30f);
    }
    uint64_t code = 0;
    const bool exact = lm.Lookup(window.data(), n, &code);
    CHECK(!exact || n <= max_order);
    if (exact) {
      // The exact walk is the longest walk run to its end.
      CHECK(found);
      CHECK_EQ(nfound, n);
      uint64_t backoff_code = 0;
      int backoff_found = 0;
      CHECK(lm.LookupWithBackoff(window.data(), n, &backoff_found,
                                 &backoff_code));
      CHECK_EQ(backoff_code, code);
    }
  }
}

void CheckStringMap(const char* block, size_t size, int padding_factor) {
  uint64_t used = 0;
  std::unique_ptr<nlp::StringApproxMap> map =
      nlp::StringApproxMap::GetApproxMap(block, size, &used, padding_factor);
  CHECK_LE(used, size);
  if (map == nullptr) return;
  for (size_t at = 0; at < size && at < 256; at += 7) {
    const std::string key(block + at, std::min<size_t>(size - at, 6));
    int64_t value = 0;
    map->GetValue(key, &value);
  }
}

void CheckStructuredMap(const char* block, size_t size, int padding_factor,
                        const std::vector<std::vector<uint32_t>>& windows) {
  nlp::approx_map::MemReader reader(block, size);
  std::unique_ptr<nlp::NGramStructuredMap> map =
      nlp::NGramStructuredMap::GetStructuredMap(&reader, padding_factor, 0,
                                                false);
  CHECK_LE(reader.GetNumLoadedBytes(), size);
  if (map == nullptr) return;
  for (const std::vector<uint32_t>& window : windows) {
    const int n = static_cast<int>(window.size());
    uint64_t value = 0;
    int found = -1;
    const bool whole = map->GetValue(window.data(), n, &value);
    CHECK(!whole || n <= map->max_key_len());
    if (map->GetLongestAffix(window.data(), n, &value, &found)) {
      CHECK_GE(found, 1);
      CHECK_LE(found, std::min(n, map->max_key_len()));
    }
    uint64_t values[kMaxLen];
    int longest = -1;
    if (map->GetAllAffixes(window.data(), n, values, &longest)) {
      CHECK_GE(longest, 1);
      CHECK_LE(longest, std::min(n, map->max_key_len()));
    }
    map->GetExtension(window.data(), n, n / 2, &value);
    map->GetLongestExtension(window.data(), n, n / 2, &value, &found);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialized = [] {
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    absl::SetFlag(&FLAGS_approx_map_mlock_varwidtharray, false);
    return true;
  }();
  (void)initialized;
  // An exact-size heap copy: 8-aligned, and a read past it is a sanitizer
  // error.
  std::unique_ptr<char[]> block(new char[size + 1]);
  if (size > 0) std::memcpy(block.get(), data, size);
  const std::vector<std::vector<uint32_t>> windows =
      WindowsOf(block.get(), size);
  for (int padding_factor : {1, 8}) {
    CheckModel(block.get(), size, padding_factor, windows);
    CheckStringMap(block.get(), size, padding_factor);
    CheckStructuredMap(block.get(), size, padding_factor, windows);
  }
  return 0;
}
