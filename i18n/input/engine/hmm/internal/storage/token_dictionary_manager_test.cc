#include "i18n/input/engine/hmm/internal/storage/token_dictionary_manager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using token_dictionary_testing::CodePointRange;
using token_dictionary_testing::MakeDirectTokenDictionary;
using token_dictionary_testing::MakeSimpleMappingTokenDictionary;
using token_dictionary_testing::MakeTokenDictionary;
using token_dictionary_testing::TokenBFSIteratorPtr;
using token_dictionary_testing::TokenIteratorPtr;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kManagerEngine[] = "engine";
constexpr char kManagerUser[] = "user";
constexpr CodePointRange kLatinLetters = {0x61, 26};
constexpr CodePointRange kHangulSyllables = {0xAC00, 11172};
constexpr char kHangulHan[] = "\xED\x95\x9C";  // 한

CharacterTokenDictionaryMetaData ManagerMetaData(int32_t category,
                                                 int32_t language,
                                                 bool reversed = true) {
  CharacterTokenDictionaryMetaData metadata;
  metadata.category = category;
  metadata.language = language;
  metadata.reversed = reversed ? 1 : 0;
  return metadata;
}

template <typename Dictionary>
DataInfo StoredDictionary(const Dictionary& dictionary) {
  return DataInfo(proto::AUTOMATIC_DATA_TYPE,
                  ChunkOfBytes(data_model_testing::WithNameHeader(
                      dictionary.GetClassName(), StoredBytes(dictionary))));
}

std::string DictionarySetting(const std::vector<std::string>& data_ids,
                              const std::vector<std::string>& option_ids = {}) {
  proto::TokenDictionaryDataSetting setting;
  for (const std::string& id : data_ids) {
    setting.add_token_dictionary_data_id(id);
  }
  for (const std::string& id : option_ids) {
    setting.add_dictionary_iterator_options()->set_data_id(id);
  }
  return setting.SerializeAsString();
}

struct ManagerMatch {
  uint64_t token_id;
  int language;
  float score;
};

std::vector<ManagerMatch> MatchesOf(TokenDictionaryIterator* iterator) {
  std::vector<ManagerMatch> matches;
  for (; !iterator->Done(); iterator->Next()) {
    TokenValue value;
    if (!iterator->GetTokenValue(&value)) break;
    matches.push_back({value.token_id, value.language, iterator->GetScore()});
  }
  return matches;
}

std::vector<int> LanguagesOf(const std::vector<ManagerMatch>& matches) {
  std::vector<int> languages;
  for (const ManagerMatch& match : matches) languages.push_back(match.language);
  return languages;
}

class TokenDictionaryManagerTest : public ::testing::Test {
 protected:
  void EnrollDirect(const std::string& id, int32_t category, int32_t language,
                    std::vector<CodePointRange> ranges = {kLatinLetters},
                    bool reversed = true) {
    ASSERT_TRUE(data_manager_.EnrollData(
        id, StoredDictionary(*MakeDirectTokenDictionary(
                ranges, ManagerMetaData(category, language, reversed)))));
  }
  void EnrollSetting(const std::string& setting) {
    ASSERT_TRUE(setting_manager_.EnrollSetting(
        kManagerEngine, kManagerUser, proto::TOKEN_DICTIONARY_DATA_SETTING,
        setting));
  }
  // A manager over the data ids, loaded through its setting.
  std::unique_ptr<TokenDictionaryManager> LoadedManager(
      const std::vector<std::string>& data_ids) {
    EnrollSetting(DictionarySetting(data_ids));
    auto manager = std::make_unique<TokenDictionaryManager>(
        &data_manager_, &setting_manager_, kManagerEngine, kManagerUser,
        false);
    manager->RefreshData();
    return manager;
  }
  const DataModelInterface* ModelOf(const std::string& id) {
    TaggedRefcountedPtr<DataModelInterface>* const handle =
        data_manager_.RefAndGetDataModel(id);
    if (handle == nullptr) return nullptr;
    const DataModelInterface* const model = handle->get();
    handle->DecRef();
    return model;
  }

  DataManager data_manager_;
  SettingManager setting_manager_;
};

