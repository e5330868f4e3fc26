// The language-model readers as the data manager makes them, by registered
// name: empty ones, and damaged models refused with an INTERNAL status or
// served with the default codes, never read outside their bytes (run under
// the address sanitizer).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/quantizer.h"
#include "i18n/input/engine/hmm/internal/storage/simple_array.h"
#include "i18n/input/engine/hmm/internal/storage/registerer_model_factory.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "util/task/status_matchers.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::i18n_input::engine::engine_testing::ChunkOfBytes;
using ::i18n_input::engine::storage_utils::DataModelFactory;
namespace lm_testing = ::i18n_input::engine::hmm::language_model_testing;
using ::util::testing::StatusIs;

// Three entries; word 0 has successors 3 and 4, word 2 has 5.
lm_testing::BigramDataSection DamageTestSection() {
  lm_testing::BigramModelDescription model;
  model.entry_count = 3;
  model.bigram_codes = {{{0, 3}, 10}, {{0, 4}, 20}, {{2, 5}, 30}};
  return lm_testing::MakeBigramDataSection(model);
}

std::string DamageTestBigram(const lm_testing::BigramDataSection& section) {
  return lm_testing::WordIdTableBytes(lm_testing::SmallWordIdTable()) +
         lm_testing::BigramDataSectionBytes(section);
}

absl::StatusOr<size_t> LoadByName(
    const std::string& name, const std::string& bytes,
    std::unique_ptr<LanguageModelReaderBase>* lm) {
  std::unique_ptr<DataModelInterface> model(
      DataModelFactory::CreateByTypeName(name));
  if (model == nullptr) return absl::NotFoundError(name);
  const absl::StatusOr<size_t> loaded =
      model->LoadFromMemoryChunk(ChunkOfBytes(bytes), "");
  lm->reset(dynamic_cast<LanguageModelReaderBase*>(model.release()));
  return loaded;
}

