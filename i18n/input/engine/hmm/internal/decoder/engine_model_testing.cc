#include "i18n/input/engine/hmm/internal/decoder/engine_model_testing.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>

#include "file/path/path.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace engine_model_testing {
namespace {

constexpr char kTokenDictionaryFile[] = "tokens.dic";
constexpr char kSystemDictionaryFile[] = "system.dic";
constexpr char kLanguageModelFile[] = "lm.bin";

// Ids 1 and up in this order.
const std::vector<std::string>& ModelTokens() {
  static const auto* const tokens =
      new std::vector<std::string>{"a", "b", "c", "{", "}"};
  return *tokens;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string TokenDictionaryFileBytes() {
  std::vector<token_dictionary_testing::TestToken> tokens;
  for (const std::string& token : ModelTokens()) {
    tokens.push_back({token, TokenIdOf(token)});
  }
  token_dictionary_testing::TokenDictionaryParts parts;
  if (!token_dictionary_testing::BuildTokenDictionaryParts(tokens, &parts)) {
    return "";
  }
  token_dictionary_testing::TestTokenDictionaryOptions options;
  options.language = kTokenLanguage;
  return token_dictionary_testing::TokenDictionaryBytes(parts, options);
}

// A word's value payload: its value cost code 0, then its language-model
// id in three little-endian bytes.
std::string LmWordIdPayload(uint32_t lm_word_id) {
  std::string payload(1, '\0');
  for (int shift = 0; shift < 24; shift += 8) {
    payload.push_back(static_cast<char>((lm_word_id >> shift) & 0xFF));
  }
  return payload;
}

std::string SystemDictionaryFileBytes(const std::vector<ModelWord>& words) {
  std::vector<std::string> keys;
  for (const ModelWord& word : words) keys.push_back(KeyOf(word.tokens));
  std::vector<DictionaryBuilderInterface::Entry> entries;
  for (size_t i = 0; i < words.size(); ++i) {
    entries.emplace_back(
        keys[i], words[i].word,
        storage_testing::ChunkOfBytes(std::string(1, words[i].cost_code)),
        MemoryChunk());
  }
  // The dictionary keeps a value's payload with the value's own entry, and
  // all payloads have one size: once a word has a language-model id, every
  // word gets that entry.
  const bool with_lm_word_ids =
      std::any_of(words.begin(), words.end(),
                  [](const ModelWord& word) { return word.lm_word_id != 0; });
  std::set<std::string> identity_words;
  for (const ModelWord& word : words) {
    if (!with_lm_word_ids || !identity_words.insert(word.word).second) {
      continue;
    }
    entries.emplace_back(
        word.word, word.word,
        storage_testing::ChunkOfBytes(std::string(1, '\0')),
        storage_testing::ChunkOfBytes(LmWordIdPayload(word.lm_word_id)));
  }
  DictionaryBuilderInterface::Options options;
  options.key_set_options.trie_type = "MarisaTrie";
  options.value_set_options.trie_type = "MarisaTrie";
  const std::unique_ptr<DictionaryInterface> dictionary(
      dictionary_builder_utils::BuildDictionary("SingleTrieStaticDictionary",
                                                options, &entries));
  if (dictionary == nullptr) return "";
  return storage_testing::StoredBytes(*dictionary);
}

proto::DataInfo DataEntry(const std::string& id, const std::string& type_name,
                          const std::string& file) {
  proto::DataInfo entry;
  entry.set_data_id(id);
  entry.set_data_type(proto::SPECIFIED_TYPE_NAME);
  entry.set_type_name(type_name);
  entry.set_location_type(proto::RELATIVE_PATH_LOCATION);
  entry.set_data_path(file);
  return entry;
}

}  // namespace

uint64_t TokenIdOf(const std::string& token) {
  const std::vector<std::string>& tokens = ModelTokens();
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] == token) return i + 1;
  }
  return 0;
}

std::string KeyOf(const std::vector<std::string>& tokens) {
  std::string key;
  for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
    token_coding_utils::AppendVarintTokenCode(TokenIdOf(*it), &key);
  }
  return key;
}

