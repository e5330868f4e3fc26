#include "i18n/input/engine/hmm/internal/storage/generation_model.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model_iterators.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_testing.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary_testing.h"
#include "i18n/input/engine/hmm/proto/setting_scheme.pb.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::i18n_input::engine::engine_testing::ChunkOfBytes;
using ::testing::ElementsAre;
using EntryData = GenerationModelInterface::EntryData;
using static_dictionary_testing::MakeSingleTrieStaticDictionary;
using static_dictionary_testing::TestDictionaryOptions;
using static_dictionary_testing::TestEntry;
using generation_model_testing::DictionaryItem;
using generation_model_testing::DictionarySettingOf;

constexpr char kEngine[] = "E";
constexpr char kUser[] = "u";

// A value payload: cost byte, lm word id, flag byte.
std::string ValuePayload(uint8_t cost, uint32_t lm_word_id, uint8_t flags) {
  std::string bytes(8, '\0');
  bytes[0] = static_cast<char>(cost);
  bytes[1] = static_cast<char>(lm_word_id & 0xFF);
  bytes[2] = static_cast<char>((lm_word_id >> 8) & 0xFF);
  bytes[3] = static_cast<char>((lm_word_id >> 16) & 0xFF);
  bytes[4] = static_cast<char>(flags);
  return bytes;
}

bool HasMessage(const absl::CaptureLogSink& capture, const std::string& text) {
  for (const std::string& message : capture.Messages()) {
    if (message.find(text) != std::string::npos) return true;
  }
  return false;
}

class GenerationModelTest : public ::testing::Test {
 protected:
  GenerationModelTest()
      : model_(&data_manager_, &setting_manager_, kEngine, kUser,
               proto::DECODING_DICTIONARY_DATA_SETTING) {}

  TaggedRefcountedPtr<DataModelInterface>* AddStatic(
      const std::string& id, const std::vector<TestEntry>& entries,
      const TestDictionaryOptions& options = TestDictionaryOptions()) {
    auto dictionary = MakeSingleTrieStaticDictionary(entries, options);
    EXPECT_NE(dictionary, nullptr);
    return data_manager_.Add(id, std::move(dictionary));
  }
  // A user dictionary whose pairs have the counts given.
  UserDictionary* AddUser(
      const std::string& id,
      const std::vector<std::pair<std::pair<std::string, std::string>, int>>&
          pairs) {
    std::unique_ptr<UserDictionary> dictionary =
        user_dictionary_testing::NewUserDictionary("DoubleTrieUserDictionary");
    EXPECT_NE(dictionary, nullptr);
    if (dictionary == nullptr) return nullptr;
    chunks_.push_back(std::make_unique<MemoryChunk>(
        ChunkOfBytes(user_dictionary_testing::UserDictionaryFile(
            "DoubleTrieUserDictionary", {}))));
    EXPECT_TRUE(dictionary->LoadFromMemoryChunk(*chunks_.back(), "").ok());
    for (const auto& [pair, count] : pairs) {
      EXPECT_TRUE(dictionary->InsertOrUpdate(pair.first, pair.second, count,
                                             true, true, false, 0));
    }
    UserDictionary* raw = dictionary.get();
    data_manager_.Add(id, std::move(dictionary));
    return raw;
  }
  void Configure(const std::vector<DictionaryItem>& items,
                 const proto::GenerationModelSetting& setting =
                     proto::GenerationModelSetting()) {
    model_.OnSettingChanged(proto::GENERATION_MODEL_SETTING,
                            setting.SerializeAsString());
    model_.OnSettingChanged(proto::DECODING_DICTIONARY_DATA_SETTING,
                            DictionarySettingOf(items));
    model_.UpdateInterpolationQuota();
  }
  // The merged entries of one token query, as "word" -> entry.
  std::vector<std::pair<std::string, EntryData>> TokenEntries(
      absl::string_view token, int category = -1) {
    std::vector<std::pair<std::string, EntryData>> result;
    auto iterator = model_.GetTokenIterator(DictionaryInterface::kExactMatch);
    if (!iterator->PushTokenString(category, token)) return result;
    for (; !iterator->Done(); iterator->Next()) {
      std::string word;
      EntryData entry;
      EXPECT_TRUE(iterator->GetWord(&word));
      EXPECT_TRUE(iterator->GetEntryData(&entry));
      result.emplace_back(word, entry);
    }
    return result;
  }

