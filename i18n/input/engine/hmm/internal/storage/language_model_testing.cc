#include "i18n/input/engine/hmm/internal/storage/language_model_testing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "absl/log/check.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/simple_array.h"
#include "i18n/input/engine/hmm/internal/storage/word_id_table.h"
#include "i18n/input/engine/hmm/proto/language_model_params.pb.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace language_model_testing {
namespace {

template <typename T>
void AppendLittleEndian(T value, std::string* bytes) {
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  bytes->append(raw, sizeof(T));
}

template <typename T>
void AppendAll(const std::vector<T>& values, std::string* bytes) {
  for (const T value : values) AppendLittleEndian(value, bytes);
}

void PadTo8(std::string* bytes) {
  bytes->resize(buffer_utils::PaddedSize(bytes->size(), 8), '\0');
}

}  // namespace

WordIdTableDescription SmallWordIdTable() {
  WordIdTableDescription table;
  table.max_term_id = 6;
  table.sentence_start_id = 0;
  table.sentence_end_id = 1;
  table.unknown_word_id = 2;
  table.none_word_id = 6;
  table.unknown_not_in_test_vocabulary_id = 7;
  table.words = {{"a", 3}, {"b", 4}, {"c", 5}};
  return table;
}

std::string WordIdTableBytes(const WordIdTableDescription& table) {
  WordIDTable words(table.with_class_ids);
  const uint32_t ids[] = {
      table.max_term_id,     table.sentence_start_id,
      table.sentence_end_id, table.unknown_word_id,
      table.none_word_id,    table.unknown_not_in_test_vocabulary_id,
      table.first_class_id,  table.last_class_id};
  const int slots = table.with_class_ids ? 8 : 6;
  for (int slot = 0; slot < slots; ++slot) {
    CHECK(words.SetSpecialWordID(
        static_cast<WordIDTable::SpecialWordIDType>(slot), ids[slot]));
  }
  if (!table.words.empty()) CHECK(words.SetWordsWithID(table.words));
  const std::string bytes = engine_testing::StoredBytes(words);
  CHECK(!bytes.empty());
  return bytes;
}

std::string ArrayBigramModelBytes(const ArrayBigramModelDescription& model) {
  std::string bytes = WordIdTableBytes(model.words);
  const uint64_t vocabulary = uint64_t{model.words.max_term_id} + 1;
  std::string bigrams(vocabulary * vocabulary, '\xFF');
  for (const auto& [words, code] : model.bigram_codes) {
    bigrams.at(words.first * vocabulary + words.second) =
        static_cast<char>(code);
  }
  std::string unigrams(vocabulary, '\xFF');
  for (const auto& [word, code] : model.unigram_codes) {
    unigrams.at(word) = static_cast<char>(code);
  }
  std::string backoffs(vocabulary, '\xFF');
  for (const auto& [word, code] : model.backoff_codes) {
    backoffs.at(word) = static_cast<char>(code);
  }
  return bytes + bigrams + unigrams + backoffs;
}

BigramDataSection MakeBigramDataSection(const BigramModelDescription& model) {
  BigramDataSection section;
  section.default_unigram_code = model.default_unigram_code;
  section.default_backoff_code = model.default_backoff_code;
  section.unigram_codes.assign(model.entry_count, 255);
  section.backoff_codes.assign(model.entry_count, 255);
  for (const auto& [word, code] : model.unigram_codes) {
    section.unigram_codes.at(word) = code;
  }
  for (const auto& [word, code] : model.backoff_codes) {
    section.backoff_codes.at(word) = code;
  }
  // Ordered by preceding word, then successor: each word's list ascends.
  auto bigram = model.bigram_codes.begin();
  for (uint32_t word = 0; word < model.entry_count; ++word) {
    for (; bigram != model.bigram_codes.end() && bigram->first.first == word;
         ++bigram) {
      section.successor_ids.push_back(bigram->first.second);
      section.bigram_codes.push_back(bigram->second);
    }
    section.bigram_offsets.push_back(
        static_cast<uint32_t>(section.successor_ids.size()));
  }
  CHECK(bigram == model.bigram_codes.end())
      << "a bigram's preceding word is beyond the entries";
  return section;
}

