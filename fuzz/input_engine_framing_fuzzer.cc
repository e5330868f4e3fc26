// The framing readers of the input engine's stored models, from a position
// the input chooses: varints, length headers, type names, sub-chunks and
// whole models created by their class name. Every read either fails with
// the position (and output) unchanged or consumes exactly what it read,
// inside the chunk; a created model persists back to the bytes it came
// from.
//
// Input: two bytes of starting position (little-endian), then the chunk,
// copied into an exact-size heap chunk so that the address sanitizer sees
// any read past it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/coding_utils.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils_testing.h"

namespace {

namespace engine = ::i18n_input::engine;
namespace buffer_utils = ::i18n_input::engine::buffer_utils;
using engine::MemoryChunk;
using engine::engine_testing::FramingTestModel;
using engine::engine_testing::FramingTestModelFactory;

uint64_t PaddingOf8(uint64_t n) { return (8 - n % 8) % 8; }

std::string BytesOf(const MemoryChunk& chunk) {
  if (chunk.GetSize() == 0) return "";
  return std::string(chunk.GetConstBasePointer(), chunk.GetSize());
}

void CheckVarints(absl::string_view text, uint64_t start) {
  std::vector<uint32_t> values;
  const bool whole = engine::coding_utils::DecodeUint32sFromString(text, &values);
  // Stepping through the text one varint at a time agrees.
  int32_t position = 0;
  size_t decoded = 0;
  uint32_t value = 0;
  while (engine::coding_utils::DecodeUint32FromString(text, &position,
                                                      &value)) {
    CHECK_LE(static_cast<size_t>(position), text.size());
    if (decoded < values.size()) CHECK_EQ(value, values[decoded]);
    ++decoded;
  }
  CHECK_EQ(whole, static_cast<size_t>(position) == text.size());
  if (whole) CHECK_EQ(decoded, values.size());

  // One varint at the chosen position.
  const int32_t from = static_cast<int32_t>(start);
  position = from;
  value = 12345;
  if (engine::coding_utils::DecodeUint32FromString(text, &position, &value)) {
    CHECK_GT(position, from);
    CHECK_LE(position - from, 5);
    CHECK_LE(static_cast<size_t>(position), text.size());
  } else {
    CHECK_EQ(position, from);
    CHECK_EQ(value, 12345u);
  }
}

void CheckStringReaders(const MemoryChunk& chunk, uint64_t start) {
  const char* bytes = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint32_t header = 0;
  if (start <= size && size - start >= 4) std::memcpy(&header, bytes + start, 4);

  uint64_t position = start;
  std::string text = "kept";
  if (buffer_utils::ReadStringFromPtrWithLengthHeader(bytes, size, &position,
                                                      &text)) {
    CHECK_EQ(position, start + 4 + header);
    CHECK_LE(position, size);
    CHECK_EQ(text.substr(4), absl::string_view(bytes + start + 4, header));
  } else {
    CHECK_EQ(position, start);
    CHECK_EQ(text, "kept");
  }

  position = start;
  text = "kept";
  if (buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
          bytes, size, 8, &position, &text)) {
    CHECK_LE(start + 4 + header, size);
    CHECK_EQ(position, start + 4 + header + PaddingOf8(4 + header));
  } else {
    CHECK_EQ(position, start);
    CHECK_EQ(text, "kept");
  }

  position = start;
  text.clear();
  if (buffer_utils::ReadTypeNameFromPtrWithLengthHeaderAligned(
          bytes, size, 8, &position, &text)) {
    CHECK_LE(header, 128u);
    CHECK_EQ(text.size(), header);
    for (char c : text) CHECK_LT(static_cast<unsigned char>(c), 0x80);
    CHECK_EQ(position, start + 4 + header + PaddingOf8(4 + header));
    CHECK_LE(position, size);
  } else {
    CHECK_EQ(position, start);
    CHECK(text.empty());
  }
}

void CheckSubChunkReaders(const MemoryChunk& chunk, uint64_t start) {
  const uint64_t size = chunk.GetSize();
  MemoryChunk before;
  before.Resize(1);
  uint64_t position = start;
  MemoryChunk out = before;
  if (buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(chunk, 8,
                                                             &position, &out)) {
    CHECK_LE(start + 8 + out.GetSize(), size);
    CHECK_EQ(position, start + 8 + out.GetSize() + PaddingOf8(out.GetSize()));
    if (out.GetSize() > 0) {
      CHECK_EQ(out.GetConstBasePointer(),
               chunk.GetConstBasePointer() + start + 8);
    }
  } else {
    // This reader alone may have moved past an 8-byte header.
    CHECK(position == start || position == start + 8);
    CHECK_EQ(out.GetConstBasePointer(), before.GetConstBasePointer());
  }
}

void CheckModels(const MemoryChunk& chunk, uint64_t start) {
  const uint64_t size = chunk.GetSize();
  uint64_t position = start;
  FramingTestModel loaded("kept");
  const uint64_t used = engine::storage_utils::LoadModelFromMemoryChunkAligned(
      chunk, 8, &position, &loaded);
  if (used > 0) {
    CHECK_EQ(used, loaded.GetSerializedSizeInBytes());
    CHECK_EQ(position, start + used + PaddingOf8(used));
    CHECK_LE(position, size);
  } else {
    CHECK_EQ(position, start);
  }

  position = start;
  std::unique_ptr<FramingTestModel> created =
      engine::storage_utils::CreateModelWithNameHeaderAligned<
          FramingTestModel, FramingTestModelFactory>(chunk, 8, &position);
  if (created == nullptr) {
    CHECK_EQ(position, start);
    return;
  }
  CHECK_GT(position, start);
  CHECK_LE(position, size);
  // Written back, the model and its header are the bytes it came from,
  // padding aside.
  MemoryChunk written;
  engine::MemoryChunkStoragePersister persister(&written);
  CHECK(engine::storage_utils::PersistModelWithNameHeader8BytesAligned(
      *created, &persister));
  CHECK_EQ(written.GetSize(), position - start);
  const std::string original =
      BytesOf(chunk.GetSubChunk(start, position - start));
  const uint64_t model_start = 24;  // 4 + 16 name bytes + 4 padding
  const uint64_t model_size = created->GetSerializedSizeInBytes();
  CHECK_EQ(BytesOf(written).substr(0, 20), original.substr(0, 20));
  CHECK_EQ(BytesOf(written).substr(model_start, model_size),
           original.substr(model_start, model_size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput in(data, size);
  uint64_t start = in.Byte();
  start |= uint64_t{in.Byte()} << 8;
  const absl::string_view rest = in.TakeRest();

  MemoryChunk chunk;
  if (!rest.empty()) {
    CHECK(chunk.Resize(rest.size()));
    std::memcpy(chunk.GetBasePointer(), rest.data(), rest.size());
  }
  CheckVarints(lw_fuzz::ExactCopy(rest).view(), start);
  CheckStringReaders(chunk, start);
  CheckSubChunkReaders(chunk, start);
  CheckModels(chunk, start);
  return 0;
}