  generation_model_testing::InMemoryDataManager data_manager_;
  SettingManager setting_manager_;
  std::vector<std::unique_ptr<MemoryChunk>> chunks_;
  GenerationModel model_;
};

TEST(WordScoreInterpolatorTest, DefaultWeightsAndSystemOnlyScores) {
  WordScoreInterpolator interpolator;
  EXPECT_NEAR(interpolator.log_user_weight(), -9.6158724f, 1e-5);
  EXPECT_NEAR(interpolator.log_system_weight(), -0.1824282f, 1e-5);
  EXPECT_NEAR(interpolator.log_optional_weight(), -1.7916261f, 1e-5);
  // The expected values have six significant digits, so -20.1725 stands
  // for [-20.17255, -20.17245].
  const struct {
    float value;
    float expected;
    float tolerance;
  } cases[] = {{-5.0f, -5.18243f, 1e-5f},
               {0.0f, -0.18243f, 1e-5f},
               {-20.0f, -20.1725f, 5e-5f}};
  for (const auto& c : cases) {
    EntryData entry;
    entry.value_score = c.value;
    interpolator.InterpolateWordScore(&entry);
    EXPECT_NEAR(entry.word_score, c.expected, c.tolerance) << c.value;
  }
}

TEST(WordScoreInterpolatorTest, QuotaUpdates) {
  WordScoreInterpolator interpolator;
  interpolator.UpdateQuota(0);
  EXPECT_EQ(interpolator.quota(), 1u);
  interpolator.UpdateQuota(1000);
  const float user_weight = interpolator.log_user_weight();
  EXPECT_GT(user_weight, -9.6f);
  // beta = 0.2 / 3.2
  EXPECT_NEAR(user_weight, std::log(0.2f / 3.2f), 1e-5);
  interpolator.UpdateQuota(1000);
  EXPECT_EQ(interpolator.log_user_weight(), user_weight);
  interpolator.UpdateQuota(0);
  EXPECT_EQ(interpolator.quota(), 1u);
  EXPECT_NEAR(interpolator.log_user_weight(), -9.6158724f, 1e-5);
  interpolator.set_expected_prob_to_beat(0.5f);
  EXPECT_NEAR(interpolator.log_user_weight(), std::log(0.5f / 3.5f), 1e-5);
}

TEST(GenerationModelFunctionsTest, DataSourceMasks) {
  const std::pair<int32_t, uint32_t> cases[] = {
      {1, 2}, {2, 8}, {3, 4}, {4, 16}, {0, 1}, {5, 1}, {-1, 1}};
  for (const auto& [type, mask] : cases) {
    EXPECT_EQ(ConvertDataSourceTypeToMask(type), mask) << type;
  }
}

TEST(GenerationModelFunctionsTest, FastLogSpaceAdd) {
  EXPECT_NEAR(FastLogSpaceAdd(0.0f, -20.0f, -20.0f), 0.0f, 1e-6);
  for (float x : {-20.0f, -7.5f, -1.0f, 0.0f, 3.0f}) {
    EXPECT_NEAR(FastLogSpaceAdd(x, x, x), x + std::log(3.0f), 1e-4) << x;
  }
  const float a = -1.0f, b = -2.5f, c = -0.3f;
  const float expected = std::log(std::exp(a) + std::exp(b) + std::exp(c));
  const float orders[][3] = {{a, b, c}, {a, c, b}, {b, a, c},
                             {b, c, a}, {c, a, b}, {c, b, a}};
  for (const auto& order : orders) {
    EXPECT_NEAR(FastLogSpaceAdd(order[0], order[1], order[2]), expected, 1e-4);
  }
}