std::string BigramDataSectionBytes(const BigramDataSection& section) {
  std::string bytes;
  AppendLittleEndian(static_cast<uint32_t>(section.bigram_offsets.size()),
                     &bytes);
  AppendAll(section.bigram_offsets, &bytes);
  AppendLittleEndian(section.default_unigram_code, &bytes);
  AppendLittleEndian(section.default_backoff_code, &bytes);
  AppendAll(section.unigram_codes, &bytes);
  AppendAll(section.backoff_codes, &bytes);
  AppendAll(section.successor_ids, &bytes);
  AppendAll(section.bigram_codes, &bytes);
  PadTo8(&bytes);
  return bytes + section.magic;
}

std::string BigramModelBytes(const WordIdTableDescription& words,
                             const BigramModelDescription& model) {
  return WordIdTableBytes(words) +
         BigramDataSectionBytes(MakeBigramDataSection(model));
}

std::string ClassNGramModelBytes(const ClassNGramModelDescription& model) {
  proto::ClassNGramModelMetadata metadata;
  metadata.set_internal_model_type(model.internal_model_type);
  const std::string serialized = metadata.SerializeAsString();
  std::string bytes;
  AppendLittleEndian(static_cast<uint32_t>(serialized.size()), &bytes);
  bytes += serialized;
  PadTo8(&bytes);
  const size_t map_start = bytes.size();
  AppendLittleEndian(static_cast<uint32_t>(model.class_offsets.size() - 1),
                     &bytes);
  AppendLittleEndian(model.first_class_id, &bytes);
  AppendLittleEndian(model.class_num, &bytes);
  AppendAll(model.class_offsets, &bytes);
  AppendAll(model.in_class_codes, &bytes);
  bytes.resize(
      map_start + buffer_utils::PaddedSize(bytes.size() - map_start, 8), '\0');
  return bytes + model.internal_model;
}

std::string ComposedModelBytes(const ComposedModelDescription& model) {
  std::vector<const std::string*> parts = {&model.primary};
  for (const ComposedSubModel& sub_model : model.ancillary) {
    parts.push_back(&sub_model.bytes);
  }
  std::string table;
  AppendLittleEndian(static_cast<uint32_t>(model.ancillary.size()), &table);
  std::string body;
  uint64_t offset =
      buffer_utils::PaddedSize(12 + 20 * model.ancillary.size(), 8);
  for (size_t i = 0; i < parts.size(); ++i) {
    AppendLittleEndian(static_cast<uint32_t>(offset), &table);
    AppendLittleEndian(static_cast<uint32_t>(parts[i]->size()), &table);
    if (i > 0) {
      const ComposedSubModel& sub_model = model.ancillary[i - 1];
      AppendLittleEndian(sub_model.first_word_id, &table);
      AppendLittleEndian(sub_model.last_word_id, &table);
      AppendLittleEndian(sub_model.class_word_id, &table);
    }
    body += *parts[i];
    PadTo8(&body);
    offset = buffer_utils::PaddedSize(12 + 20 * model.ancillary.size(), 8) +
             body.size();
  }
  PadTo8(&table);
  return table + body;
}

std::string DoubleLevelModelBytes(const std::string& serialized_params,
                                  const std::string& high_level_model,
                                  const std::string& low_level_model) {
  std::string bytes;
  AppendLittleEndian(static_cast<uint32_t>(serialized_params.size()), &bytes);
  bytes += serialized_params;
  PadTo8(&bytes);
  for (const std::string* model : {&high_level_model, &low_level_model}) {
    AppendLittleEndian(static_cast<uint64_t>(model->size()), &bytes);
    bytes += *model;
    PadTo8(&bytes);
  }
  return bytes;
}

