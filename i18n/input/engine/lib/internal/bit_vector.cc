#include "i18n/input/engine/lib/internal/bit_vector.h"

#include <cstring>
#include <sstream>
#include <string>

#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "louds_trie/base.h"
#include "louds_trie/io/mapper.h"
#include "louds_trie/io/writer.h"

namespace i18n_input {
namespace engine {

BitVector::BitVector() : usable_(false), loaded_(false) {}

BitVector::~BitVector() = default;

uint64_t BitVector::Load(const MemoryChunk& chunk) {
  uint64_t position = 0;
  MemoryChunk image;
  if (!buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
          chunk, 8, &position, &image) ||
      image.GetSize() == 0) {
    return 0;
  }
  // The library reads 64-bit units in place: an image at an address that
  // is not 8-aligned is read from a private copy instead.
  const char* bytes = image.GetConstBasePointer();
  if (reinterpret_cast<uintptr_t>(bytes) % 8 != 0) bytes = image.GetBasePointer();
  if (bytes == nullptr) return 0;
  marisa_quillon::grimoire::vector::BitVector<64> bits;
  try {
    marisa_quillon::grimoire::io::Mapper mapper;
    mapper.open(bytes, image.GetSize());
    bits.map(mapper);
  } catch (const marisa_quillon::Exception&) {
    return 0;
  }
  // The length announced is the image's, not more.
  if (bits.io_size() != image.GetSize()) return 0;
  bits_.swap(bits);
  image_ = image;
  usable_ = true;
  loaded_ = true;
  return position;
}

bool BitVector::Persist(StoragePersisterInterface* persister) const {
  if (persister == nullptr || !usable_) return false;
  const MemoryChunk& image = Image();
  return image.GetSize() != 0 &&
         buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
             image, 8, persister);
}

uint64_t BitVector::GetSerializedSizeInBytes() const {
  if (!usable_) return 0;
  return 8 + buffer_utils::PaddedSize(Image().GetSize(), 8);
}

void BitVector::WriteToMemoryChunk(MemoryChunk* chunk) const {
  if (chunk == nullptr) return;
  std::ostringstream stream;
  try {
    marisa_quillon::grimoire::io::Writer writer;
    writer.open(stream);
    bits_.write(writer);
  } catch (const marisa_quillon::Exception&) {
    chunk->Free();
    return;
  }
  const std::string bytes = stream.str();
  if (!chunk->Resize(bytes.size())) {
    chunk->Free();
    return;
  }
  char* out = chunk->GetBasePointer();
  if (out == nullptr) {
    chunk->Free();
    return;
  }
  std::memcpy(out, bytes.data(), bytes.size());
}

bool BitVector::push_back(bool bit) {
  if (loaded_) return false;
  try {
    bits_.push_back(bit);
  } catch (const marisa_quillon::Exception&) {
    return false;
  }
  return true;
}

bool BitVector::build(bool enables_select0, bool enables_select1) {
  if (loaded_) return false;
  try {
    bits_.build(enables_select0, enables_select1);
  } catch (const marisa_quillon::Exception&) {
    return false;
  }
  usable_ = true;
  return true;
}

bool BitVector::operator[](uint64_t i) const {
  if (!usable_ || i >= bits_.size()) return false;
  return bits_[i];
}

uint64_t BitVector::rank1(uint64_t i) const {
  if (!usable_ || i > bits_.size()) return 0;
  try {
    return bits_.rank1(i);
  } catch (const marisa_quillon::Exception&) {
    return 0;
  }
}

uint64_t BitVector::select0(uint64_t i) const {
  if (!usable_ || i >= bits_.num_0s()) return bits_.size();
  try {
    return bits_.select0(i);
  } catch (const marisa_quillon::Exception&) {
    return bits_.size();
  }
}

uint64_t BitVector::select1(uint64_t i) const {
  if (!usable_ || i >= bits_.num_1s()) return bits_.size();
  try {
    return bits_.select1(i);
  } catch (const marisa_quillon::Exception&) {
    return bits_.size();
  }
}

const MemoryChunk& BitVector::Image() const {
  if (image_.GetSize() == 0) WriteToMemoryChunk(&image_);
  return image_;
}

}  // namespace engine
}  // namespace i18n_input
