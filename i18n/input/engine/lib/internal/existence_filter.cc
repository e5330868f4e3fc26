#include "i18n/input/engine/lib/internal/existence_filter.h"

#include <algorithm>
#include <cmath>

#include "absl/log/log.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"

namespace i18n_input {
namespace engine {
namespace {

constexpr uint64_t kExistenceFilterAlignment = 8;
// Larger filters than this are no data a device holds; refusing them keeps
// the size arithmetic exact.
constexpr double kMaxOptimalFilterBytes = 4294967296.0;

bool IsPowerOfTwo(uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

bool DivisibleBy3Or5Or17(uint64_t n) {
  return n % 3 == 0 || n % 5 == 0 || n % 17 == 0;
}

}  // namespace

ExistenceFilter::ExistenceFilter(const ExistenceFilter& other)
    : initialized_(other.initialized_),
      num_hashes_(other.num_hashes_),
      bit_length_(other.bit_length_),
      bits_chunk_(other.bits_chunk_) {
  if (initialized_ && other.bits_ != nullptr) {
    // The first write access of a shared chunk makes the copy's own bytes.
    bits_ = reinterpret_cast<uint8_t*>(bits_chunk_.GetBasePointer());
    if (bits_ == nullptr) bit_length_ = 0;
  }
}

void ExistenceFilter::Initialize(int num_hashes, size_t bytes) {
  initialized_ = true;
  num_hashes_ = num_hashes;
  bits_chunk_.Free();
  bits_ = nullptr;
  bit_length_ = 0;
  if (bytes == 0 || bytes > UINT64_MAX / 8 || !bits_chunk_.Resize(bytes)) {
    return;
  }
  bits_chunk_.SetZeroMemory();
  bits_ = reinterpret_cast<uint8_t*>(bits_chunk_.GetBasePointer());
  if (bits_ != nullptr) bit_length_ = uint64_t{bytes} * 8;
}

bool ExistenceFilter::InitializeWithOptimalParameters(
    int expected_entries, double false_positive_rate) {
  if (expected_entries < 0 ||
      !(false_positive_rate > 0 && false_positive_rate < 1)) {
    return false;
  }
  int num_hashes = 1;
  uint64_t bytes = 1;
  if (expected_entries > 0) {
    double best_bits = 0;
    bool found = false;
    for (int k = 1; k <= 7; ++k) {
      const double bits = expected_entries * static_cast<double>(-k) /
                          std::log(1 - std::pow(false_positive_rate, 1.0 / k));
      // A rate so small that 1 - p^(1/k) rounds to 1 gives no finite size.
      if (!std::isfinite(bits) || bits <= 0) continue;
      if (!found || bits < best_bits) {
        best_bits = bits;
        num_hashes = k;
        found = true;
      }
    }
    const double whole_bytes = std::ceil(best_bits / 8);
    if (!found || whole_bytes > kMaxOptimalFilterBytes) return false;
    bytes = static_cast<uint64_t>(whole_bytes);
    // Byte counts sharing no factor with 255 and no power of two spread the
    // probes of rotated keys over the whole vector.
    if (DivisibleBy3Or5Or17(bytes)) bytes = (bytes + 254) / 255 * 255 + 1;
    if (IsPowerOfTwo(bytes)) {
      bytes += 4;
      while (IsPowerOfTwo(bytes) || DivisibleBy3Or5Or17(bytes)) bytes += 4;
    }
  }
  MemoryChunk bits;
  if (!bits.Resize(bytes)) return false;
  bits.SetZeroMemory();
  uint8_t* const base = reinterpret_cast<uint8_t*>(bits.GetBasePointer());
  if (base == nullptr) return false;
  initialized_ = true;
  num_hashes_ = num_hashes;
  bit_length_ = bytes * 8;
  bits_chunk_ = bits;
  bits_ = base;
  return true;
}

size_t ExistenceFilter::Load(const MemoryChunk& chunk) {
  const char* const base = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint64_t position = 0;
  uint64_t stored_num_hashes = 0;
  if (!buffer_utils::ReadFromPtrAligned(base, size, sizeof(stored_num_hashes),
                                        kExistenceFilterAlignment, &position,
                                        &stored_num_hashes)) {
    LOG(ERROR) << "Failed to read num_hashes";
    return 0;
  }
  uint64_t bit_length = 0;
  if (!buffer_utils::ReadFromPtrAligned(base, size, sizeof(bit_length),
                                        kExistenceFilterAlignment, &position,
                                        &bit_length)) {
    LOG(ERROR) << "Failed to read bit vector length";
    return 0;
  }
  MemoryChunk bits_chunk;
  if (!buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
          chunk, kExistenceFilterAlignment, &position, &bits_chunk)) {
    LOG(ERROR) << "Failed to load bit vector chunk";
    return 0;
  }
  // The count is the low half of its 8 bytes.
  const int32_t num_hashes = static_cast<int32_t>(
      static_cast<uint32_t>(stored_num_hashes & 0xFFFFFFFF));
  // Probes would divide by a bit length of 0 or read past the bits.
  if (num_hashes > 0 &&
      (bit_length == 0 || (bit_length - 1) / 8 >= bits_chunk.GetSize())) {
    LOG(ERROR) << "Bit vector length " << bit_length
               << " does not fit the bit vector chunk of "
               << bits_chunk.GetSize() << " bytes";
    return 0;
  }
  uint8_t* bits = nullptr;
  if (bits_chunk.GetSize() > 0) {
    bits = reinterpret_cast<uint8_t*>(bits_chunk.GetBasePointer());
    if (bits == nullptr) {
      LOG(ERROR) << "Failed to load bit vector chunk";
      return 0;
    }
  }
  initialized_ = true;
  num_hashes_ = num_hashes;
  bit_length_ = bit_length;
  bits_chunk_ = bits_chunk;
  bits_ = bits;
  return position;
}

bool ExistenceFilter::Persist(StoragePersisterInterface* persister) const {
  const uint32_t num_hashes = static_cast<uint32_t>(num_hashes_);
  return buffer_utils::PersistAligned(&num_hashes, sizeof(num_hashes),
                                      kExistenceFilterAlignment, persister) &&
         buffer_utils::PersistAligned(&bit_length_, sizeof(bit_length_),
                                      kExistenceFilterAlignment, persister) &&
         buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
             bits_chunk_, kExistenceFilterAlignment, persister);
}

size_t ExistenceFilter::GetSerializedSizeInBytes() const {
  return 24 + buffer_utils::PaddedSize(bits_chunk_.GetSize(),
                                       kExistenceFilterAlignment);
}

int ExistenceFilter::ProbeCount() const {
  return num_hashes_ < 1 ? 0 : std::min<int>(num_hashes_, 8);
}

bool ExistenceFilter::Exists(uint64_t key) const {
  const int probes = ProbeCount();
  if (probes == 0) return true;
  if (bit_length_ == 0 || bits_ == nullptr) return false;
  for (int i = 0; i < probes; ++i) {
    const uint64_t bit = key % bit_length_;
    if (((bits_[bit / 8] >> (bit % 8)) & 1) == 0) return false;
    key = key << 56 | key >> 8;
  }
  return true;
}

void ExistenceFilter::Insert(uint64_t key) {
  const int probes = ProbeCount();
  if (bit_length_ == 0 || bits_ == nullptr) return;
  for (int i = 0; i < probes; ++i) {
    const uint64_t bit = key % bit_length_;
    bits_[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
    key = key << 56 | key >> 8;
  }
}

}  // namespace engine
}  // namespace i18n_input
