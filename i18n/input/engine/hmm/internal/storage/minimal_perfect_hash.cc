#include "i18n/input/engine/hmm/internal/storage/minimal_perfect_hash.h"

#include <algorithm>

#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"
#include "util/hash/murmur.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

constexpr uint64_t kHashHeadSize = 16;

}  // namespace

MinimalPerfectHash::MinimalPerfectHash()
    : loaded_(false),
      seed_(0),
      n_(0),
      g_(new BitVector),
      used_(new BitVector) {}

MinimalPerfectHash::MinimalPerfectHash(uint64_t seed, uint32_t n,
                                       BitVector* g, BitVector* used)
    : loaded_(true), seed_(seed), n_(n), g_(g), used_(used) {}

MinimalPerfectHash::~MinimalPerfectHash() = default;

size_t MinimalPerfectHash::Load(const MemoryChunk& chunk) {
  loaded_ = false;
  const char* bytes = chunk.GetConstBasePointer();
  uint64_t position = 0;
  uint64_t seed = 0;
  uint32_t n = 0;
  if (bytes == nullptr || chunk.GetSize() < kHashHeadSize ||
      !buffer_utils::ReadFromPtr(bytes, chunk.GetSize(), sizeof(seed),
                                 &position, &seed) ||
      !buffer_utils::ReadFromPtrAligned(bytes, chunk.GetSize(), sizeof(n), 8,
                                        &position, &n)) {
    return 0;
  }
  std::unique_ptr<BitVector> g(new BitVector);
  std::unique_ptr<BitVector> used(new BitVector);
  if (storage_utils::LoadModelFromMemoryChunkAligned(chunk, 8, &position,
                                                     g.get()) == 0 ||
      storage_utils::LoadModelFromMemoryChunkAligned(chunk, 8, &position,
                                                     used.get()) == 0) {
    return 0;
  }
  // Both vectors are indexed by every vertex.
  const uint64_t vertices = uint64_t{2} * n;
  if (g->size() < vertices || used->size() < vertices) return 0;
  seed_ = seed;
  n_ = n;
  g_ = std::move(g);
  used_ = std::move(used);
  loaded_ = true;
  return position;
}

bool MinimalPerfectHash::Persist(StoragePersisterInterface* persister) const {
  if (!loaded_ || persister == nullptr) return false;
  const uint32_t n_and_padding[2] = {n_, 0};
  return persister->Append(&seed_, sizeof(seed_)) &&
         persister->Append(n_and_padding, sizeof(n_and_padding)) &&
         storage_utils::PersistModelAligned(*g_, 8, persister) &&
         storage_utils::PersistModelAligned(*used_, 8, persister);
}

size_t MinimalPerfectHash::GetSerializedSizeInBytes() const {
  if (!loaded_) return 0;
  return kHashHeadSize +
         buffer_utils::PaddedSize(g_->GetSerializedSizeInBytes(), 8) +
         buffer_utils::PaddedSize(used_->GetSerializedSizeInBytes(), 8);
}

size_t MinimalPerfectHash::Size() const {
  return loaded_ ? used_->num_1s() : 0;
}

uint32_t MinimalPerfectHash::GetMinimalPerfectHash(const char* key,
                                                   size_t length) const {
  // With no vertices there is nothing to number.
  if (!loaded_ || n_ == 0) return 0;
  const uint64_t hash =
      VANTRx_util_hash::MurmurHash64WithSeed(key, length, seed_);
  const uint32_t p = static_cast<uint32_t>(hash) % n_;
  const uint32_t q = n_ + static_cast<uint32_t>(hash >> 32) % n_;
  const uint32_t vertex = ((*g_)[p] != (*g_)[q]) ? q : p;
  // A stored rank index is trusted no further than N.
  return static_cast<uint32_t>(std::min(used_->rank1(vertex), used_->num_1s()));
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
