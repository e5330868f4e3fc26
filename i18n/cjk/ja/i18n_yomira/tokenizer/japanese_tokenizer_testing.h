// A small writer-made tokenizer model for tests: thirteen part-of-speech
// ids, a zero connection matrix, a few kanji-number tables and the
// dictionary entries a test gives.
#ifndef I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_JAPANESE_TOKENIZER_TESTING_H_
#define I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_JAPANESE_TOKENIZER_TESTING_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/japanese_tokenizer.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/reverse_dictionary_codec.h"
#include "i18n/cjk/ja/i18n_yomira/writer/tokenizer_model_writer.h"

namespace i18n_yomira {
namespace tokenizer {

enum TestPosId : uint16_t {
  kTestBoundaryId = 0,
  kTestUnknownId = 1,
  kTestNumberId = 2,
  kTestKanjiNumberId = 3,
  kTestManId = 4,
  kTestKeiId = 5,
  kTestOkuId = 6,
  kTestChoId = 7,
  kTestSenId = 8,
  kTestHyakuId = 9,
  kTestCounterSuffixId = 10,
  kTestNounId = 11,
  kTestParticleId = 12,  // in range list 0
  kTestPosIdCount = 13,
};

inline writer::TokenizerModelContents SmallTokenizerModel(
    std::vector<writer::ReverseDictionaryEntry> entries) {
  writer::TokenizerModelContents model;
  model.entries = std::move(entries);
  // The container wants a non-empty frequent-POS table.
  model.frequent_pos = {(uint32_t{kTestNounId} << 16) | kTestNounId};
  model.connection.assign(kTestPosIdCount,
                          std::vector<int>(kTestPosIdCount, 0));
  model.default_costs.assign(kTestPosIdCount, 0);
  writer::EmbeddedDataSetContents& tables = model.tables;
  for (int id = 0; id < kTestPosIdCount; ++id) {
    tables.pos_strings.push_back("pos" + std::to_string(id));
  }
  tables.rule_ids.assign(28, 0);
  tables.rule_ids[1] = kTestUnknownId;
  tables.rule_ids[4] = kTestNumberId;
  tables.rule_ids[5] = kTestManId;
  tables.rule_ids[6] = kTestKeiId;
  tables.rule_ids[7] = kTestOkuId;
  tables.rule_ids[8] = kTestChoId;
  tables.rule_ids[9] = kTestSenId;
  tables.rule_ids[10] = kTestHyakuId;
  tables.rule_ids[11] = kTestKanjiNumberId;
  tables.rule_ids[27] = kTestCounterSuffixId;
  tables.pos_ranges.resize(28);
  tables.pos_ranges[0] = {{kTestParticleId, kTestParticleId}};
  tables.pos_ranges[27] = {{kTestCounterSuffixId, kTestCounterSuffixId}};
  // Readings by token id.
  tables.kanji_number_readings = {"いち",   "さん", "に",   "はち",   "じゅう",
                                  "ひゃく", "せん", "まん", "びゃく", "ほん"};
  tables.kanji_number_digits = {{"一", 0}, {"三", 1}, {"二", 2}, {"八", 3}};
  std::sort(tables.kanji_number_digits.begin(),
            tables.kanji_number_digits.end());
  tables.kanji_number_small_units = {{"千", 6}, {"百", 5}, {"十", 4}};
  tables.kanji_number_large_units = {{"万", 7}};
  tables.kanji_number_euphonic_rules = {{(1u << 16) | 5, (1u << 16) | 8}};
  tables.kanji_number_counter_suffixes = {{"本", 9}};
  return model;
}

// Bytes at a 4-byte aligned address, as the tokenizer reads them.
class AlignedModelBytes {
 public:
  explicit AlignedModelBytes(absl::string_view bytes)
      : words_((bytes.size() + 3) / 4), size_(bytes.size()) {
    if (size_ != 0) std::memcpy(words_.data(), bytes.data(), size_);
  }
  const char* data() const {
    return reinterpret_cast<const char*>(words_.data());
  }
  size_t size() const { return size_; }

 private:
  std::vector<uint32_t> words_;
  size_t size_;
};

// A tokenizer over `model` (written into `*bytes`, which must outlive it).
inline absl::StatusOr<std::unique_ptr<JapaneseTokenizer>> CreateTestTokenizer(
    const writer::TokenizerModelContents& model,
    std::unique_ptr<AlignedModelBytes>* bytes) {
  absl::StatusOr<std::string> blob = writer::WriteTokenizerModel(model);
  if (!blob.ok()) return blob.status();
  *bytes = std::make_unique<AlignedModelBytes>(*blob);
  return JapaneseTokenizer::Create((*bytes)->data(), (*bytes)->size(),
                                   std::make_unique<ReverseDictionaryCodec>());
}

}  // namespace tokenizer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_JAPANESE_TOKENIZER_TESTING_H_
