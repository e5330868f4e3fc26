#include "i18n/input/engine/hmm/internal/storage/forward_token_dictionary_testing.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_encoding_interface.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace forward_token_dictionary_testing {
namespace {

std::string ForwardPaddedString(const std::string& text) {
  const uint32_t length = static_cast<uint32_t>(text.size());
  std::string bytes(reinterpret_cast<const char*>(&length), sizeof(length));
  bytes += text;
  bytes.resize(buffer_utils::PaddedSize(bytes.size(), 8), '\0');
  return bytes;
}

// Every traversable node below `node`, with its key.
void CollectForwardTraversableNodes(const TrieInterface& trie, uint32_t node,
                                    std::vector<uint32_t>* nodes) {
  nodes->push_back(node);
  std::vector<std::string> labels;
  std::vector<uint32_t> children;
  if (!trie.GetChildrenByTraversableNodeId(node, &labels, &children)) return;
  for (const uint32_t child : children) {
    CollectForwardTraversableNodes(trie, child, nodes);
  }
}

std::unique_ptr<TrieInterface> LoadedForwardMarisaTrie(
    const std::vector<std::string>& keys,
    const std::vector<std::string>& values, uint64_t value_length) {
  auto trie = std::make_unique<MarisaTrie>();
  const std::string bytes =
      marisa_trie_testing::MarisaTrieBytes(keys, values, value_length);
  if (trie->Load(engine_testing::ChunkOfBytes(bytes)) == 0) return nullptr;
  return trie;
}

}  // namespace

bool BuildForwardDictionaryParts(const std::vector<ForwardTestToken>& tokens,
                                 const ForwardTestOptions& options,
                                 ForwardDictionaryParts* parts) {
  if (tokens.empty() || tokens.size() > 0xFFFF) return false;
  std::vector<ForwardTestToken> sorted = tokens;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const ForwardTestToken& a, const ForwardTestToken& b) {
                     return a.text < b.text;
                   });
  *parts = ForwardDictionaryParts();
  if (options.prefix_keys) {
    // Each prefix names the codes of the tokens that start with it.
    std::map<std::string, std::pair<uint32_t, uint32_t>> ranges;
    for (uint32_t code = 0; code < sorted.size(); ++code) {
      const std::string& text = sorted[code].text;
      for (size_t length = 1; length <= text.size(); ++length) {
        auto inserted =
            ranges.emplace(text.substr(0, length), std::make_pair(code, code));
        inserted.first->second.second = code + 1;
      }
    }
    std::vector<std::string> keys;
    std::vector<std::string> values;
    for (const auto& range : ranges) {
      keys.push_back(range.first);
      const uint32_t value = range.second.first | (range.second.second << 16);
      values.emplace_back(reinterpret_cast<const char*>(&value), sizeof(value));
    }
    parts->trie = LoadedForwardMarisaTrie(keys, values, sizeof(uint32_t));
    if (parts->trie == nullptr) return false;
    for (uint32_t code = 0; code < sorted.size(); ++code) {
      uint32_t node_id = 0;
      if (!parts->trie->GetNodeId(sorted[code].text, &node_id)) return false;
      parts->token_ids.push_back(sorted[code].token_id);
      parts->token_scores.push_back(sorted[code].score_index);
      parts->token_meta.push_back(
          static_cast<uint32_t>(sorted[code].text.size()));
      parts->token_codes.push_back(code);
      parts->token_node_ids.push_back(node_id);
    }
  } else {
    std::vector<std::string> keys;
    for (const ForwardTestToken& token : sorted) keys.push_back(token.text);
    parts->trie = LoadedForwardMarisaTrie(keys, {}, 0);
    if (parts->trie == nullptr || parts->trie->Size() != sorted.size()) {
      return false;
    }
    const size_t count = sorted.size();
    parts->token_ids.resize(count);
    parts->token_scores.resize(count);
    parts->token_meta.resize(count);
    for (const ForwardTestToken& token : sorted) {
      uint32_t node_id = 0;
      if (!parts->trie->GetNodeId(token.text, &node_id)) return false;
      parts->token_ids[node_id] = token.token_id;
      parts->token_scores[node_id] = token.score_index;
      parts->token_meta[node_id] = static_cast<uint32_t>(token.text.size());
    }
    for (uint32_t code = 0; code < count; ++code) {
      parts->token_codes.push_back(code);
      parts->token_node_ids.push_back(code);
    }
  }
  if (options.prefix_table) {
    std::vector<uint32_t> nodes;
    uint32_t root = 0;
    if (parts->trie->GetRootTraversableNodeId(&root)) {
      CollectForwardTraversableNodes(*parts->trie, root, &nodes);
    }
    uint32_t count = static_cast<uint32_t>(parts->trie->Size());
    for (const uint32_t node : nodes) count = std::max(count, node + 1);
    parts->prefix_scores.assign(count, '\0');
    for (const uint32_t node : nodes) {
      std::string key;
      if (!parts->trie->GetKeyByTraversableNodeId(node, &key)) continue;
      const auto score = options.prefix_scores.find(key);
      if (score != options.prefix_scores.end()) {
        parts->prefix_scores[node] = static_cast<char>(score->second);
      }
    }
  }
  return true;
}