LoudsNgramModelImage MakeLoudsNgramModelImage(
    const LoudsNgramModelDescription& model) {
  LoudsNgramModelImage image;
  image.words = model.words;
  std::set<std::vector<uint32_t>> all;
  if (model.words.max_term_id != kUnsetWordId) {
    for (uint32_t word = 0; word <= model.words.max_term_id; ++word) {
      all.insert({word});
    }
  }
  for (const auto& [ngram, code] : model.ngram_codes) {
    for (size_t n = 1; n <= ngram.size(); ++n) {
      all.insert(std::vector<uint32_t>(ngram.begin(), ngram.begin() + n));
    }
  }
  // Level order: by length, then by words, as the trie numbers its nodes.
  std::vector<std::vector<uint32_t>> paths(all.begin(), all.end());
  std::stable_sort(paths.begin(), paths.end(),
                   [](const std::vector<uint32_t>& a,
                      const std::vector<uint32_t>& b) {
                     return a.size() < b.size();
                   });
  size_t longest = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    image.nodes[paths[i]] = static_cast<uint32_t>(i + 1);
    longest = std::max(longest, paths[i].size());
  }
  const int max_order =
      model.max_order > 0 ? model.max_order : static_cast<int>(longest);
  uint32_t last_history_node_id = 0;
  image.ngram_codes.assign(paths.size() + 1, 255);
  image.backoff_nodes.assign(paths.size() + 1, 0);
  for (const auto& path : paths) {
    const uint32_t node = image.nodes[path];
    if (static_cast<int>(path.size()) < max_order) {
      last_history_node_id = std::max(last_history_node_id, node);
    }
    const auto code = model.ngram_codes.find(path);
    if (code != model.ngram_codes.end()) image.ngram_codes[node] = code->second;
    const auto shorter =
        image.nodes.find(std::vector<uint32_t>(path.begin() + 1, path.end()));
    if (shorter != image.nodes.end()) image.backoff_nodes[node] = shorter->second;
  }
  image.backoff_codes.assign(last_history_node_id + 1, 0);
  for (const auto& [ngram, code] : model.backoff_codes) {
    const uint32_t node = image.nodes.at(ngram);
    if (node <= last_history_node_id) image.backoff_codes[node] = code;
  }
  image.trie = louds_trie_testing::BuildLoudsTrieImage(paths);
  image.metadata.set_max_order(max_order);
  image.metadata.set_last_history_node_id(
      static_cast<int32_t>(last_history_node_id));
  if (model.apply_unk_penalty) image.metadata.set_apply_unk_penalty(true);
  if (model.with_unk_penalty) {
    image.metadata.set_unk_penalty(model.unk_penalty);
  }
  return image;
}

LoudsNgramModelDescription SmallLoudsNgramModel() {
  LoudsNgramModelDescription model;
  model.words = SmallWordIdTable();
  for (uint32_t word = 0; word <= 6; ++word) {
    model.ngram_codes[{word}] = static_cast<uint8_t>(10 * word + 5);
  }
  model.ngram_codes[{0, 3}] = 30;
  model.ngram_codes[{3, 4}] = 40;
  model.ngram_codes[{3, 5}] = 50;
  model.ngram_codes[{4, 5}] = 60;
  model.ngram_codes[{0, 3, 4}] = 20;
  model.ngram_codes[{3, 4, 5}] = 25;
  model.backoff_codes = {
      {{0}, 11}, {{3}, 7}, {{4}, 9}, {{0, 3}, 13}, {{3, 4}, 15}};
  return model;
}

LoudsReverseNgramModelDescription SmallLoudsReverseNgramModel() {
  LoudsReverseNgramModelDescription model;
  model.words = SmallWordIdTable();
  for (uint32_t word = 0; word <= 5; ++word) {
    model.ngram_codes[{word}] = static_cast<uint8_t>(10 + 2 * word);
  }
  model.ngram_codes[{0, 3}] = 34;
  model.ngram_codes[{3, 4}] = 30;
  model.ngram_codes[{3, 6}] = 36;
  model.ngram_codes[{4, 5}] = 32;
  model.ngram_codes[{0, 3, 4}] = 40;
  model.ngram_codes[{3, 4, 5}] = 42;
  model.backoff_codes = {
      {{3}, 5}, {{4}, 6}, {{0}, 7}, {{0, 3}, 8}, {{3, 4}, 9}};
  return model;
}

namespace {

std::string LoudsMetadataBytes(const proto::LoudsNGramModelMetadata& metadata) {
  const std::string serialized = metadata.SerializeAsString();
  std::string bytes;
  AppendLittleEndian(static_cast<uint32_t>(serialized.size()), &bytes);
  bytes += serialized;
  PadTo8(&bytes);
  return bytes;
}

std::string CodeChunkBytes(const std::vector<uint8_t>& codes) {
  std::string bytes;
  AppendLittleEndian(static_cast<uint64_t>(codes.size()), &bytes);
  AppendAll(codes, &bytes);
  PadTo8(&bytes);
  return bytes;
}

}  // namespace