TEST_F(GenerationModelTest, SettingMessages) {
  absl::CaptureLogSink capture;
  model_.OnSettingChanged(proto::DECODING_DICTIONARY_DATA_SETTING,
                          std::string("\xff\xff\xff", 3));
  EXPECT_TRUE(HasMessage(capture, "Unable to parse dictionary setting string."));
  EXPECT_EQ(model_.GetDictionaryNumber(), 0);
  model_.OnSettingChanged(proto::GENERATION_MODEL_SETTING,
                          std::string("\xff\xff\xff", 3));
  EXPECT_TRUE(
      HasMessage(capture, "Unable to parse generation model setting string."));

  proto::GenerationModelSetting setting;
  setting.add_dictionary_setting()->set_base_count(3);
  auto* first = setting.add_dictionary_setting();
  first->set_data_id("user");
  first->set_expected_prob_to_beat(0.5f);
  auto* second = setting.add_dictionary_setting();
  second->set_data_id("user");
  second->set_expected_prob_to_beat(0.25f);
  UserDictionary* user = AddUser("user", {{{"ka", "KA"}, 2}});
  capture.Clear();
  Configure({{"user", proto::DictionaryDataSetting::USER_DICTIONARY,
              proto::USER_DICTIONARY}},
            setting);
  EXPECT_TRUE(HasMessage(capture, "Missing data id in dictionary setting."));
  EXPECT_TRUE(
      HasMessage(capture, "Duplicated dictionary setting for data id: user"));
  ASSERT_EQ(model_.interpolator_count(), 2);
  EXPECT_EQ(model_.interpolator(1).expected_prob_to_beat(), 0.5f);
  EXPECT_EQ(user->base_count(), 0);
}

TEST_F(GenerationModelTest, UserDictionariesGetTheirOwnInterpolators) {
  AddStatic("sys", {{"ka", "KA"}});
  UserDictionary* small = AddUser("small", {{{"ka", "A"}, 1}});
  UserDictionary* large = AddUser("large", {{{"ka", "B"}, 3}});
  proto::GenerationModelSetting setting;
  auto* small_setting = setting.add_dictionary_setting();
  small_setting->set_data_id("small");
  small_setting->set_base_count(5);
  auto* large_setting = setting.add_dictionary_setting();
  large_setting->set_data_id("large");
  // Outside data: a negative count is not used.
  large_setting->set_base_count(-3);
  Configure({{"small", proto::DictionaryDataSetting::USER_DICTIONARY,
              proto::USER_DICTIONARY},
             {"sys", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY},
             {"large", proto::DictionaryDataSetting::USER_DICTIONARY,
              proto::USER_DICTIONARY}},
            setting);
  EXPECT_EQ(small->base_count(), 5);
  EXPECT_EQ(large->base_count(), 0);
  ASSERT_EQ(model_.interpolator_count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(model_.interpolator(i).quota(), 4u);
  EXPECT_FLOAT_EQ(model_.interpolator(1).log_dictionary_share(),
                  std::log(0.25f));
  EXPECT_FLOAT_EQ(model_.interpolator(2).log_dictionary_share(),
                  std::log(0.75f));
  EXPECT_EQ(model_.interpolator(0).log_dictionary_share(), 0.0f);
  // Each entry is scored with its own dictionary's interpolator.
  for (const auto& [word, entry] : TokenEntries("ka")) {
    EntryData expected = entry;
    model_.interpolator(word == "A" ? 1 : word == "B" ? 2 : 0)
        .InterpolateWordScore(&expected);
    EXPECT_EQ(entry.word_score, expected.word_score) << word;
  }
}

TEST_F(GenerationModelTest, BaseCountLowersUserScores) {
  AddUser("user", {{{"ka", "A"}, 1}});
  const std::vector<DictionaryItem> items = {
      {"user", proto::DictionaryDataSetting::USER_DICTIONARY,
       proto::USER_DICTIONARY}};
  Configure(items);
  auto alone = TokenEntries("ka");
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_NEAR(alone[0].second.user_key_score, 0.0f, 0.1f);
  proto::GenerationModelSetting setting;
  auto* user_setting = setting.add_dictionary_setting();
  user_setting->set_data_id("user");
  user_setting->set_base_count(3);
  Configure(items, setting);
  auto based = TokenEntries("ka");
  ASSERT_EQ(based.size(), 1u);
  // -ln(1 / (1 + 3)), up to the quantizer's step.
  EXPECT_NEAR(based[0].second.user_key_score, -std::log(4.0f), 0.1f);
}

TEST_F(GenerationModelTest, DictionaryListAndLookups) {
  AddStatic("sys", {{"ka", "KA"}});
  AddStatic("opt", {{"ki", "KI"}});
  Configure({{"sys", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY},
             {"missing", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY},
             {"opt", proto::DictionaryDataSetting::OPTIONAL_DICTIONARY,
              proto::CONTACT_DICTIONARY}});
  EXPECT_EQ(model_.GetDictionaryNumber(), 2);
  EXPECT_EQ(model_.GetDictionaryIndex("sys"), 0);
  EXPECT_EQ(model_.GetDictionaryIndex("opt"), 1);
  EXPECT_EQ(model_.GetDictionaryIndex("missing"), -1);
  std::string data_id;
  EXPECT_TRUE(model_.GetDictionaryDataId(1, &data_id));
  EXPECT_EQ(data_id, "opt");
  EXPECT_FALSE(model_.GetDictionaryDataId(2, &data_id));
  EXPECT_FALSE(model_.GetDictionaryDataId(-1, &data_id));
  const auto entries = TokenEntries("ki");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "KI");
  EXPECT_EQ(model_.GetPrimarySourceIndex(entries[0].second.entry_id), 1);
  EXPECT_EQ(entries[0].second.data_source_mask, 4u);
  std::string word;
  EXPECT_FALSE(model_.GetWord((entries[0].second.entry_id & ~uint64_t{0xFF}) | 7,
                              &word));
}