TEST(EmptyLanguageModelTest, HasNoVocabularyBeforeLoading) {
  for (const char* name :
       {"ArrayBigramModel", "BigramModel", "ClassBigramModel",
        "ClassNGramModel", "Louds8NgramModel", "Louds16NgramModel",
        "CompactLoudsNgramModel", "LoudsReverse8NgramModel",
        "LoudsReverse16NgramModel", "CompactLoudsReverseNgramModel"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<DataModelInterface> model(
        DataModelFactory::CreateByTypeName(name));
    const auto* lm = dynamic_cast<LanguageModelReaderBase*>(model.get());
    ASSERT_NE(lm, nullptr);
    EXPECT_EQ(lm->VocSize(), 0);
    for (const uint32_t id :
         {lm->MaxTermID(), lm->SentenceStartID(), lm->SentenceEndID(),
          lm->UnkID(), lm->NoneID(), lm->UnkNotInTestvocID()}) {
      EXPECT_EQ(id, 0xFFFFFFFFu);
    }
  }
}

// Each LOUDS kind made by its alias reads the labels of its width.
TEST(LoudsNgramModelKindsTest, EachKindReadsItsLabels) {
  const lm_testing::LoudsNgramModelImage forward =
      lm_testing::MakeLoudsNgramModelImage(lm_testing::SmallLoudsNgramModel());
  lm_testing::LoudsReverseNgramModelDescription reverse_model =
      lm_testing::SmallLoudsReverseNgramModel();
  reverse_model.with_unk_penalty = true;
  reverse_model.unk_penalty = -3.0f;
  const lm_testing::LoudsReverseNgramModelImage reverse =
      lm_testing::MakeLoudsReverseNgramModelImage(reverse_model);
  const Quantizer quantizer;
  struct Case {
    const char* name;
    std::string bytes;
    float trigram_score;  // of (0, 3, 4)
    float unk_score;
  };
  const Case cases[] = {
      {"Louds8NgramModel",
       lm_testing::LoudsNgramModelBytes<SimpleArray<uint8_t>>(forward),
       -quantizer.Decode(20), -quantizer.Decode(25)},
      {"Louds16NgramModel",
       lm_testing::LoudsNgramModelBytes<SimpleArray<uint16_t>>(forward),
       -quantizer.Decode(20), -quantizer.Decode(25)},
      {"CompactLoudsNgramModel",
       lm_testing::LoudsNgramModelBytes<FlatVector<32>>(forward),
       -quantizer.Decode(20), -quantizer.Decode(25)},
      {"LoudsReverse8NgramModel",
       lm_testing::LoudsReverseNgramModelBytes<SimpleArray<uint8_t>>(reverse),
       -quantizer.Decode(40), -quantizer.Decode(14) - 3.0f},
      {"LoudsReverse16NgramModel",
       lm_testing::LoudsReverseNgramModelBytes<SimpleArray<uint16_t>>(reverse),
       -quantizer.Decode(40), -quantizer.Decode(14) - 3.0f},
      {"CompactLoudsReverseNgramModel",
       lm_testing::LoudsReverseNgramModelBytes<FlatVector<32>>(reverse),
       -quantizer.Decode(40), -quantizer.Decode(14) - 3.0f},
  };
  const uint32_t trigram[] = {0, 3, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<LanguageModelReaderBase> lm;
    ASSERT_TRUE(LoadByName(c.name, c.bytes, &lm).ok());
    EXPECT_EQ(lm->LMType(), c.name);
    EXPECT_FLOAT_EQ(lm->LookupNGram(trigram, 3, nullptr, nullptr),
                    c.trigram_score);
    EXPECT_FLOAT_EQ(lm->Lookup(0, 2, nullptr, nullptr), c.unk_score);
  }
}

TEST(DamagedLanguageModelTest, RefusedWithTheirStatuses) {
  lm_testing::BigramDataSection decreasing = DamageTestSection();
  decreasing.bigram_offsets = {2, 1, 3};
  lm_testing::BigramDataSection past_tables = DamageTestSection();
  past_tables.bigram_offsets.back() = 40;
  lm_testing::BigramDataSection negative_count = DamageTestSection();
  negative_count.bigram_offsets.back() = 0x80000000;

  lm_testing::ArrayBigramModelDescription unset_max;
  unset_max.words = lm_testing::SmallWordIdTable();
  unset_max.words.max_term_id = 0xFFFFFFFF;

  lm_testing::ClassNGramModelDescription class_model;
  class_model.class_offsets = {0, 0, 0};
  class_model.in_class_codes = {0, 0, 0};
  lm_testing::WordIdTableDescription class_words =
      lm_testing::SmallWordIdTable();
  class_words.words.clear();
  class_words.with_class_ids = true;
  class_words.first_class_id = 3;
  class_words.last_class_id = 3;
  class_model.internal_model =
      lm_testing::WordIdTableBytes(class_words) +
      lm_testing::BigramDataSectionBytes(DamageTestSection());
  const std::string class_bytes = lm_testing::ClassNGramModelBytes(class_model);

  struct Case {
    std::string description;
    std::string name;
    std::string bytes;
    std::string message;
  };
  const std::string kW2 =
      "[BigramModelReader] Insufficient data to load w2 index and conditional "
      "prob table.";
  const std::vector<Case> cases = {
      {"decreasing offsets", "BigramModel", DamageTestBigram(decreasing), kW2},
      {"successor list past the tables", "SimpleBigramModel",
       DamageTestBigram(past_tables), kW2},
      {"negative bigram count", "BigramModelReader",
       DamageTestBigram(negative_count), kW2},
      {"array table with unset max term id", "ArrayBigramModel",
       lm_testing::WordIdTableBytes(unset_max.words) + std::string(64, '\0'),
       "[ArrayBigramModelReader] The word id table has no max term id."},
      {"class map cut inside its header", "ClassNGramModel",
       class_bytes.substr(0, 24 + 11),
       "[ClassNGramModelReader] Load word to class map failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    std::unique_ptr<LanguageModelReaderBase> lm;
    EXPECT_THAT(LoadByName(c.name, c.bytes, &lm),
                StatusIs(absl::StatusCode::kInternal, c.message));
  }
  std::unique_ptr<LanguageModelReaderBase> lm;
  EXPECT_TRUE(LoadByName("ClassNGramModel", class_bytes, &lm).ok());
}

// Without entries there are no bigrams: every word takes the defaults.
TEST(DamagedLanguageModelTest, BigramSectionWithoutEntries) {
  lm_testing::BigramDataSection empty;
  empty.default_unigram_code = 51;
  empty.default_backoff_code = 102;
  std::unique_ptr<LanguageModelReaderBase> lm;
  ASSERT_TRUE(LoadByName("BigramModel", DamageTestBigram(empty), &lm).ok());
  const uint32_t bigram[] = {0, 3};
  int found = -1;
  EXPECT_FLOAT_EQ(lm->LookupNGram(bigram, 1, nullptr, &found), -4.0f);
  EXPECT_EQ(found, 0);
  EXPECT_FLOAT_EQ(lm->LookupNGram(bigram, 2, nullptr, &found), -12.0f);
  EXPECT_EQ(found, 0);
  std::vector<uint32_t> next;
  int count = -1;
  lm->LookupNGramNextWordsContinuedBackoff(bigram, 1, 0, &count, &next, nullptr,
                                           nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(next.empty());
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
