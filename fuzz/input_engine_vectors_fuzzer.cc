// The input engine's packed containers from model files. The first byte
// picks the reader (mod 9): 0 FlatVector<32>, 1 FlatVector<64>, 2 and 3
// SimpleArray of 8- and 16-bit labels, 4 to 6 LoudsTrie over those arrays
// and over FlatVector<32>, 7 SparseVector<unsigned short>, 8
// SparseVector<MemoryChunk>. The rest is loaded in place from a chunk over
// an exact copy; for the tries the bytes after those the load used are
// labels to walk with.
//
// Properties: no read outside the chunk; a load uses no more than its
// bytes; every element reads; lookups stay inside the trie; what loaded is
// stored again (the label arrays and tries by the test-side writer) and
// reloads to the same elements.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/louds_trie.h"
#include "i18n/input/engine/hmm/internal/storage/louds_trie_testing.h"
#include "i18n/input/engine/hmm/internal/storage/pointer_wrapper_mmap.h"
#include "i18n/input/engine/hmm/internal/storage/simple_array.h"
#include "i18n/input/engine/lib/internal/bit_vector.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/public/sparse_vector.h"

namespace {

using ::i18n_input::engine::BitVector;
using ::i18n_input::engine::MemoryChunk;
using ::i18n_input::engine::PointerWrapperMMap;
using ::i18n_input::engine::SparseVector;
using ::i18n_input::engine::engine_testing::ChunkOfBytes;
using ::i18n_input::engine::engine_testing::StoredBytes;
using ::i18n_input::engine::hmm::FlatVector;
using ::i18n_input::engine::hmm::LoudsTrie;
using ::i18n_input::engine::hmm::SimpleArray;
namespace louds_trie_testing = ::i18n_input::engine::hmm::louds_trie_testing;

// Elements read from each container: a width-0 vector may announce 2^32.
constexpr uint64_t kMaxReads = 1 << 16;

// The indexes read: all of them, or the first kMaxReads and the last few.
std::vector<uint64_t> IndexesToRead(uint64_t size) {
  std::vector<uint64_t> indexes;
  const uint64_t head = std::min(size, kMaxReads);
  for (uint64_t i = 0; i < head; ++i) indexes.push_back(i);
  if (size > kMaxReads) {
    for (uint64_t i = size - kMaxReads / 16; i < size; ++i) indexes.push_back(i);
  }
  return indexes;
}

template <int N>
void CheckFlatVector(const MemoryChunk& chunk) {
  FlatVector<N> vector;
  const uint64_t used = vector.Load(chunk);
  if (used == 0) return;
  CHECK_LE(used, chunk.GetSize());
  CHECK_LE(vector.bit_width(), static_cast<uint32_t>(N));
  const std::string stored = StoredBytes(vector);
  CHECK_EQ(stored.size(), vector.GetSerializedSizeInBytes());
  FlatVector<N> reloaded;
  CHECK_EQ(reloaded.Load(ChunkOfBytes(stored)), stored.size());
  CHECK_EQ(reloaded.size(), vector.size());
  for (const uint64_t i : IndexesToRead(vector.size())) {
    CHECK_EQ(reloaded.at(i), vector.at(i));
  }
}

template <typename T>
std::vector<uint32_t> LabelsOf(const SimpleArray<T>& array) {
  std::vector<uint32_t> labels;
  for (size_t i = 0; i < array.size(); ++i) labels.push_back(array[i]);
  return labels;
}

std::vector<uint32_t> LabelsOf(const FlatVector<32>& vector) {
  std::vector<uint32_t> labels;
  for (const uint64_t i : IndexesToRead(vector.size())) {
    labels.push_back(vector.at(i));
  }
  return labels;
}

template <typename T>
std::string StoredEdges(const SimpleArray<T>& array) {
  return louds_trie_testing::StoredSimpleArray<T>(LabelsOf(array));
}

std::string StoredEdges(const FlatVector<32>& vector) {
  return StoredBytes(vector);
}

template <typename T>
void CheckSimpleArray(const MemoryChunk& chunk) {
  SimpleArray<T> array;
  const uint64_t used = array.Load(chunk);
  if (used == 0) return;
  CHECK_LE(used, chunk.GetSize());
  const std::string stored = StoredEdges(array);
  SimpleArray<T> reloaded;
  CHECK_EQ(reloaded.Load(ChunkOfBytes(stored)), stored.size());
  CHECK(LabelsOf(reloaded) == LabelsOf(array));
}

std::vector<bool> BitsOf(const BitVector& bits) {
  std::vector<bool> values;
  for (uint64_t i = 0; i < bits.size(); ++i) values.push_back(bits[i]);
  return values;
}

// A label of the trie's width, most significant byte first.
template <typename Label>
Label WalkLabel(lw_fuzz::FuzzInput& walk) {
  uint64_t label = 0;
  for (size_t i = 0; i < sizeof(Label); ++i) label = label << 8 | walk.Byte();
  return static_cast<Label>(label);
}

template <typename EdgeArray>
void CheckLoudsTrie(const MemoryChunk& chunk, absl::string_view input) {
  LoudsTrie<EdgeArray> trie;
  const uint64_t used = trie.Load(chunk);
  if (used == 0) return;
  CHECK_LE(used, chunk.GetSize());
  const int nodes = trie.num_nodes();
  CHECK_LE(static_cast<uint64_t>(nodes), trie.edges().size());
  for (const uint64_t node : IndexesToRead(nodes)) trie.label(node);

  const absl::string_view rest = input.substr(used);
  lw_fuzz::FuzzInput walk(reinterpret_cast<const uint8_t*>(rest.data()),
                          rest.size());
  struct Step {
    int node;
    typename LoudsTrie<EdgeArray>::Label label;
    int child;
  };
  std::vector<Step> steps;
  int node = 0;
  for (int step = 0; step < 256 && !walk.empty(); ++step) {
    using Label = typename LoudsTrie<EdgeArray>::Label;
    const Label label = WalkLabel<Label>(walk);
    const int child = trie.FindChildNode(node, label);
    CHECK_GE(child, -1);
    CHECK_LT(child, nodes);
    steps.push_back({node, label, child});
    if (child >= 0) {
      CHECK(trie.label(child) == label);
      node = child;
    } else {
      // Any node next, also none.
      node = static_cast<int>(walk.Below(static_cast<uint32_t>(nodes) + 2)) - 1;
    }
  }

  // The labels by the test-side writer, the bits as loaded (the stored
  // counts of a damaged image need not match its bits).
  const std::string stored =
      StoredEdges(trie.edges()) + StoredBytes(trie.bit_vector());
  LoudsTrie<EdgeArray> reloaded;
  CHECK_EQ(reloaded.Load(ChunkOfBytes(stored)), stored.size());
  CHECK(BitsOf(reloaded.bit_vector()) == BitsOf(trie.bit_vector()));
  CHECK(LabelsOf(reloaded.edges()) == LabelsOf(trie.edges()));
  for (const Step& step : steps) {
    CHECK_EQ(reloaded.FindChildNode(step.node, step.label), step.child);
  }
}

bool SameElement(unsigned short a, unsigned short b) { return a == b; }

bool SameElement(const MemoryChunk& a, const MemoryChunk& b) {
  return absl::string_view(a.GetConstBasePointer(), a.GetSize()) ==
         absl::string_view(b.GetConstBasePointer(), b.GetSize());
}

template <typename T>
void CheckSparseVector(const MemoryChunk& chunk) {
  SparseVector<T> vector;
  const uint64_t used = vector.Load(chunk);
  if (used == 0) return;
  CHECK_LE(used, chunk.GetSize());
  const std::string stored = StoredBytes(vector);
  CHECK(!stored.empty());
  SparseVector<T> reloaded;
  CHECK_EQ(reloaded.Load(ChunkOfBytes(stored)), stored.size());
  CHECK_EQ(reloaded.element_size(), vector.element_size());
  for (const uint64_t i : IndexesToRead(vector.presence().size() + 1)) {
    T value{};
    T reloaded_value{};
    const bool present = vector.Get(i, &value);
    CHECK_EQ(reloaded.Get(i, &reloaded_value), present);
    if (present) CHECK(SameElement(value, reloaded_value));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    // Refused loads log their reasons; logging would slow the run.
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const lw_fuzz::ExactCopy copy(
      absl::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const absl::string_view input = copy.view();
  const MemoryChunk chunk(new PointerWrapperMMap(input.data(), input.size()));
  switch (data[0] % 9) {
    case 0:
      CheckFlatVector<32>(chunk);
      break;
    case 1:
      CheckFlatVector<64>(chunk);
      break;
    case 2:
      CheckSimpleArray<unsigned char>(chunk);
      break;
    case 3:
      CheckSimpleArray<unsigned short>(chunk);
      break;
    case 4:
      CheckLoudsTrie<SimpleArray<unsigned char>>(chunk, input);
      break;
    case 5:
      CheckLoudsTrie<SimpleArray<unsigned short>>(chunk, input);
      break;
    case 6:
      CheckLoudsTrie<FlatVector<32>>(chunk, input);
      break;
    case 7:
      CheckSparseVector<unsigned short>(chunk);
      break;
    default:
      CheckSparseVector<MemoryChunk>(chunk);
      break;
  }
  return 0;
}
