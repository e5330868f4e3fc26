// Writers of the language-model formats that only model files bring: the
// word-id table with its special ids, the array bigram model, the bigram
// model's data section and the class n-gram model, from small in-memory
// descriptions; for tests, fuzz seeds and benchmarks. Writers put down
// exactly what they are given, so that damaged models are described as
// easily as sound ones.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LANGUAGE_MODEL_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LANGUAGE_MODEL_TESTING_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/louds_trie_testing.h"
#include "i18n/input/engine/hmm/proto/louds_ngram_model_metadata.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace language_model_testing {

inline constexpr uint32_t kUnsetWordId = 0xFFFFFFFF;

// A word-id table: its special ids and, when `words` is not empty, a trie
// of the words with the ids given.
struct WordIdTableDescription {
  uint32_t max_term_id = kUnsetWordId;
  uint32_t sentence_start_id = kUnsetWordId;
  uint32_t sentence_end_id = kUnsetWordId;
  uint32_t unknown_word_id = kUnsetWordId;
  uint32_t none_word_id = kUnsetWordId;
  uint32_t unknown_not_in_test_vocabulary_id = kUnsetWordId;
  // Eight special ids, the last two bounding the class ids.
  bool with_class_ids = false;
  uint32_t first_class_id = kUnsetWordId;
  uint32_t last_class_id = kUnsetWordId;
  std::vector<std::pair<std::string, uint32_t>> words;
};

// Seven ids: sentence start 0, end 1, unknown 2, "a" 3, "b" 4, "c" 5, and 6,
// both the max term id and the none id; 7 is the unknown word outside the
// test vocabulary.
WordIdTableDescription SmallWordIdTable();

// The stored table; the process stops when it cannot be built.
std::string WordIdTableBytes(const WordIdTableDescription& table);

// A dense bigram model over MaxTermID() + 1 words; unlisted codes are 255
// (no entry).
struct ArrayBigramModelDescription {
  WordIdTableDescription words;
  std::map<std::pair<uint32_t, uint32_t>, uint8_t> bigram_codes;
  std::map<uint32_t, uint8_t> unigram_codes;
  std::map<uint32_t, uint8_t> backoff_codes;
};

std::string ArrayBigramModelBytes(const ArrayBigramModelDescription& model);

// The bigram model's data section field by field, written as it is (n is
// the number of offsets).
struct BigramDataSection {
  std::vector<uint32_t> bigram_offsets;
  uint8_t default_unigram_code = 255;
  uint8_t default_backoff_code = 255;
  std::vector<uint8_t> unigram_codes;
  std::vector<uint8_t> backoff_codes;
  std::vector<uint16_t> successor_ids;
  std::vector<uint8_t> bigram_codes;
  std::string magic = std::string("margib\0\0", 8);
};

// A bigram model's entries: words below `entry_count` take the listed
// codes (255 when unlisted), the others the defaults.
struct BigramModelDescription {
  uint32_t entry_count = 0;
  uint8_t default_unigram_code = 255;
  uint8_t default_backoff_code = 255;
  std::map<uint32_t, uint8_t> unigram_codes;
  std::map<uint32_t, uint8_t> backoff_codes;
  // (preceding, successor) -> code; preceding words below `entry_count`.
  std::map<std::pair<uint32_t, uint16_t>, uint8_t> bigram_codes;
};

BigramDataSection MakeBigramDataSection(const BigramModelDescription& model);
// The section with its padding and magic.
std::string BigramDataSectionBytes(const BigramDataSection& section);
// A word-id table, then the section.
std::string BigramModelBytes(const WordIdTableDescription& words,
                             const BigramModelDescription& model);

// A class n-gram model: the map's max term id T is the number of class
// offsets minus one; `internal_model` holds the stored class-bigram model.
struct ClassNGramModelDescription {
  std::string internal_model_type = "ClassBigramModel";
  uint32_t first_class_id = 0;
  uint32_t class_num = 0;
  std::vector<int16_t> class_offsets;
  std::vector<uint8_t> in_class_codes;
  std::string internal_model;
};

std::string ClassNGramModelBytes(const ClassNGramModelDescription& model);

// A composed model: its table, then each model's bytes padded to 8 (the
// primary first). `bytes` hold a name header and a model, or a bigram model
// alone. Offsets and sizes are computed unless given.
struct ComposedSubModel {
  std::string bytes;
  uint32_t first_word_id = 0;
  uint32_t last_word_id = 0;
  uint32_t class_word_id = 0;
};
struct ComposedModelDescription {
  std::string primary;
  std::vector<ComposedSubModel> ancillary;
};