TEST_F(GenerationModelTest, DictionariesBeyondTheLimitAreLeftOut) {
  AddStatic("sys", {{"ka", "KA"}});
  std::vector<DictionaryItem> items;
  for (int i = 0; i < GenerationModel::kMaxDictionaries + 2; ++i) {
    items.push_back({"sys", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
                     proto::SYSTEM_DICTIONARY});
  }
  absl::CaptureLogSink capture;
  Configure(items);
  EXPECT_EQ(model_.GetDictionaryNumber(), GenerationModel::kMaxDictionaries);
  EXPECT_TRUE(HasMessage(capture, "left out data id: sys"));
}

TEST_F(GenerationModelTest, ObsoleteDictionaryReloadsOnce) {
  TaggedRefcountedPtr<DataModelInterface>* old_model =
      AddStatic("sys", {{"ka", "KA"}});
  proto::SettingScheme scheme;
  auto* item = scheme.mutable_decoding_dictionary_data_setting()->add_item();
  item->set_data_id("sys");
  item->set_dictionary_type(proto::DictionaryDataSetting::SYSTEM_DICTIONARY);
  ASSERT_TRUE(setting_manager_.EnrollSettingScheme(kEngine, kUser,
                                                   scheme.SerializeAsString()));
  model_.RefreshData();
  ASSERT_EQ(model_.GetDictionaryNumber(), 1);
  const int requests = data_manager_.requests();
  model_.RefreshData();
  EXPECT_EQ(data_manager_.requests(), requests);
  // The manager marks the old model obsolete and makes a new one.
  old_model->set_tag(TaggedRefcountedPtr<DataModelInterface>::kObsolete);
  AddStatic("sys", {{"ka", "KB"}});
  model_.RefreshData();
  EXPECT_EQ(data_manager_.requests(), requests + 1);
  const auto entries = TokenEntries("ka");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "KB");
  model_.RefreshData();
  EXPECT_EQ(data_manager_.requests(), requests + 1);
}

