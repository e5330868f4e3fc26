#include "i18n/input/engine/hmm/internal/storage/bloom_filter_blacklist.h"

#include <utility>

#include "absl/status/status.h"
#include "absl/strings/str_format.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"
#include "util/hash/fingerprint2011.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kBloomFilterBlacklistRegistration =
    RegisterDataModel<BloomFilterBlacklist>("BloomFilterBlacklist",
                                            {"PostprocesseTable"}, __FILE__);

constexpr uint64_t kBlacklistAlignment = 8;

bool FilterContains(const std::unique_ptr<ExistenceFilter>& filter,
                    uint64_t fingerprint) {
  return filter != nullptr && filter->Exists(fingerprint);
}

}  // namespace

BloomFilterBlacklist::BloomFilterBlacklist() = default;
BloomFilterBlacklist::~BloomFilterBlacklist() = default;

absl::StatusOr<size_t> BloomFilterBlacklist::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  const char* const base = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint64_t position = 0;
  uint32_t magic = 0;
  if (!buffer_utils::ReadFromPtrAligned(
          base, size, sizeof(magic), kBlacklistAlignment, &position, &magic) ||
      magic != kMagicNumber) {
    return absl::InvalidArgumentError(
        "Failed to read and verify magic number from given memory chunk.");
  }
  int32_t version = -1;
  if (!buffer_utils::ReadFromPtrAligned(base, size, sizeof(version),
                                        kBlacklistAlignment, &position,
                                        &version) ||
      version != static_cast<int32_t>(kVersion)) {
    return absl::InvalidArgumentError(
        absl::StrFormat("Unsupported file version: %d.", version));
  }
  std::unique_ptr<ExistenceFilter> loaded[kNumFilters];
  for (std::unique_ptr<ExistenceFilter>& filter : loaded) {
    filter.reset(new ExistenceFilter);
    if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
            chunk, kBlacklistAlignment, &position, filter.get()) == 0) {
      return absl::InvalidArgumentError("Failed to load bloom filter.");
    }
  }
  for (int i = 0; i < kNumFilters; ++i) filters_[i] = std::move(loaded[i]);
  return position;
}

void BloomFilterBlacklist::InitializeWithFilters(
    std::unique_ptr<ExistenceFilter> a, std::unique_ptr<ExistenceFilter> b,
    std::unique_ptr<ExistenceFilter> c, std::unique_ptr<ExistenceFilter> d) {
  filters_[0] = std::move(a);
  filters_[1] = std::move(b);
  filters_[2] = std::move(c);
  filters_[3] = std::move(d);
}

bool BloomFilterBlacklist::Persist(StoragePersisterInterface* persister) const {
  for (const std::unique_ptr<ExistenceFilter>& filter : filters_) {
    if (filter == nullptr) return false;
  }
  const uint32_t magic = kMagicNumber;
  const uint32_t version = kVersion;
  if (!buffer_utils::PersistAligned(&magic, sizeof(magic), kBlacklistAlignment,
                                    persister) ||
      !buffer_utils::PersistAligned(&version, sizeof(version),
                                    kBlacklistAlignment, persister)) {
    return false;
  }
  for (const std::unique_ptr<ExistenceFilter>& filter : filters_) {
    if (!engine::storage_utils::PersistModelAligned(
            *filter, kBlacklistAlignment, persister)) {
      return false;
    }
  }
  return true;
}

size_t BloomFilterBlacklist::GetSerializedSizeInBytes() const {
  size_t size = 16;
  for (const std::unique_ptr<ExistenceFilter>& filter : filters_) {
    if (filter != nullptr) {
      size += buffer_utils::PaddedSize(filter->GetSerializedSizeInBytes(),
                                       kBlacklistAlignment);
    }
  }
  return size;
}

int BloomFilterBlacklist::GetSensitiveFlag(absl::string_view word) const {
  const uint64_t fingerprint = Fingerprint2011(word.data(), word.size());
  if (!FilterContains(filters_[0], fingerprint)) return 0;
  int flags = 0;
  if (FilterContains(filters_[2], fingerprint)) {
    flags = 2;
  } else if (FilterContains(filters_[1], fingerprint)) {
    flags = 1;
  }
  if (FilterContains(filters_[3], fingerprint)) flags |= 4;
  return flags;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