TEST_F(TokenDictionaryManagerTest, CategoryAndLanguageOfTheDictionaries) {
  EnrollDirect("a", 1, 9);
  EnrollDirect("b", 1, 9);
  EnrollDirect("c", 2, 16);
  struct Case {
    std::vector<std::string> ids;
    int32_t category;
    int32_t language;
    size_t dictionaries;
  } const cases[] = {
      {{"a", "b"}, 1, 9, 1},
      {{"a", "c"}, -1, 26, 2},
      {{}, -2, 26, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ids.size());
    const auto manager = LoadedManager(c.ids);
    EXPECT_EQ(manager->GetCategory(), c.category);
    EXPECT_EQ(manager->GetLanguage(), c.language);
    EXPECT_EQ(manager->dictionaries().size(), c.dictionaries);
    TokenIteratorPtr iterator(manager->GetIterator());
    EXPECT_EQ(iterator == nullptr, c.dictionaries == 0);
    TokenBFSIteratorPtr bfs(manager->GetBFSIterator());
    EXPECT_EQ(bfs == nullptr, c.dictionaries == 0);
    EXPECT_EQ(manager->GetBFSIterator(DictionaryIteratorOptions()), nullptr);
  }
  // Of two dictionaries with one key, the first listed stays.
  const auto manager = LoadedManager({"a", "b"});
  EXPECT_EQ(manager->dictionaries().begin()->second.get(), ModelOf("a"));
  EXPECT_EQ(manager->GetClassName(), "TokenDictionaryManager");
  EXPECT_EQ(manager->GetSerializedSizeInBytes(), 0u);
}

TEST_F(TokenDictionaryManagerTest, MergesMatchesDictionaryByDictionary) {
  EnrollDirect("latin-9", 1, 9);
  EnrollDirect("latin-16", 1, 16);
  EnrollDirect("hangul", 2, 9, {kHangulSyllables});
  const auto manager = LoadedManager({"hangul", "latin-16", "latin-9"});
  TokenIteratorPtr iterator(manager->GetIterator());
  ASSERT_NE(iterator, nullptr);
  EXPECT_FALSE(iterator->Pop());
  EXPECT_FALSE(iterator->PushSeparator());
  EXPECT_EQ(iterator->GetNumQuerySegments(), 0);

  // A source match of each dictionary, in (category, language) order.
  ASSERT_TRUE(iterator->PushSource(-1, 26, "q"));
  EXPECT_EQ(iterator->GetNumQuerySegments(), 1);
  EXPECT_THAT(LanguagesOf(MatchesOf(iterator.get())), ElementsAre(9, 16));
  ASSERT_TRUE(iterator->Pop());
  // A target match once per category, from the first dictionary.
  ASSERT_TRUE(iterator->PushTarget(1, 26, "Z"));
  const std::vector<ManagerMatch> targets = MatchesOf(iterator.get());
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].token_id,
            0x5A | kTargetCodePointBit | (uint64_t{1} << 29));
  EXPECT_EQ(targets[0].score, 0);
  ASSERT_TRUE(iterator->Pop());
  ASSERT_TRUE(iterator->PushTarget(-1, 26, "Z"));
  EXPECT_EQ(MatchesOf(iterator.get()).size(), 2u);  // two categories
  ASSERT_TRUE(iterator->Pop());
  // A push that no dictionary takes changes nothing.
  EXPECT_FALSE(iterator->PushSource(-1, 26, "1"));
  EXPECT_EQ(iterator->GetNumQuerySegments(), 0);
  ASSERT_TRUE(iterator->PushSource(2, 26, kHangulHan));
  ASSERT_EQ(MatchesOf(iterator.get()).size(), 1u);
  EXPECT_TRUE(iterator->PushSeparator());
  EXPECT_TRUE(iterator->Done());
  TokenValue value;
  EXPECT_FALSE(iterator->GetTokenValue(&value));
  EXPECT_EQ(iterator->GetScore(), 0);
  iterator->Reset();
  EXPECT_EQ(iterator->GetNumQuerySegments(), 0);
  EXPECT_FALSE(iterator->Pop());
}