TEST_F(GenerationModelTest, SystemAndUserEntriesMerge) {
  TestDictionaryOptions options;
  options.value_payloads = {{"KA", ValuePayload(50, 7, 2)},
                            {"KX", ValuePayload(10, 8, 0)}};
  AddStatic("sys", {{"ka", "KA", 20}, {"ka", "KX", 30}}, options);
  AddUser("user", {{{"ka", "KA"}, 3}, {{"ka", "KU"}, 1}});
  proto::GenerationModelSetting setting;
  setting.set_user_dictionary_entry_count(99);
  Configure({{"sys", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY},
             {"user", proto::DictionaryDataSetting::USER_DICTIONARY,
              proto::USER_DICTIONARY}},
            setting);
  const Quantizer quantizer;
  const auto entries = TokenEntries("ka");
  ASSERT_EQ(entries.size(), 3u);
  std::map<std::string, EntryData> by_word(entries.begin(), entries.end());
  const EntryData& shared = by_word.at("KA");
  EXPECT_FALSE(shared.single_source);
  EXPECT_EQ(model_.GetPrimarySourceIndex(shared.entry_id), 0);
  EXPECT_FLOAT_EQ(shared.value_score, -quantizer.Decode(50));
  EXPECT_FLOAT_EQ(shared.key_score, -quantizer.Decode(20));
  EXPECT_NE(shared.user_key_score, EntryData::kInvalidScore);
  EXPECT_FLOAT_EQ(shared.user_score, shared.user_key_score - shared.key_score);
  EXPECT_EQ(shared.lm_word_id, 7);
  EXPECT_EQ(shared.flags, 2u);
  EXPECT_EQ(shared.user_dictionary_index, 1);
  EXPECT_EQ(shared.data_source_mask, 2u);

  const EntryData& user_only = by_word.at("KU");
  EXPECT_TRUE(user_only.single_source);
  EXPECT_EQ(model_.GetPrimarySourceIndex(user_only.entry_id), 1);
  EXPECT_EQ(user_only.value_score, EntryData::kInvalidScore);
  EXPECT_EQ(user_only.lm_word_id, 99);
  // System term -23 plus the user dictionary's own interpolation.
  const WordScoreInterpolator& interpolator = model_.interpolator(1);
  EXPECT_EQ(interpolator.quota(), 4u);
  EXPECT_NEAR(interpolator.log_dictionary_share(), 0.0f, 1e-6);
  const float expected = std::log(
      std::exp(-23.0f + interpolator.log_system_weight()) +
      std::exp(-23.0f + interpolator.log_optional_weight()) +
      std::exp(user_only.user_score + interpolator.log_user_weight()));
  EXPECT_NEAR(user_only.word_score, expected, 1e-4);
}

TEST_F(GenerationModelTest, SystemCandidateWithEqualValueScoreNeedsKeyScore) {
  TestDictionaryOptions options;
  options.value_payloads = {{"KA", ValuePayload(40, 1, 0)}};
  // Two system dictionaries giving the same word with equal value scores.
  AddStatic("first", {{"ka", "KA", 10}}, options);
  AddStatic("lower", {{"ka", "KA", 30}}, options);
  AddStatic("higher", {{"ka", "KA", 5}}, options);
  const Quantizer quantizer;
  for (const auto& [second, key_cost, index] :
       {std::make_tuple("lower", 10, 0), std::make_tuple("higher", 5, 1)}) {
    SCOPED_TRACE(second);
    Configure({{"first", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
                proto::SYSTEM_DICTIONARY},
               {second, proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
                proto::SYSTEM_DICTIONARY}});
    const auto entries = TokenEntries("ka");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FLOAT_EQ(entries[0].second.key_score, -quantizer.Decode(key_cost));
    EXPECT_EQ(model_.GetPrimarySourceIndex(entries[0].second.entry_id), index);
  }
}

