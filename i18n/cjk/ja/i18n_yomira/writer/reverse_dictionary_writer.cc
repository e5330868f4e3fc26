#include "i18n/cjk/ja/i18n_yomira/writer/reverse_dictionary_writer.h"

#include <algorithm>
#include <map>
#include <memory>

#include "absl/base/internal/endian.h"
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
  // Encoded key -> entries in the order given; encoded value -> id.
  std::map<std::string, std::vector<const ReverseDictionaryEntry*>> by_key;
  std::map<std::string, int32_t> value_ids;
  for (const ReverseDictionaryEntry& entry : entries) {
    std::string key, value;
    codec.EncodeKey(entry.key, &key);
    codec.EncodeValue(entry.value, &value);
    by_key[key].push_back(&entry);
    value_ids[value] = 0;
  }

  std::vector<std::string> values;
  for (const auto& value : value_ids) values.push_back(value.first);
  absl::StatusOr<LoudsTrieImage> value_trie = BuildLoudsTrie(values);
  if (!value_trie.ok()) return value_trie.status();
  for (size_t i = 0; i < values.size(); ++i) {
    value_ids[values[i]] = value_trie->key_ids[i];
  }

  std::vector<std::string> keys;
  for (const auto& key : by_key) keys.push_back(key.first);
  absl::StatusOr<LoudsTrieImage> key_trie = BuildLoudsTrie(keys);
  if (!key_trie.ok()) return key_trie.status();

  std::vector<std::string> records(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::vector<const ReverseDictionaryEntry*>& group = by_key[keys[i]];
    std::vector<std::unique_ptr<Token>> tokens;
    std::vector<TokenInfo> infos;
    for (const ReverseDictionaryEntry* entry : group) {
      tokens.push_back(std::make_unique<Token>());
      Token* token = tokens.back().get();
      token->key = entry->key;
      token->value = entry->value;
      token->cost = entry->cost;
      token->lid = entry->lid;
      token->rid = entry->rid;
      TokenInfo info(token);
      std::string value;
      codec.EncodeValue(entry->value, &value);
      info.id_in_value_trie = value_ids[value];
      const auto pos = std::find(frequent_pos.begin(), frequent_pos.end(),
                                 (uint32_t{entry->lid} << 16) | entry->rid);
      if (pos != frequent_pos.end()) {
        info.pos_type = TokenInfo::POS_FREQUENT;
        info.id_in_frequent_pos_map =
            static_cast<int32_t>(pos - frequent_pos.begin());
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