std::string ComposedModelBytes(const ComposedModelDescription& model);

// A double-level model: the serialised parameters, then the high-level and
// the low-level model, each behind its length.
std::string DoubleLevelModelBytes(const std::string& serialized_params,
                                  const std::string& high_level_model,
                                  const std::string& low_level_model);

// A LOUDS n-gram model from its n-grams: the root's children are the words
// 0 to words.max_term_id, and every prefix of a listed n-gram is a node.
// Unlisted score codes are 255, unlisted backoff codes 0.
struct LoudsNgramModelDescription {
  WordIdTableDescription words;
  // The longest n-gram's order when 0.
  int max_order = 0;
  bool apply_unk_penalty = false;
  bool with_unk_penalty = false;
  float unk_penalty = 0.0f;
  std::map<std::vector<uint32_t>, uint8_t> ngram_codes;
  std::map<std::vector<uint32_t>, uint8_t> backoff_codes;
};

// The model's parts as written; tests damage them field by field.
struct LoudsNgramModelImage {
  proto::LoudsNGramModelMetadata metadata;
  std::vector<uint8_t> ngram_codes;    // one per node
  std::vector<uint8_t> backoff_codes;  // nodes 0 to last_history_node_id
  louds_trie_testing::LoudsTrieImage trie;
  std::vector<uint32_t> backoff_nodes;  // one per node
  WordIdTableDescription words;
  // Each n-gram's node, numbered level by level.
  std::map<std::vector<uint32_t>, uint32_t> nodes;
};

// Words 0 to 6 of SmallWordIdTable() (unknown 2), order 3: unigram codes
// 10w + 5; bigrams (0, 3) 30, (3, 4) 40, (3, 5) 50, (4, 5) 60; trigrams
// (0, 3, 4) 20, (3, 4, 5) 25; backoff codes (0) 11, (3) 7, (4) 9, (0, 3) 13,
// (3, 4) 15.
LoudsNgramModelDescription SmallLoudsNgramModel();

LoudsNgramModelImage MakeLoudsNgramModelImage(
    const LoudsNgramModelDescription& model);
// The stored model of LoudsNgramModelReader<EdgeArray>.
template <typename EdgeArray>
std::string LoudsNgramModelBytes(const LoudsNgramModelImage& image);

// A reverse LOUDS n-gram model from its n-grams: each n-gram's context
// (all words but the last, and every shorter end of it) is a trie path from
// the most recent word back; the n-gram's last word joins the context's
// run. Unlisted backoff codes are 0.
struct LoudsReverseNgramModelDescription {
  WordIdTableDescription words;
  int max_order = 3;
  bool with_unk_penalty = false;
  float unk_penalty = 0.0f;
  std::map<std::vector<uint32_t>, uint8_t> ngram_codes;
  // Contexts, oldest word first.
  std::map<std::vector<uint32_t>, uint8_t> backoff_codes;
};

struct LoudsReverseNgramModelImage {
  proto::LoudsNGramModelMetadata metadata;
  std::vector<uint8_t> backoff_codes;  // one per node
  std::vector<uint32_t> run_lengths;   // one per node
  // When set, the index vector's header announces this many entries instead
  // (its words stay those of run_lengths).
  std::optional<uint32_t> announced_run_count;
  std::vector<uint32_t> last_words;    // the runs in node order
  std::vector<uint8_t> ngram_codes;    // one per last word
  louds_trie_testing::LoudsTrieImage trie;
  WordIdTableDescription words;
  // Each context's node, oldest word first.
  std::map<std::vector<uint32_t>, uint32_t> nodes;
};

// Words 0 to 6 of SmallWordIdTable() (unknown 2), order 3: unigram codes
// 10 + 2w for words 0 to 5; bigrams (0, 3) 34, (3, 4) 30, (3, 6) 36, (4, 5)
// 32; trigrams (0, 3, 4) 40, (3, 4, 5) 42; backoff codes (3) 5, (4) 6,
// (0) 7, (0, 3) 8, (3, 4) 9. Runs in node order: context 0 {3}, context 3
// {4, 6}, context 4 {5}.
LoudsReverseNgramModelDescription SmallLoudsReverseNgramModel();

LoudsReverseNgramModelImage MakeLoudsReverseNgramModelImage(
    const LoudsReverseNgramModelDescription& model);
// The stored model of LoudsReverseNgramModelReader<LastWordArray, ...>;
// the trie's labels are as wide as the last words.
template <typename LastWordArray>
std::string LoudsReverseNgramModelBytes(
    const LoudsReverseNgramModelImage& image);

}  // namespace language_model_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LANGUAGE_MODEL_TESTING_H_