TEST_F(GenerationModelTest, FullWordsAndFingerprintCollisions) {
  // Two words whose fingerprints collide.
  std::map<uint16_t, std::string> seen;
  std::string first, second;
  for (int i = 0; i < 70000 && first.empty(); ++i) {
    const std::string word = absl::StrCat("w", i);
    const uint16_t fingerprint = dictionary_utils::ValueFingerprint(word);
    auto [it, inserted] = seen.emplace(fingerprint, word);
    if (!inserted) {
      first = it->second;
      second = word;
    }
  }
  ASSERT_FALSE(first.empty());
  AddStatic("sys", {{"ka", first}, {"ka", second}, {"ka", "KA"}});
  TestDictionaryOptions parts;
  parts.values_are_full_words = false;
  AddStatic("parts", {{"ka", "KA"}}, parts);
  Configure({{"sys", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY},
             {"parts", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY}});
  std::vector<std::string> words;
  for (const auto& [word, entry] : TokenEntries("ka")) {
    words.push_back(absl::StrCat(word, entry.full_words ? "" : " part"));
  }
  EXPECT_THAT(words, ::testing::UnorderedElementsAre(first, second, "KA",
                                                     "KA part"));

  // The exact word lookup gives the full-word entry first.
  auto iterator = model_.GetWordIterator(DictionaryInterface::kExactMatch);
  ASSERT_TRUE(iterator->PushWord("KA"));
  std::vector<bool> full_words;
  for (; !iterator->Done(); iterator->Next()) {
    EntryData entry;
    ASSERT_TRUE(iterator->GetEntryData(&entry));
    std::string word;
    ASSERT_TRUE(iterator->GetWord(&word));
    EXPECT_EQ(word, "KA");
    full_words.push_back(entry.full_words);
  }
  EXPECT_THAT(full_words, ElementsAre(true, false));
}

TEST_F(GenerationModelTest, DepthFirstPushesAndPops) {
  TestDictionaryOptions category_two;
  category_two.token_category = 2;
  AddStatic("two", {{"ka", "K2"}}, category_two);
  TestDictionaryOptions category_three;
  category_three.token_category = 3;
  AddStatic("three", {{"ka", "K3"}}, category_three);
  Configure({{"two", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY},
             {"three", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY}});
  const auto two = TokenEntries("ka", 2);
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].first, "K2");

  auto iterator = model_.GetTokenIterator(DictionaryInterface::kPrefixMatch);
  ASSERT_TRUE(iterator->PushTokenString(-1, "k"));
  EXPECT_FALSE(iterator->Done());
  EntryData before;
  ASSERT_TRUE(iterator->GetEntryData(&before));
  EXPECT_FALSE(iterator->PushTokenString(-1, "zz"));
  EntryData after;
  ASSERT_TRUE(iterator->GetEntryData(&after));
  EXPECT_EQ(after.entry_id, before.entry_id);
  iterator->Pop();
  EXPECT_TRUE(iterator->Done());
  EXPECT_FALSE(iterator->GetEntryData(&after));
  std::string word;
  EXPECT_FALSE(iterator->GetWord(&word));
  ASSERT_TRUE(iterator->PushTokenString(-1, "k"));
  EXPECT_FALSE(iterator->Done());
}

TEST_F(GenerationModelTest, TokenIdsDecodeTheKeyVarints) {
  // Token ids 1, 300 as varints.
  const std::string key("\x01\xac\x02", 3);
  AddStatic("sys", {{key, "W"}});
  Configure({{"sys", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY}});
  auto iterator = model_.GetTokenIterator(DictionaryInterface::kExactMatch);
  ASSERT_TRUE(iterator->PushTokenString(-1, key));
  std::vector<uint64_t> ids;
  ASSERT_TRUE(iterator->GetTokenIds(&ids));
  EXPECT_THAT(ids, ElementsAre(1u, 300u));
}

// The words at vertex 2 after the edges "a" (0-1) and "b" (1-2).
std::vector<std::string> BFSWordsAtTwo(GenerationModelInterface::BFSIterator* it,
                                      std::vector<EntryData>* data = nullptr) {
  it->Add(-1, bfs_testing::Edge(0, 1, "a"));
  it->PrepareEntries(1);
  it->Add(-1, bfs_testing::Edge(1, 2, "b"));
  std::vector<std::string> words;
  for (it->PrepareEntries(2); !it->Done(); it->Next()) {
    std::string word;
    EntryData entry;
    EXPECT_TRUE(it->GetWord(&word));
    EXPECT_TRUE(it->GetEntryData(&entry));
    words.push_back(word);
    if (data != nullptr) data->push_back(entry);
  }
  return words;
}

