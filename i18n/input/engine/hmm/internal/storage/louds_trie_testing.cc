#include "i18n/input/engine/hmm/internal/storage/louds_trie_testing.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "i18n/input/engine/lib/internal/bit_vector.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace louds_trie_testing {

namespace {

// The paths [begin, end) that share the prefix of one node.
struct PathRange {
  size_t begin;
  size_t end;
};

std::string ZeroPaddedTo8(std::string bytes) {
  bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
  return bytes;
}

std::string StoredEdgesOf(const std::vector<uint32_t>& labels,
                          const SimpleArray<unsigned char>* /*type*/) {
  return StoredSimpleArray<unsigned char>(labels);
}

std::string StoredEdgesOf(const std::vector<uint32_t>& labels,
                          const SimpleArray<unsigned short>* /*type*/) {
  return StoredSimpleArray<unsigned short>(labels);
}

std::string StoredEdgesOf(const std::vector<uint32_t>& labels,
                          const FlatVector<32>* /*type*/) {
  return engine_testing::StoredBytes(FlatVector<32>(labels));
}

}  // namespace

LoudsTrieImage BuildLoudsTrieImage(std::vector<std::vector<uint32_t>> paths,
                                   uint32_t root_filler) {
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());

  LoudsTrieImage image;
  image.bits = {true, false};
  image.labels = {root_filler};
  // The nodes of one level in level order are its prefixes in sorted
  // order, so sorted paths give each level by one pass.
  std::vector<PathRange> level = {{0, paths.size()}};
  for (size_t depth = 0; !level.empty(); ++depth) {
    std::vector<PathRange> next_level;
    for (const PathRange& node : level) {
      size_t i = node.begin;
      // Paths that end at this node sort first.
      while (i < node.end && paths[i].size() == depth) ++i;
      while (i < node.end) {
        const uint32_t label = paths[i][depth];
        const size_t child_begin = i;
        while (i < node.end && paths[i][depth] == label) ++i;
        image.bits.push_back(true);
        image.labels.push_back(label);
        next_level.push_back({child_begin, i});
      }
      image.bits.push_back(false);
    }
    level = std::move(next_level);
  }
  return image;
}

LoudsTrieImage BuildLoudsTrieImageOfKeys(const std::vector<std::string>& keys) {
  std::vector<std::vector<uint32_t>> paths;
  paths.reserve(keys.size());
  for (const std::string& key : keys) {
    std::vector<uint32_t> path;
    for (const char byte : key) path.push_back(static_cast<unsigned char>(byte));
    paths.push_back(std::move(path));
  }
  return BuildLoudsTrieImage(std::move(paths));
}

template <typename T>
std::string StoredSimpleArray(const std::vector<uint32_t>& labels) {
  std::string elements(labels.size() * sizeof(T), '\0');
  for (size_t i = 0; i < labels.size(); ++i) {
    const T element = static_cast<T>(labels[i]);
    std::memcpy(&elements[i * sizeof(T)], &element, sizeof(T));
  }
  const uint64_t length = elements.size();
  std::string header(sizeof(length), '\0');
  std::memcpy(&header[0], &length, sizeof(length));
  return ZeroPaddedTo8(header + elements);
}

std::string StoredLoudsBits(const std::vector<bool>& bits) {
  BitVector vector;
  for (const bool bit : bits) vector.push_back(bit);
  vector.build(true, true);
  return engine_testing::StoredBytes(vector);
}

std::string StoredLoudsTrie(const std::string& stored_edges,
                            const std::vector<bool>& bits) {
  return ZeroPaddedTo8(stored_edges) + StoredLoudsBits(bits);
}

template <typename EdgeArray>
std::string StoredLoudsTrieOf(const LoudsTrieImage& image) {
  return StoredLoudsTrie(
      StoredEdgesOf(image.labels, static_cast<const EdgeArray*>(nullptr)),
      image.bits);
}

template std::string StoredSimpleArray<unsigned char>(
    const std::vector<uint32_t>&);
template std::string StoredSimpleArray<unsigned short>(
    const std::vector<uint32_t>&);
template std::string StoredLoudsTrieOf<SimpleArray<unsigned char>>(
    const LoudsTrieImage&);
template std::string StoredLoudsTrieOf<SimpleArray<unsigned short>>(
    const LoudsTrieImage&);
template std::string StoredLoudsTrieOf<FlatVector<32>>(const LoudsTrieImage&);

}  // namespace louds_trie_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