TEST_F(TokenDictionaryManagerTest, RoutesTokensToTheirOwners) {
  EnrollDirect("latin-9", 1, 9);
  EnrollDirect("latin-16", 1, 16);
  ASSERT_TRUE(data_manager_.EnrollData(
      "mapping", StoredDictionary(*MakeSimpleMappingTokenDictionary(
                     {0x61}, {(uint64_t{3} << 29) | 7},
                     ManagerMetaData(3, 9)))));
  const auto manager = LoadedManager({"latin-16", "latin-9", "mapping"});
  TokenValue target;
  target.token_id = 0x5A | kTargetCodePointBit | (uint64_t{1} << 29);
  target.language = 3;
  EXPECT_EQ(manager->GetTokenDictionary(target), ModelOf("latin-9"));
  TokenValue source;
  source.token_id = 0x61 | kSourceCodePointBit | (uint64_t{1} << 29);
  source.language = 16;
  EXPECT_EQ(manager->GetTokenDictionary(source), ModelOf("latin-16"));
  ASSERT_TRUE(manager->UpdateEncodedString(&source));
  EXPECT_EQ(source.encoded_string, "a");
  source.language = 3;
  EXPECT_EQ(manager->GetTokenDictionary(source), nullptr);
  EXPECT_FALSE(manager->UpdateEncodedString(&source));
  std::string token;
  EXPECT_FALSE(manager->GetToken(source, &token));
  TokenValue mapped;
  mapped.token_id = (uint64_t{3} << 29) | 7;
  mapped.language = 9;
  ASSERT_TRUE(manager->GetToken(mapped, &token));
  EXPECT_EQ(token, "a");
  EXPECT_THAT(manager->GetTokenDictionaryMetaDatas(), IsEmpty());
}