TEST_F(GenerationModelTest, BreadthFirstEntriesAndLimit) {
  AddStatic("sys", {{"ab", "W1"}, {"ab", "W2"}, {"ab", "W3"}, {"ab", "W4"},
                    {"b", "W1"}});
  Configure({{"sys", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY}});
  GenerationModelInterface::BFSIteratorOptions options;
  {
    auto iterator = model_.GetBFSTokenIterator(options);
    std::vector<EntryData> data;
    const std::vector<std::string> words = BFSWordsAtTwo(iterator.get(), &data);
    // W1 over "ab" from 0 and over "b" from 1 stays two entries.
    EXPECT_THAT(words, ::testing::UnorderedElementsAre("W1", "W1", "W2", "W3",
                                                       "W4"));
    std::string word;
    EntryData entry;
    EXPECT_TRUE(iterator->Done());
    EXPECT_FALSE(iterator->GetWord(&word));
    EXPECT_FALSE(iterator->GetEntryData(&entry));
    for (const EntryData& one : data) {
      std::vector<lib::lattice::EdgeStub> path;
      EXPECT_TRUE(iterator->GetReversedLatticeEdgePath(one.path_id, &path));
      EXPECT_FALSE(path.empty());
      float weight = 0;
      EXPECT_FALSE(iterator->GetPathWeight(one.path_id | 0xFF, &weight));
    }
  }
  options.max_entries = 3;
  auto limited = model_.GetBFSTokenIterator(options);
  EXPECT_EQ(BFSWordsAtTwo(limited.get()).size(), 3u);
}

TEST_F(GenerationModelTest, RankedBreadthFirstPrefersFullWords) {
  TestDictionaryOptions parts;
  parts.values_are_full_words = false;
  AddStatic("parts", {{"ab", "P"}}, parts);
  AddStatic("full", {{"ab", "F"}});
  Configure({{"parts", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY},
             {"full", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY}});
  GenerationModelInterface::BFSIteratorOptions options;
  options.max_entries = 10;
  auto ranked = model_.GetBFSTokenIterator(options);
  EXPECT_THAT(BFSWordsAtTwo(ranked.get()), ElementsAre("F", "P"));
  // Unranked, the dictionaries are drained in list order.
  options.max_entries = 0;
  auto plain = model_.GetBFSTokenIterator(options);
  EXPECT_THAT(BFSWordsAtTwo(plain.get()), ElementsAre("P", "F"));
}

class CountingPruner : public BFSPrunerInterface {
 public:
  explicit CountingPruner(int* resets) : resets_(resets) {}
  bool CanPrune(int, int, float) const override { return false; }
  void ResetFrom(int) override { ++*resets_; }

 private:
  int* const resets_;
};

class CountingPrunerFactory : public BFSPrunerFactoryInterface {
 public:
  BFSPrunerInterface* CreatePruner() override {
    ++created;
    return new CountingPruner(&resets);
  }
  int created = 0;
  int resets = 0;
};

TEST_F(GenerationModelTest, PrunerPerDictionaryIterator) {
  AddStatic("a", {{"ab", "A"}});
  AddStatic("b", {{"ab", "B"}});
  Configure({{"a", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY},
             {"b", proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
              proto::SYSTEM_DICTIONARY}});
  CountingPrunerFactory factory;
  auto iterator = model_.GetBFSTokenIterator({});
  iterator->SetPrunerFactory(&factory);
  EXPECT_EQ(factory.created, 2);
  EXPECT_THAT(BFSWordsAtTwo(iterator.get()), ElementsAre("A", "B"));
  iterator->ResetFrom(1);
  EXPECT_EQ(factory.resets, 2);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
