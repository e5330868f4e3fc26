#include "i18n/cjk/ja/i18n_yomira/writer/reverse_dictionary_writer.h"

#include <algorithm>
#include <map>
#include <memory>

#include "absl/base/internal/endian.h"
#include "absl/container/flat_hash_map.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/token.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/reverse_dictionary_codec.h"
#include "i18n/cjk/ja/i18n_yomira/writer/data_set_writer.h"
#include "i18n/cjk/ja/i18n_yomira/writer/louds_writer.h"

namespace i18n_yomira {
namespace writer {

using dictionary::Token;
using dictionary::TokenInfo;

absl::StatusOr<std::string> WriteReverseDictionary(
    const std::vector<ReverseDictionaryEntry>& entries,
    const std::vector<uint32_t>& frequent_pos) {
  const tokenizer::ReverseDictionaryCodec codec;
  const size_t count = entries.size();
  std::vector<std::string> encoded_keys(count);
  std::vector<std::string> encoded_values(count);
  for (size_t i = 0; i < count; ++i) {
    codec.EncodeKey(entries[i].key, &encoded_keys[i]);
    codec.EncodeValue(entries[i].value, &encoded_values[i]);
  }

  std::vector<std::string> values = encoded_values;
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  absl::StatusOr<LoudsTrieImage> value_trie = BuildLoudsTrie(values);
  if (!value_trie.ok()) return value_trie.status();
  absl::flat_hash_map<absl::string_view, int32_t> value_ids;
  value_ids.reserve(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    value_ids[values[i]] = value_trie->key_ids[i];
  }

  // Entries grouped by encoded key, keeping their order within a key.
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return encoded_keys[a] < encoded_keys[b];
  });
  std::vector<std::string> keys;
  std::vector<size_t> group_begins;
  for (size_t i = 0; i < count; ++i) {
    if (i == 0 || encoded_keys[order[i]] != keys.back()) {
      keys.push_back(encoded_keys[order[i]]);
      group_begins.push_back(i);
    }
  }
  group_begins.push_back(count);
  absl::StatusOr<LoudsTrieImage> key_trie = BuildLoudsTrie(keys);
  if (!key_trie.ok()) return key_trie.status();

  // The first index of each frequent pair.
  absl::flat_hash_map<uint32_t, int32_t> frequent_pos_index;
  for (size_t i = 0; i < frequent_pos.size(); ++i) {
    frequent_pos_index.emplace(frequent_pos[i], static_cast<int32_t>(i));
  }

  std::vector<std::string> records(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    std::vector<std::unique_ptr<Token>> tokens;
    std::vector<TokenInfo> infos;
    for (size_t j = group_begins[i]; j < group_begins[i + 1]; ++j) {
      const ReverseDictionaryEntry* entry = &entries[order[j]];
      tokens.push_back(std::make_unique<Token>());
      Token* token = tokens.back().get();
      token->key = entry->key;
      token->value = entry->value;
      token->cost = entry->cost;
      token->lid = entry->lid;
      token->rid = entry->rid;
      TokenInfo info(token);
      info.id_in_value_trie = value_ids[encoded_values[order[j]]];
      const auto pos = frequent_pos_index.find((uint32_t{entry->lid} << 16) |
                                               entry->rid);
      if (pos != frequent_pos_index.end()) {
        info.pos_type = TokenInfo::POS_FREQUENT;
        info.id_in_frequent_pos_map = pos->second;
      }
      if (entry->accent >= 0) {
        info.accent_encoding_type = TokenInfo::ACCENT_IN_VALUE;
        info.accent_type = entry->accent;
      }
      if (entry->small_cost) {
        info.cost_type = TokenInfo::COST_SMALL_ENCODING_ALLOWED;
      }
      infos.push_back(info);
    }
    absl::Status status =
        codec.EncodeTokens(infos, &records[key_trie->key_ids[i]]);
    if (!status.ok()) return status;
  }
  absl::StatusOr<std::string> token_array =
      BuildBitVectorBasedArray(records, 0, 1);
  if (!token_array.ok()) return token_array.status();

  std::string pos_table(frequent_pos.size() * 4, '\0');
  for (size_t i = 0; i < frequent_pos.size(); ++i) {
    absl::little_endian::Store32(&pos_table[i * 4], frequent_pos[i]);
  }
  return WriteDictionaryFile({{codec.GetSectionNameForKey(), key_trie->image},
                              {codec.GetSectionNameForValue(),
                               value_trie->image},
                              {codec.GetSectionNameForTokens(), *token_array},
                              {codec.GetSectionNameForPos(), pos_table}});
}

}  // namespace writer
}  // namespace i18n_yomira