TEST_F(TokenDictionaryManagerTest, DecodesKeysWithTheDictionariesOfACategory) {
  EnrollDirect("latin", 1, 9);
  EnrollDirect("hangul", 1, 16, {kHangulSyllables});
  const auto manager = LoadedManager({"latin", "hangul"});
  struct Case {
    int category;
    std::string key;
    bool decoded;
    std::vector<std::string> tokens;
  } const cases[] = {
      {1, std::string("a") + kHangulHan, true, {"a", kHangulHan}},
      // The Latin dictionary reads the rest on a second pass.
      {1, std::string(kHangulHan) + "a", true, {kHangulHan, "a"}},
      {1, "1", false, {}},
      {2, "a", false, {}},
      {-1, "a", false, {}},
      {-2, "a", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::vector<std::string> tokens;
    std::vector<int> languages;
    int position = 0;
    EXPECT_EQ(manager->GetTokenStringsFromEncodedString(
                  c.category, c.key, &position, &tokens, &languages),
              c.decoded);
    EXPECT_EQ(tokens, c.tokens);
  }
  // Category -2 reaches no dictionary: the position past the end stays.
  std::vector<std::string> tokens;
  std::vector<int> languages;
  int position = 100;
  EXPECT_FALSE(manager->GetTokenStringsFromEncodedString(
      -2, "a", &position, &tokens, &languages));
  EXPECT_EQ(position, 100);
}

TokenDictBFSIteratorInput ManagerEdge(int start, int end,
                                      absl::string_view text) {
  TokenDictBFSIteratorInput input;
  input.start_vertex = start;
  input.end_vertex = end;
  input.text = text;
  input.weight = 1;
  return input;
}

TEST_F(TokenDictionaryManagerTest, BreadthFirstStatusIdsNameTheSubIterator) {
  EnrollDirect("first", 1, 9, {{0x61, 1}});
  EnrollDirect("second", 2, 9, {{0x62, 1}});
  EnrollDirect("third", 3, 9, {{0x7A, 1}});
  const auto manager = LoadedManager({"first", "second", "third"});
  TokenBFSIteratorPtr iterator(manager->GetBFSIterator());
  ASSERT_NE(iterator, nullptr);
  EXPECT_TRUE(iterator->Done());
  iterator->Add(ManagerEdge(0, 1, "z"));
  iterator->Add(ManagerEdge(1, 2, "z"));
  iterator->PrepareEntries(1);
  ASSERT_FALSE(iterator->Done());
  uint64_t status = 0;
  ASSERT_TRUE(iterator->GetStatusId(&status));
  EXPECT_EQ(status >> 48, 2u);
  lib::lattice::Range range;
  ASSERT_TRUE(iterator->GetPathRange(status, &range));
  EXPECT_EQ(range.start, 0);
  EXPECT_EQ(range.end, 1);
  float weight = 0;
  ASSERT_TRUE(iterator->GetPathWeight(status, &weight));
  EXPECT_EQ(weight, 1);
  EXPECT_EQ(iterator->GetBitwiseProperty(status), 0u);

  // A fourth sub-iterator of three, and an edge index beyond its bucket.
  std::vector<lib::lattice::EdgeStub> path;
  for (const uint64_t damaged : {(uint64_t{3} << 48) | (status & 0xFFFFFF),
                                 status | 7}) {
    SCOPED_TRACE(damaged);
    EXPECT_FALSE(iterator->GetPathRange(damaged, &range));
    EXPECT_FALSE(iterator->GetPathWeight(damaged, &weight));
    EXPECT_FALSE(iterator->GetReversedLatticeEdgePath(damaged, &path));
    EXPECT_EQ(iterator->GetBitwiseProperty(damaged), 0u);
  }

  // An input ending at the prepared vertex ends the listing.
  iterator->Add(ManagerEdge(0, 1, "a"));
  EXPECT_TRUE(iterator->Done());
  EXPECT_EQ(iterator->GetScore(), 0);
  EXPECT_FALSE(iterator->GetStatusId(&status));
  iterator->PrepareEntries(1);
  std::vector<uint64_t> owners;
  for (; !iterator->Done(); iterator->Next()) {
    ASSERT_TRUE(iterator->GetStatusId(&status));
    owners.push_back(status >> 48);
  }
  EXPECT_THAT(owners, ElementsAre(0, 2));
}

TEST_F(TokenDictionaryManagerTest, BreadthFirstTargetsOncePerPathStart) {
  EnrollDirect("latin-9", 1, 9);
  EnrollDirect("latin-16", 1, 16);
  const auto manager = LoadedManager({"latin-9", "latin-16"});
  TokenBFSIteratorPtr iterator(manager->GetBFSIterator());
  TokenDictBFSIteratorInput target = ManagerEdge(0, 1, "Z");
  target.input_type = TokenDictionaryBFSIterator::kTargetInput;
  iterator->Add(target);
  iterator->Add(ManagerEdge(0, 1, "z"));
  std::vector<uint64_t> ids;
  for (iterator->PrepareEntries(1); !iterator->Done(); iterator->Next()) {
    TokenValue value;
    ASSERT_TRUE(iterator->GetTokenValue(&value));
    ids.push_back(value.token_id & ~(uint64_t{7} << 29));
  }
  EXPECT_THAT(ids, ElementsAre(0x5A | kTargetCodePointBit,
                               0x7A | kSourceCodePointBit,
                               0x7A | kSourceCodePointBit));
}

TEST_F(TokenDictionaryManagerTest, ReloadsReportWhatTheyCannotUse) {
  EnrollDirect("a", 1, 9);
  EnrollDirect("unreversed", 2, 9, {kLatinLetters}, /*reversed=*/false);
  TokenDictionaryManager manager(&data_manager_, &setting_manager_,
                                 kManagerEngine, kManagerUser, false);
  EXPECT_EQ(manager.GetCategory(), -2);
  EXPECT_TRUE(manager.IsTokenStringReversed());
  absl::CaptureLogSink capture;
  manager.ReloadTokenDictionaryData("\xFF");
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Unable to parse dictionary setting string."));
  EXPECT_TRUE(manager.dictionaries().empty());

  capture.Clear();
  manager.ReloadTokenDictionaryData(
      DictionarySetting({"x", "a", "unreversed"}, {"y", "a"}));
  EXPECT_THAT(
      capture.Messages(),
      ElementsAre("Unknown token dictionary data id (in dict iter options) : y",
                  "Unknown token dictionary data id : x",
                  "All underlying token dictionaries must have the same "
                  "IsUsingReversedToken setting."));
  EXPECT_EQ(manager.dictionaries().size(), 2u);
  EXPECT_EQ(manager.GetCategory(), -1);
  EXPECT_EQ(manager.GetLanguage(), 9);
  EXPECT_TRUE(manager.IsTokenStringReversed());
  manager.ReleaseTokenDictionaries();
  EXPECT_TRUE(manager.dictionaries().empty());
  EXPECT_EQ(manager.GetCategory(), -1);
}

TEST_F(TokenDictionaryManagerTest, RefreshReloadsReplacedDictionaries) {
  EnrollDirect("a", 1, 9);
  EnrollDirect("b", 2, 9);
  const auto manager = LoadedManager({"a", "b"});
  ASSERT_EQ(manager->dictionaries().size(), 2u);
  EXPECT_FALSE(manager->RefreshData());

  TokenIteratorPtr old_iterator(manager->GetIterator());
  TokenBFSIteratorPtr old_bfs(manager->GetBFSIterator());
  // "a" now holds Hangul syllables only.
  EnrollDirect("a", 1, 9, {kHangulSyllables});
  EXPECT_TRUE(manager->RefreshData());
  EXPECT_NE(manager->dictionaries().begin()->second.get(), nullptr);
  EXPECT_EQ(manager->dictionaries().begin()->second.get(), ModelOf("a"));

  // The iterators made before still read the dictionaries they were made
  // with.
  ASSERT_TRUE(old_iterator->PushSource(1, 26, "q"));
  EXPECT_EQ(MatchesOf(old_iterator.get()).size(), 1u);
  old_bfs->Add(ManagerEdge(0, 1, "q"));
  old_bfs->PrepareEntries(1);
  EXPECT_FALSE(old_bfs->Done());
  TokenIteratorPtr new_iterator(manager->GetIterator());
  EXPECT_FALSE(new_iterator->PushSource(1, 26, "q"));
  old_iterator.reset();
  old_bfs.reset();

  // A manager filled without its setting has none to reload from.
  TokenDictionaryManager unset(&data_manager_, &setting_manager_,
                               kManagerEngine, "other user", false);
  unset.ReloadTokenDictionaryData(DictionarySetting({"a", "b"}));
  EnrollDirect("b", 2, 9, {kHangulSyllables});
  absl::CaptureLogSink capture;
  EXPECT_FALSE(unset.RefreshData());
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Unable to get token dictionary data setting."));
  EXPECT_EQ(unset.dictionaries().size(), 2u);
}

TEST_F(TokenDictionaryManagerTest, FollowsItsSettingAndUser) {
  EnrollDirect("a", 1, 9);
  EnrollDirect("b", 2, 16);
  ASSERT_TRUE(setting_manager_.EnrollSetting(
      kManagerEngine, kManagerUser,
      proto::FORWARD_TOKEN_DICTIONARY_DATA_SETTING, DictionarySetting({"b"})));
  EnrollSetting(DictionarySetting({"a"}));
  TokenDictionaryManager forward(&data_manager_, &setting_manager_,
                                 kManagerEngine, kManagerUser, true);
  EXPECT_TRUE(forward.RefreshData());
  EXPECT_EQ(forward.GetCategory(), 2);
  EXPECT_FALSE(forward.RefreshData());

  TokenDictionaryManager manager(&data_manager_, &setting_manager_,
                                 kManagerEngine, kManagerUser, false);
  EXPECT_TRUE(manager.RefreshData());
  EXPECT_EQ(manager.GetCategory(), 1);
  EnrollSetting(DictionarySetting({"a", "b"}));
  EXPECT_TRUE(manager.RefreshData());
  EXPECT_EQ(manager.GetCategory(), -1);
  ASSERT_TRUE(setting_manager_.EnrollSetting(
      kManagerEngine, "second", proto::TOKEN_DICTIONARY_DATA_SETTING,
      DictionarySetting({"b"})));
  EXPECT_FALSE(manager.ResetUserId("second"));
  EXPECT_EQ(manager.GetCategory(), 2);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