template <typename EdgeArray>
std::string LoudsNgramModelBytes(const LoudsNgramModelImage& image) {
  return LoudsMetadataBytes(image.metadata) +
         CodeChunkBytes(image.ngram_codes) +
         CodeChunkBytes(image.backoff_codes) +
         louds_trie_testing::StoredLoudsTrieOf<EdgeArray>(image.trie) +
         engine_testing::StoredBytes(FlatVector<32>(image.backoff_nodes)) +
         WordIdTableBytes(image.words);
}

LoudsReverseNgramModelImage MakeLoudsReverseNgramModelImage(
    const LoudsReverseNgramModelDescription& model) {
  LoudsReverseNgramModelImage image;
  image.words = model.words;
  // Trie paths: contexts read from the most recent word back.
  std::set<std::vector<uint32_t>> reversed;
  for (const auto& [ngram, code] : model.ngram_codes) {
    const std::vector<uint32_t> context(ngram.rbegin() + 1, ngram.rend());
    for (size_t n = 1; n <= context.size(); ++n) {
      reversed.insert(std::vector<uint32_t>(context.begin(),
                                            context.begin() + n));
    }
  }
  std::vector<std::vector<uint32_t>> paths(reversed.begin(), reversed.end());
  std::stable_sort(paths.begin(), paths.end(),
                   [](const std::vector<uint32_t>& a,
                      const std::vector<uint32_t>& b) {
                     return a.size() < b.size();
                   });
  image.nodes[{}] = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    image.nodes[std::vector<uint32_t>(paths[i].rbegin(), paths[i].rend())] =
        static_cast<uint32_t>(i + 1);
  }
  const size_t node_count = paths.size() + 1;
  std::vector<std::map<uint32_t, uint8_t>> runs(node_count);
  for (const auto& [ngram, code] : model.ngram_codes) {
    const std::vector<uint32_t> context(ngram.begin(), ngram.end() - 1);
    runs[image.nodes.at(context)][ngram.back()] = code;
  }
  image.backoff_codes.assign(node_count, 0);
  for (const auto& [context, code] : model.backoff_codes) {
    image.backoff_codes[image.nodes.at(context)] = code;
  }
  for (const auto& run : runs) {
    image.run_lengths.push_back(static_cast<uint32_t>(run.size()));
    for (const auto& [word, code] : run) {
      image.last_words.push_back(word);
      image.ngram_codes.push_back(code);
    }
  }
  image.trie = louds_trie_testing::BuildLoudsTrieImage(paths);
  image.metadata.set_max_order(model.max_order);
  if (model.with_unk_penalty) {
    image.metadata.set_unk_penalty(model.unk_penalty);
  }
  return image;
}

template <typename LastWordArray>
std::string LoudsReverseNgramModelBytes(
    const LoudsReverseNgramModelImage& image) {
  std::string last_words;
  if constexpr (std::is_same_v<LastWordArray, FlatVector<32>>) {
    last_words = engine_testing::StoredBytes(FlatVector<32>(image.last_words));
  } else {
    last_words = louds_trie_testing::StoredSimpleArray<
        typename LastWordArray::value_type>(image.last_words);
  }
  std::string run_lengths =
      engine_testing::StoredBytes(FlatVector<32>(image.run_lengths));
  if (image.announced_run_count.has_value()) {
    // The count is the first field of the stored vector.
    const uint32_t count = *image.announced_run_count;
    std::memcpy(run_lengths.data(), &count, sizeof(count));
  }
  return LoudsMetadataBytes(image.metadata) +
         CodeChunkBytes(image.backoff_codes) + run_lengths + last_words + CodeChunkBytes(image.ngram_codes) +
         louds_trie_testing::StoredLoudsTrieOf<LastWordArray>(image.trie) +
         WordIdTableBytes(image.words);
}

template std::string LoudsReverseNgramModelBytes<SimpleArray<unsigned char>>(
    const LoudsReverseNgramModelImage&);
template std::string LoudsReverseNgramModelBytes<SimpleArray<unsigned short>>(
    const LoudsReverseNgramModelImage&);
template std::string LoudsReverseNgramModelBytes<FlatVector<32>>(
    const LoudsReverseNgramModelImage&);

template std::string LoudsNgramModelBytes<SimpleArray<unsigned char>>(
    const LoudsNgramModelImage&);
template std::string LoudsNgramModelBytes<SimpleArray<unsigned short>>(
    const LoudsNgramModelImage&);
template std::string LoudsNgramModelBytes<FlatVector<32>>(
    const LoudsNgramModelImage&);

}  // namespace language_model_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
