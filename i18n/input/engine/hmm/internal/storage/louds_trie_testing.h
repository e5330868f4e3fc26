// A writer of the stored forms that only model files bring: LOUDS tries
// built in level order from label paths, and their label arrays; for tests,
// fuzz seeds and benchmarks.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LOUDS_TRIE_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LOUDS_TRIE_TESTING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/simple_array.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace louds_trie_testing {

// A trie's shape and the labels of its nodes, node ids in level order.
struct LoudsTrieImage {
  std::vector<bool> bits;         // starting with the super-root's 1 0
  std::vector<uint32_t> labels;   // labels[0] is the root's filler
};

// Every prefix of a path is a node; paths may repeat and come in any order.
LoudsTrieImage BuildLoudsTrieImage(std::vector<std::vector<uint32_t>> paths,
                                   uint32_t root_filler = 0);
// Paths of the keys' bytes.
LoudsTrieImage BuildLoudsTrieImageOfKeys(const std::vector<std::string>& keys);

// The stored forms. Labels are cut to the element type.
template <typename T>
std::string StoredSimpleArray(const std::vector<uint32_t>& labels);
// Built with both select indexes.
std::string StoredLoudsBits(const std::vector<bool>& bits);
// The edge container in its stored form, then the bits.
std::string StoredLoudsTrie(const std::string& stored_edges,
                            const std::vector<bool>& bits);

// The trie in the stored form of LoudsTrie<EdgeArray>.
template <typename EdgeArray>
std::string StoredLoudsTrieOf(const LoudsTrieImage& image);

extern template std::string StoredSimpleArray<unsigned char>(
    const std::vector<uint32_t>&);
extern template std::string StoredSimpleArray<unsigned short>(
    const std::vector<uint32_t>&);
extern template std::string StoredLoudsTrieOf<SimpleArray<unsigned char>>(
    const LoudsTrieImage&);
extern template std::string StoredLoudsTrieOf<SimpleArray<unsigned short>>(
    const LoudsTrieImage&);
extern template std::string StoredLoudsTrieOf<FlatVector<32>>(
    const LoudsTrieImage&);

}  // namespace louds_trie_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LOUDS_TRIE_TESTING_H_