proto::SettingScheme EngineModelSettingScheme(
    const EngineModelOptions& options) {
  proto::SettingScheme scheme;
  scheme.set_engine_id(kEngineId);
  scheme.mutable_token_dictionary_data_setting()->add_token_dictionary_data_id(
      kTokenDictionaryId);
  proto::DictionaryDataSetting::Item* const system =
      scheme.mutable_decoding_dictionary_data_setting()->add_item();
  system->set_dictionary_type(proto::DictionaryDataSetting::SYSTEM_DICTIONARY);
  system->set_data_id(kSystemDictionaryId);
  system->set_data_source_type(proto::SYSTEM_DICTIONARY);
  if (options.predicts_from_system_dictionary) {
    *scheme.mutable_prediction_dictionary_data_setting()->add_item() = *system;
  }

  if (options.language_model.has_value()) {
    scheme.mutable_language_model_data_setting()->add_data_id(
        kLanguageModelId);
  }

  proto::DecoderSetting* const decoder = scheme.mutable_decoder_setting();
  if (!options.token_decoder_name.empty()) {
    decoder->mutable_token_decoder_setting()->set_token_decoder_name(
        options.token_decoder_name);
  }
  decoder->set_max_input_length(options.max_input_length);
  decoder->set_max_input_lattice_in_edges(8);
  decoder->set_max_token_lattice_in_edges(8);
  decoder->set_max_state_lattice_in_edges(8);
  // Enough for the two-word Viterbi candidates to survive.
  decoder->set_max_viterbi_candidates(5);
  decoder->set_viterbi_nodes_per_vertex(options.viterbi_nodes_per_vertex);
  decoder->set_max_states_per_vertex(8);
  decoder->add_sub_state_decoder_setting()->set_type(
      proto::SubStateDecoderSetting::DICTIONARY_STATE_DECODER);
  proto::CandidateSeparatorRule* const rule =
      decoder->add_candidate_separator_rule();
  rule->set_previous_language(kTokenLanguage);
  rule->set_next_language(kTokenLanguage);
  rule->set_separator(" ");
  if (options.word_boundary_tags) {
    decoder->set_use_word_boundary_tags(true);
    decoder->set_insert_word_boundary_tags(true);
  }
  if (!options.input_normalizer.empty()) {
    decoder->set_token_encoding(options.input_normalizer);
  }
  return scheme;
}

bool WriteEngineModel(const std::string& directory,
                      const EngineModelOptions& options) {
  std::vector<ModelWord> words = {{{"a", "b"}, "AB"}, {{"c"}, "C"}};
  words.insert(words.end(), options.extra_words.begin(),
               options.extra_words.end());
  const std::string token_dictionary = TokenDictionaryFileBytes();
  const std::string system_dictionary = SystemDictionaryFileBytes(words);
  if (token_dictionary.empty() || system_dictionary.empty()) return false;

  proto::DataScheme data_scheme;
  *data_scheme.add_data_info() =
      DataEntry(kTokenDictionaryId, "TokenDictionary", kTokenDictionaryFile);
  *data_scheme.add_data_info() = DataEntry(
      kSystemDictionaryId, "SingleTrieStaticDictionary", kSystemDictionaryFile);
  if (options.language_model.has_value()) {
    *data_scheme.add_data_info() = DataEntry(
        kLanguageModelId, "ArrayBigramModelReader", kLanguageModelFile);
    if (!WriteBytes(file::JoinPath(directory, kLanguageModelFile),
                    language_model_testing::ArrayBigramModelBytes(
                        *options.language_model))) {
      return false;
    }
  }

  return WriteBytes(file::JoinPath(directory, kTokenDictionaryFile),
                    token_dictionary) &&
         WriteBytes(file::JoinPath(directory, kSystemDictionaryFile),
                    system_dictionary) &&
         WriteBytes(file::JoinPath(directory, kDataSchemeFile),
                    data_scheme.SerializeAsString()) &&
         WriteBytes(file::JoinPath(directory, kSettingSchemeFile),
                    EngineModelSettingScheme(options).SerializeAsString());
}

}  // namespace engine_model_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
