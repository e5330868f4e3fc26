// Small forward token dictionaries for tests and fuzz seeds, put together
// from (token text, token id, score index) lists: the tokens sorted by text
// take the codes 0, 1, ..., so that every prefix key of the trie names one
// contiguous code range; then the five tables and the prefix scores go to
// the dictionary's constructor from parts.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_FORWARD_TOKEN_DICTIONARY_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_FORWARD_TOKEN_DICTIONARY_TESTING_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/forward_token_dictionary.h"
#include "i18n/input/engine/hmm/proto/dictionary_metadata.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace forward_token_dictionary_testing {

struct ForwardTestToken {
  std::string text;  // the trie key, as stored
  uint64_t token_id = 0;
  uint32_t score_index = 0;
};

struct ForwardTestOptions {
  proto::ForwardTokenDictionaryMetaData metadata;
  // False: the trie holds only the full keys, without values, and each
  // token's code is its key's node id.
  bool prefix_keys = true;
  // Score index of the trie node of each key; other nodes get 0. Without
  // a table when false.
  bool prefix_table = true;
  std::map<std::string, uint8_t> prefix_scores;
  // For the CUSTOM coding: registered class name and language.
  std::string encoding_name = "UnicodeBlockEncoding";
};

// The parts as the constructor takes them (owned here until handed on).
struct ForwardDictionaryParts {
  std::unique_ptr<TrieInterface> trie;
  std::vector<uint64_t> token_ids;
  std::vector<uint32_t> token_scores;
  std::vector<uint32_t> token_meta;
  std::vector<uint32_t> token_codes;
  std::vector<uint32_t> token_node_ids;
  std::string prefix_scores;
};

// False when the trie cannot be built (no tokens, more than 65535 codes).
bool BuildForwardDictionaryParts(const std::vector<ForwardTestToken>& tokens,
                                 const ForwardTestOptions& options,
                                 ForwardDictionaryParts* parts);

// Null when the parts cannot be built or the dictionary refuses them.
std::unique_ptr<ForwardTokenDictionary> MakeForwardTokenDictionary(
    const std::vector<ForwardTestToken>& tokens,
    const ForwardTestOptions& options = ForwardTestOptions());

// The stored form of a dictionary of these parts, whether or not they
// agree (for images a load must refuse).
std::string ForwardTokenDictionaryBytes(const ForwardDictionaryParts& parts,
                                        const ForwardTestOptions& options);

}  // namespace forward_token_dictionary_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_FORWARD_TOKEN_DICTIONARY_TESTING_H_