std::unique_ptr<ForwardTokenDictionary> MakeForwardTokenDictionary(
    const std::vector<ForwardTestToken>& tokens,
    const ForwardTestOptions& options) {
  ForwardDictionaryParts parts;
  if (!BuildForwardDictionaryParts(tokens, options, &parts)) return nullptr;
  TokenEncodingInterface* encoding = nullptr;
  if (options.metadata.encoding_type() ==
      proto::ForwardTokenDictionaryMetaData::CUSTOM) {
    encoding = TokenEncodingFactory::CreateByTypeName(options.encoding_name);
    if (encoding == nullptr ||
        !encoding->SetLanguage(options.metadata.language())) {
      delete encoding;
      return nullptr;
    }
  }
  auto dictionary = std::make_unique<ForwardTokenDictionary>(
      options.metadata, parts.trie.release(),
      new FlatVector<64>(parts.token_ids),
      new FlatVector<32>(parts.token_scores),
      new FlatVector<32>(parts.token_meta),
      new FlatVector<32>(parts.token_codes),
      new FlatVector<32>(parts.token_node_ids),
      engine_testing::ChunkOfBytes(parts.prefix_scores), encoding);
  if (!dictionary->loaded()) return nullptr;
  return dictionary;
}

std::string ForwardTokenDictionaryBytes(const ForwardDictionaryParts& parts,
                                        const ForwardTestOptions& options) {
  std::string bytes =
      storage_testing::PaddedStoredBytes(*parts.trie) +
      ForwardPaddedString(options.metadata.SerializeAsString()) +
      storage_testing::PaddedStoredBytes(FlatVector<64>(parts.token_ids));
  for (const std::vector<uint32_t>* table :
       {&parts.token_scores, &parts.token_meta, &parts.token_codes,
        &parts.token_node_ids}) {
    bytes += storage_testing::PaddedStoredBytes(FlatVector<32>(*table));
  }
  if (options.metadata.encoding_type() ==
      proto::ForwardTokenDictionaryMetaData::CUSTOM) {
    const std::unique_ptr<TokenEncodingInterface> encoding(
        TokenEncodingFactory::CreateByTypeName(options.encoding_name));
    if (encoding != nullptr) {
      encoding->SetLanguage(options.metadata.language());
      bytes += ForwardPaddedString(encoding->GetClassName()) +
               storage_testing::PaddedStoredBytes(*encoding);
    }
  }
  const uint64_t length = parts.prefix_scores.size();
  bytes.append(reinterpret_cast<const char*>(&length), sizeof(length));
  std::string table = parts.prefix_scores;
  table.resize(buffer_utils::PaddedSize(table.size(), 8), '\0');
  return bytes + table;
}

}  // namespace forward_token_dictionary_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
