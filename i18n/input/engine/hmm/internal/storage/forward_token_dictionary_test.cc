#include "i18n/input/engine/hmm/internal/storage/forward_token_dictionary.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/base/casts.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/forward_token_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/registerer_model_factory.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/unicode_block_encoding.h"
#include "i18n/input/engine/hmm/proto/dictionary_metadata.pb.h"
#include "i18n/input/engine/hmm/proto/language.pb.h"
#include "keyboard/decoder/lexicon_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using forward_token_dictionary_testing::ForwardDictionaryParts;
using forward_token_dictionary_testing::ForwardTestOptions;
using forward_token_dictionary_testing::ForwardTestToken;
using forward_token_dictionary_testing::ForwardTokenDictionaryBytes;
using forward_token_dictionary_testing::MakeForwardTokenDictionary;
using ::keyboard::decoder::LexiconInterface;
using ::keyboard::decoder::LexiconNode;
using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using ::testing::ElementsAre;
using ::testing::FloatEq;
using token_dictionary_testing::TokenBFSIteratorPtr;
using token_dictionary_testing::TokenIteratorPtr;
using ForwardMetaData = proto::ForwardTokenDictionaryMetaData;

constexpr uint64_t kForwardCategory1 = uint64_t{1} << 29;

// The dictionary as stored, loaded back through the data-model registry.
std::unique_ptr<TokenDictionaryInterface> ForwardReloaded(
    const ForwardTokenDictionary& dictionary) {
  const std::string bytes = StoredBytes(dictionary);
  EXPECT_EQ(bytes.size(), dictionary.GetSerializedSizeInBytes());
  std::unique_ptr<DataModelInterface> model(
      engine::storage_utils::DataModelFactory::CreateByTypeName(
          ForwardTokenDictionary::kClassName));
  if (model == nullptr) return nullptr;
  const absl::StatusOr<size_t> used =
      model->LoadFromMemoryChunk(ChunkOfBytes(bytes), "");
  EXPECT_TRUE(used.ok()) << used.status();
  if (!used.ok()) return nullptr;
  EXPECT_EQ(*used, bytes.size());
  std::unique_ptr<TokenDictionaryInterface> dictionary_model(
      dynamic_cast<TokenDictionaryInterface*>(model.get()));
  if (dictionary_model != nullptr) model.release();
  return dictionary_model;
}

struct ForwardMatch {
  uint64_t token_id;
  float score;
  bool partial;
  bool operator==(const ForwardMatch& other) const {
    return token_id == other.token_id && score == other.score &&
           partial == other.partial;
  }
};

std::vector<ForwardMatch> ForwardListed(const TokenDictionaryIterator& iterator,
                                        TokenDictionaryIterator* stepping) {
  std::vector<ForwardMatch> matches;
  for (; !iterator.Done(); stepping->Next()) {
    TokenValue value;
    EXPECT_TRUE(iterator.GetTokenValue(&value));
    matches.push_back(
        {value.token_id, iterator.GetScore(), value.partial_match});
  }
  return matches;
}

std::vector<uint64_t> ForwardListedIds(TokenDictionaryIterator* iterator) {
  std::vector<uint64_t> ids;
  for (const ForwardMatch& match : ForwardListed(*iterator, iterator)) {
    ids.push_back(match.token_id);
  }
  return ids;
}

std::vector<uint64_t> ForwardQueryIds(
    const TokenDictionaryInterface& dictionary,
    const std::vector<std::string>& segments) {
  TokenIteratorPtr iterator(dictionary.GetIterator());
  if (iterator == nullptr) return {};
  for (const std::string& segment : segments) {
    EXPECT_TRUE(iterator->PushSource(-1, 26, segment)) << segment;
  }
  iterator->PushSeparator();
  return ForwardListedIds(iterator.get());
}

// The ids at the vertex of a breadth-first iterator, with bit 32 of their
// status ids.
std::vector<std::pair<uint64_t, bool>> ForwardEntriesAt(
    TokenDictionaryBFSIterator* iterator, int vertex) {
  iterator->PrepareEntries(vertex);
  std::vector<std::pair<uint64_t, bool>> entries;
  for (; !iterator->Done(); iterator->Next()) {
    TokenValue value;
    uint64_t status = 0;
    EXPECT_TRUE(iterator->GetTokenValue(&value));
    EXPECT_TRUE(iterator->GetStatusId(&status));
    entries.emplace_back(value.token_id, (status >> 32) == 1);
  }
  return entries;
}

TokenDictBFSIteratorInput ForwardEdge(
    int start, int end, absl::string_view text, bool from_root = true,
    int type = TokenDictionaryBFSIterator::kSourceInput) {
  TokenDictBFSIteratorInput input;
  input.start_vertex = start;
  input.end_vertex = end;
  input.weight = -0.5f * end;
  input.text = text;
  input.unit_count = 1;
  input.edge_index = 3;
  input.may_start_at_root = from_root;
  input.can_append = true;
  input.can_continue = true;
  input.input_type = type;
  return input;
}

std::vector<ForwardTestToken> ForwardSmallTokens() {
  return {{"ab", kForwardCategory1 | 1, 10},
          {"abc", kForwardCategory1 | 2, 20},
          {"b", kForwardCategory1 | 3, 5},
          {"ba", kForwardCategory1 | 4, 0}};
}

ForwardTestOptions ForwardCategory1Options() {
  ForwardTestOptions options;
  options.metadata.set_category(1);
  options.metadata.set_language(9);
  return options;
}

TEST(ForwardTokenDictionaryTest, ClassConstantsAndEmptyDictionary) {
  EXPECT_EQ(absl::bit_cast<uint32_t>(
                ForwardTokenDictionary::kFullMatchGenerationLogProb),
            0xBDD7C741u);
  EXPECT_EQ(absl::bit_cast<uint32_t>(
                ForwardTokenDictionary::kPrefixMatchGenerationLogProb),
            0xC0135D8Eu);
  EXPECT_EQ(ForwardTokenDictionary::kDefaultGenerationLogProb, 0.0f);
  const ForwardTokenDictionary empty;
  EXPECT_EQ(empty.GetCategory(), -2);
  EXPECT_EQ(empty.GetLanguage(), 26);
  EXPECT_EQ(empty.GetSerializedSizeInBytes(), 0u);
  EXPECT_EQ(empty.GetIterator(), nullptr);
  EXPECT_EQ(empty.GetBFSIterator(), nullptr);
  EXPECT_EQ(empty.GetTraversableLexiconInterface(nullptr), nullptr);
  EXPECT_FALSE(empty.IsTokenStringReversed());
}

TEST(ForwardTokenDictionaryTest, ReloadsAndTurnsKeysBackIntoTokens) {
  const auto dictionary = MakeForwardTokenDictionary(ForwardSmallTokens(),
                                                     ForwardCategory1Options());
  ASSERT_NE(dictionary, nullptr);
  const auto reloaded = ForwardReloaded(*dictionary);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(reloaded->GetCategory(), 1);
  EXPECT_EQ(reloaded->GetLanguage(), 9);
  // "a" lists every token that starts with it; "ab" is a full match.
  EXPECT_THAT(ForwardQueryIds(*reloaded, {"a"}),
              ElementsAre(kForwardCategory1 | 1, kForwardCategory1 | 2));
  EXPECT_THAT(ForwardQueryIds(*reloaded, {"abc"}),
              ElementsAre(kForwardCategory1 | 2));
  // No key continues with "c".
  TokenIteratorPtr iterator(reloaded->GetIterator());
  ASSERT_TRUE(iterator->PushSource(-1, 26, "c"));
  EXPECT_FALSE(iterator->PushSeparator());
  EXPECT_TRUE(iterator->Done());

  // Payloads of source ids are token codes: code 0 is "ab".
  TokenValue value;
  value.token_id = kForwardCategory1 | 0;
  std::string token;
  ASSERT_TRUE(reloaded->GetToken(value, &token));
  EXPECT_EQ(token, "ab");
  value.token_id = kForwardCategory1 | kCodePointBit | 0x41;
  ASSERT_TRUE(reloaded->GetToken(value, &token));
  EXPECT_EQ(token, "A");

  // Varint codes: code 0 ("ab") then code 3 ("ba").
  std::vector<std::string> tokens;
  std::vector<int> languages;
  int position = 0;
  EXPECT_TRUE(reloaded->GetTokenStringsFromEncodedString(
      1, std::string("\x00\x06", 2), &position, &tokens, &languages));
  EXPECT_THAT(tokens, ElementsAre("ab", "ba"));
  EXPECT_THAT(languages, ElementsAre(9, 9));
  EXPECT_EQ(position, 2);
}

TEST(ForwardTokenDictionaryTest, EncodedTokenTrieOnlyGivesALexicon) {
  ForwardTestOptions options = ForwardCategory1Options();
  options.metadata.set_encoded_token_trie(true);
  const auto dictionary =
      MakeForwardTokenDictionary(ForwardSmallTokens(), options);
  ASSERT_NE(dictionary, nullptr);
  absl::CaptureLogSink sink;
  EXPECT_EQ(dictionary->GetIterator(), nullptr);
  EXPECT_EQ(dictionary->GetBFSIterator(), nullptr);
  const std::string refusal =
      "Only traverse operation is allowed on token dictionary with encoded "
      "token trie";
  EXPECT_THAT(sink.Messages(), ElementsAre(refusal, refusal));
  std::unique_ptr<LexiconInterface> lexicon(
      dictionary->GetTraversableLexiconInterface(nullptr));
  EXPECT_NE(lexicon, nullptr);
}

TEST(ForwardTokenDictionaryTest, EncodedStringsByCoding) {
  ForwardTestOptions options = ForwardCategory1Options();
  options.metadata.set_encoding_type(ForwardMetaData::UTF8);
  options.metadata.set_replaced_byte(0x80);
  const auto utf8 = MakeForwardTokenDictionary(ForwardSmallTokens(), options);
  ASSERT_NE(utf8, nullptr);
  TokenValue source;
  source.token_id = kForwardCategory1 | 0x100;
  ASSERT_TRUE(utf8->UpdateEncodedString(&source));
  EXPECT_EQ(source.encoded_string, "\xC4\xFF");
  TokenValue target;
  target.token_id = kForwardCategory1 | kTargetCodePointBit | 0x100;
  ASSERT_TRUE(utf8->UpdateEncodedString(&target));
  EXPECT_EQ(target.encoded_string, "\xC4\x80");

  // UTF-8 keys: code 2 ("b") then code 1 ("abc").
  std::vector<std::string> tokens;
  std::vector<int> languages;
  int position = 0;
  EXPECT_TRUE(utf8->GetTokenStringsFromEncodedString(1, "\x02\x01", &position,
                                                     &tokens, &languages));
  EXPECT_THAT(tokens, ElementsAre("b", "abc"));
  // A character cut at the end, or with a bad continuation byte, stops
  // where it begins (what its bytes would make of it names code 1).
  for (const std::string& damaged :
       {std::string("\x02\xC1"), std::string("\x02\xE0\x81"),
        std::string("\x02\xC0\x41")}) {
    tokens.clear();
    position = 0;
    EXPECT_FALSE(utf8->GetTokenStringsFromEncodedString(1, damaged, &position,
                                                        &tokens, &languages));
    EXPECT_EQ(position, 1) << damaged.size();
  }
  position = 0;
  EXPECT_FALSE(utf8->GetTokenStringsFromEncodedString(
      1, std::string(1, '\0'), &position, &tokens, &languages));

#ifdef NDEBUG  // the generated setter asserts on values outside the enum
  options.metadata.set_encoding_type(
      static_cast<ForwardMetaData::EncodingType>(3));
  const auto unknown =
      MakeForwardTokenDictionary(ForwardSmallTokens(), options);
  ASSERT_NE(unknown, nullptr);
  absl::CaptureLogSink sink;
  EXPECT_FALSE(unknown->UpdateEncodedString(&source));
  position = 0;
  EXPECT_FALSE(unknown->GetTokenStringsFromEncodedString(1, "a", &position,
                                                         &tokens, &languages));
  EXPECT_THAT(sink.Messages(), ElementsAre("Unknown Encode type : 3",
                                           "Unknown Encode type : 3"));
#endif
}

TEST(ForwardTokenDictionaryTest, CustomEncodingReloadsByClassName) {
  // Devanagari KA and KHA, which the block encoding keeps in one byte each.
  const std::string ka = "\xE0\xA4\x95";
  const std::string kha = "\xE0\xA4\x96";
  ForwardTestOptions options;
  options.metadata.set_language(proto::HINDI);
  options.metadata.set_encoding_type(ForwardMetaData::CUSTOM);
  const auto dictionary =
      MakeForwardTokenDictionary({{ka, 0, 0}, {kha, 1, 0}}, options);
  ASSERT_NE(dictionary, nullptr);
  const auto reloaded = ForwardReloaded(*dictionary);
  ASSERT_NE(reloaded, nullptr);
  std::string key;
  for (const uint64_t id : {uint64_t{1}, uint64_t{0}}) {  // codes 1, 0
    TokenValue value;
    value.token_id = id;
    ASSERT_TRUE(reloaded->UpdateEncodedString(&value));
    EXPECT_EQ(value.encoded_string.size(), 1u);
    key += value.encoded_string;
  }
  std::vector<std::string> tokens = {"kept"};
  std::vector<int> languages;
  int position = 0;
  ASSERT_TRUE(reloaded->GetTokenStringsFromEncodedString(0, key, &position,
                                                         &tokens, &languages));
  EXPECT_THAT(tokens, ElementsAre("kept", kha, ka));
  // Languages are filled up to the tokens' length.
  EXPECT_THAT(languages, ElementsAre(proto::HINDI, proto::HINDI, proto::HINDI));
  EXPECT_EQ(position, 2);
}

TEST(ForwardTokenDictionaryTest, LoadRefusesMissingAndDisagreeingTables) {
  ForwardDictionaryParts parts;
  const ForwardTestOptions options = ForwardCategory1Options();
  ASSERT_TRUE(forward_token_dictionary_testing::BuildForwardDictionaryParts(
      ForwardSmallTokens(), options, &parts));
  const std::string bytes = ForwardTokenDictionaryBytes(parts, options);
  ForwardTokenDictionary dictionary;
  ASSERT_TRUE(dictionary.LoadFromMemoryChunk(ChunkOfBytes(bytes), "").ok());

  struct Case {
    std::string name;
    std::function<void(ForwardDictionaryParts*)> damage;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"short scores",
       [](ForwardDictionaryParts* p) { p->token_scores.pop_back(); },
       "Failed to load the token scores table."},
      {"short meta",
       [](ForwardDictionaryParts* p) { p->token_meta.pop_back(); },
       "Failed to load the token meta table."},
      {"short node ids",
       [](ForwardDictionaryParts* p) { p->token_node_ids.pop_back(); },
       "Failed to load the token node ids table."},
      {"short prefix table",
       [](ForwardDictionaryParts* p) { p->prefix_scores.resize(1); },
       "Failed to read prefix scores table."},
  };
  for (const Case& c : cases) {
    ForwardDictionaryParts damaged;
    ASSERT_TRUE(forward_token_dictionary_testing::BuildForwardDictionaryParts(
        ForwardSmallTokens(), options, &damaged));
    c.damage(&damaged);
    const absl::StatusOr<size_t> status = dictionary.LoadFromMemoryChunk(
        ChunkOfBytes(ForwardTokenDictionaryBytes(damaged, options)), "");
    EXPECT_EQ(status.status().message(),
              "[ForwardTokenDictionary] " + c.message)
        << c.name;
  }
  // Cut inside the prefix table's length, and inside the metadata.
  for (const size_t cut : {bytes.size() - 24, size_t{40}}) {
    const absl::StatusOr<size_t> status =
        dictionary.LoadFromMemoryChunk(ChunkOfBytes(bytes.substr(0, cut)), "");
    EXPECT_FALSE(status.ok()) << cut;
  }
  const absl::StatusOr<size_t> missing_prefix = dictionary.LoadFromMemoryChunk(
      ChunkOfBytes(bytes.substr(0, bytes.size() - 16)), "");
  EXPECT_EQ(missing_prefix.status().message(),
            "[ForwardTokenDictionary] Failed to read prefix scores table.");
  // Failed loads kept the loaded dictionary.
  EXPECT_THAT(ForwardQueryIds(dictionary, {"b"}),
              ElementsAre(kForwardCategory1 | 3, kForwardCategory1 | 4));
}

TEST(ForwardTokenDictionaryTest, CodesPastTheTablesAreSkipped) {
  ForwardDictionaryParts parts;
  const ForwardTestOptions options = ForwardCategory1Options();
  ASSERT_TRUE(forward_token_dictionary_testing::BuildForwardDictionaryParts(
      ForwardSmallTokens(), options, &parts));
  // The trie's "b" still names codes 2 and 3; code 3 ("ba") leaves the
  // token tables.
  parts.token_ids.pop_back();
  parts.token_scores.pop_back();
  parts.token_meta.pop_back();
  ForwardTokenDictionary dictionary;
  ASSERT_TRUE(
      dictionary
          .LoadFromMemoryChunk(
              ChunkOfBytes(ForwardTokenDictionaryBytes(parts, options)), "")
          .ok());
  EXPECT_THAT(ForwardQueryIds(dictionary, {"b"}),
              ElementsAre(kForwardCategory1 | 3));
  EXPECT_TRUE(ForwardQueryIds(dictionary, {"ba"}).empty());
}

// 200 tokens "a" + two letters; token i has score index i % 7 (ties), and
// the full match "a" the worst index.
std::vector<ForwardTestToken> ForwardManyTokens(int count) {
  std::vector<ForwardTestToken> tokens;
  for (int i = 0; i < count; ++i) {
    const std::string text = {'a', static_cast<char>('a' + i / 26),
                              static_cast<char>('a' + i % 26)};
    tokens.push_back(
        {text, static_cast<uint64_t>(1000 + i), static_cast<uint32_t>(i % 7)});
  }
  return tokens;
}

TEST(ForwardTokenDictionaryTest, ListsTheBestUpToTheMaximum) {
  ForwardTestOptions options;
  options.metadata.set_has_token_scores(true);
  std::vector<ForwardTestToken> tokens = ForwardManyTokens(199);
  tokens.push_back({"a", 1, 255});  // code 0
  const auto dictionary = MakeForwardTokenDictionary(tokens, options);
  ASSERT_NE(dictionary, nullptr);
  TokenIteratorPtr iterator(dictionary->GetIterator());
  EXPECT_TRUE(iterator->Done());  // before any query
  ASSERT_TRUE(iterator->PushSource(-1, 26, "a"));
  ASSERT_TRUE(iterator->PushSeparator());
  const std::vector<uint64_t> ids = ForwardListedIds(iterator.get());
  // The full match first, then by score index, ties by code (= id order).
  std::vector<uint64_t> expected = {1};
  for (int index = 0; index < 7 && expected.size() < 128; ++index) {
    for (int i = index; i < 199 && expected.size() < 128; i += 7) {
      expected.push_back(1000 + i);
    }
  }
  EXPECT_EQ(ids, expected);

  // 100 matches keep the trie's order (ascending codes).
  const auto hundred =
      MakeForwardTokenDictionary(ForwardManyTokens(100), options);
  ASSERT_NE(hundred, nullptr);
  const std::vector<uint64_t> all = ForwardQueryIds(*hundred, {"a"});
  ASSERT_EQ(all.size(), 100u);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], 1000 + i);
}

TEST(ForwardTokenDictionaryTest, GenerationScoresOfFullAndPrefixMatches) {
  ForwardTestOptions options;
  options.metadata.set_has_prefix_scores(true);
  const auto dictionary =
      MakeForwardTokenDictionary(ForwardSmallTokens(), options);
  ASSERT_NE(dictionary, nullptr);
  TokenIteratorPtr iterator(dictionary->GetIterator());
  ASSERT_TRUE(iterator->PushSource(-1, 26, "ab"));
  ASSERT_TRUE(iterator->PushSeparator());
  const std::vector<ForwardMatch> matches =
      ForwardListed(*iterator, iterator.get());
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].token_id, kForwardCategory1 | 1);
  EXPECT_THAT(matches[0].score, FloatEq(-0.1053605f));
  EXPECT_FALSE(matches[0].partial);
  EXPECT_EQ(matches[1].token_id, kForwardCategory1 | 2);
  EXPECT_THAT(matches[1].score, FloatEq(-2.3025851f));
  EXPECT_TRUE(matches[1].partial);
}

TEST(ForwardTokenDictionaryTest, TargetSegments) {
  const auto dictionary = MakeForwardTokenDictionary(ForwardSmallTokens(),
                                                     ForwardCategory1Options());
  ASSERT_NE(dictionary, nullptr);
  TokenIteratorPtr iterator(dictionary->GetIterator());
  ASSERT_TRUE(iterator->PushTarget(1, 9, "\xED\x95\x9C"));
  EXPECT_FALSE(iterator->PushSource(1, 9, "a"));
  ASSERT_TRUE(iterator->PushSeparator());
  TokenValue value;
  ASSERT_TRUE(iterator->GetTokenValue(&value));
  EXPECT_EQ(value.token_id, kForwardCategory1 | kTargetCodePointBit | 0xD55C);
  EXPECT_EQ(iterator->GetScore(), 0);
  iterator->Next();
  EXPECT_TRUE(iterator->Done());
  ASSERT_TRUE(iterator->Pop());

  ASSERT_TRUE(iterator->PushTarget(-1, 26, "ab"));
  absl::CaptureLogSink sink;
  EXPECT_FALSE(iterator->GetTokenValue(&value));
  EXPECT_THAT(sink.Messages(),
              ElementsAre("Only support target token of 1 character"));
  iterator->Reset();
  EXPECT_FALSE(iterator->PushTarget(2, 26, "a"));  // another category

  // Looked up like a source segment.
  ForwardTestOptions as_source = ForwardCategory1Options();
  as_source.metadata.set_target_as_source(true);
  const auto source_like =
      MakeForwardTokenDictionary(ForwardSmallTokens(), as_source);
  ASSERT_NE(source_like, nullptr);
  TokenIteratorPtr like(source_like->GetIterator());
  ASSERT_TRUE(like->PushTarget(-1, 26, "a"));
  ASSERT_TRUE(like->PushTarget(-1, 26, "b"));
  ASSERT_TRUE(like->PushSeparator());
  EXPECT_THAT(ForwardListedIds(like.get()), ElementsAre(kForwardCategory1 | 4));
}

// Records what its key iterators are pushed and popped.
class ForwardRecordingTrie : public TrieInterface {
 public:
  explicit ForwardRecordingTrie(std::unique_ptr<TrieInterface> trie)
      : trie_(std::move(trie)) {}

  std::string GetClassName() const override { return trie_->GetClassName(); }
  uint64_t Load(const MemoryChunk& chunk) override {
    return trie_->Load(chunk);
  }
  bool Persist(StoragePersisterInterface* persister) const override {
    return trie_->Persist(persister);
  }
  uint64_t GetSerializedSizeInBytes() const override {
    return trie_->GetSerializedSizeInBytes();
  }
  uint64_t Size() const override { return trie_->Size(); }
  Iterator* GetKeyIterator(LookupType lookup_type) const override {
    return new RecordingIterator(trie_->GetKeyIterator(lookup_type), &log_);
  }
  BFSIterator* GetBFSIterator(
      const BFSIteratorOptions& options) const override {
    return trie_->GetBFSIterator(options);
  }
  bool GetKey(uint32_t node_id, std::string* key) const override {
    return trie_->GetKey(node_id, key);
  }
  bool GetValue(uint32_t node_id, uint64_t value_index,
                MemoryChunk* value) const override {
    return trie_->GetValue(node_id, value_index, value);
  }
  bool GetNodeId(absl::string_view key, uint32_t* node_id) const override {
    return trie_->GetNodeId(key, node_id);
  }
  bool IsValidKey(absl::string_view key) const override {
    return trie_->IsValidKey(key);
  }
  bool IsValidWildCardKey(absl::string_view key) const override {
    return trie_->IsValidWildCardKey(key);
  }
  Editor* Edit() const override { return nullptr; }

  std::vector<std::string>* log() const { return &log_; }

 private:
  class RecordingIterator : public Iterator {
   public:
    RecordingIterator(Iterator* iterator, std::vector<std::string>* log)
        : iterator_(iterator), log_(log) {}
    bool Push(absl::string_view segment) override {
      log_->push_back("push " + std::string(segment));
      return iterator_->Push(segment);
    }
    bool Pop() override {
      log_->push_back("pop");
      return iterator_->Pop();
    }
    int GetNumQuerySegments() const override {
      return iterator_->GetNumQuerySegments();
    }
    bool GetKey(std::string* key) const override {
      return iterator_->GetKey(key);
    }
    bool GetValue(MemoryChunk* value) const override {
      return iterator_->GetValue(value);
    }
    bool GetValueIndex(uint64_t* index) const override {
      return iterator_->GetValueIndex(index);
    }
    bool GetNodeId(uint32_t* node_id) const override {
      return iterator_->GetNodeId(node_id);
    }
    bool Done() const override { return iterator_->Done(); }
    void Next() override { iterator_->Next(); }
    void Reset() override { iterator_->Reset(); }
    void Destroy() override { delete this; }

   private:
    ~RecordingIterator() override { iterator_->Destroy(); }
    Iterator* const iterator_;
    std::vector<std::string>* const log_;
  };

  std::unique_ptr<TrieInterface> trie_;
  mutable std::vector<std::string> log_;
};

TEST(ForwardTokenDictionaryTest, SegmentsAlreadyInTheTrieStay) {
  const ForwardTestOptions options;
  ForwardDictionaryParts parts;
  ASSERT_TRUE(forward_token_dictionary_testing::BuildForwardDictionaryParts(
      {{"ab", 1, 0}, {"ba", 2, 0}, {"bc", 3, 0}, {"ca", 4, 0}, {"cab", 5, 0}},
      options, &parts));
  auto* trie = new ForwardRecordingTrie(std::move(parts.trie));
  std::vector<std::string>* const log = trie->log();
  const ForwardTokenDictionary dictionary(
      options.metadata, trie, new FlatVector<64>(parts.token_ids),
      new FlatVector<32>(parts.token_scores),
      new FlatVector<32>(parts.token_meta),
      new FlatVector<32>(parts.token_codes),
      new FlatVector<32>(parts.token_node_ids),
      ChunkOfBytes(parts.prefix_scores), nullptr);
  ASSERT_TRUE(dictionary.loaded());
  TokenIteratorPtr iterator(dictionary.GetIterator());
  auto query = [&](const std::vector<std::string>& segments) {
    iterator->Reset();
    log->clear();
    for (const std::string& segment : segments) {
      EXPECT_TRUE(iterator->PushSource(-1, 26, segment));
    }
    EXPECT_TRUE(iterator->PushSeparator());
    return ForwardListedIds(iterator.get());
  };
  EXPECT_THAT(query({"a", "b"}), ElementsAre(2));  // "ba"
  EXPECT_THAT(*log, ElementsAre("push b", "push a"));
  EXPECT_THAT(query({"c", "b"}), ElementsAre(3));  // "bc"
  EXPECT_THAT(*log, ElementsAre("pop", "push c"));
  EXPECT_THAT(query({"a", "c"}), ElementsAre(4, 5));  // "ca", "cab"
  EXPECT_THAT(*log, ElementsAre("pop", "pop", "push c", "push a"));
  // The same query again pushes its first segment again.
  EXPECT_THAT(query({"a", "c"}), ElementsAre(4, 5));
  EXPECT_THAT(*log, ElementsAre("pop", "push a"));
  // Pop drops the last pending segment; the trie keeps its segments.
  log->clear();
  EXPECT_TRUE(iterator->Pop());
  EXPECT_TRUE(iterator->Done());
  EXPECT_EQ(iterator->GetNumQuerySegments(), 1);
  EXPECT_TRUE(log->empty());
}

TEST(ForwardTokenDictionaryTest, BreadthFirstInputs) {
  ForwardTestOptions options = ForwardCategory1Options();
  options.metadata.set_case_sensitive(false);
  const auto dictionary =
      MakeForwardTokenDictionary(ForwardSmallTokens(), options);
  ASSERT_NE(dictionary, nullptr);
  TokenBFSIteratorPtr iterator(dictionary->GetBFSIterator());
  EXPECT_TRUE(iterator->Done());
  // An empty text equals the empty trigger and expands to nothing: no
  // epsilon edge lets "b" reach the root from vertex 1.
  iterator->Add(ForwardEdge(0, 1, ""));
  iterator->Add(ForwardEdge(1, 2, "B", false));
  EXPECT_TRUE(ForwardEntriesAt(iterator.get(), 1).empty());
  EXPECT_TRUE(ForwardEntriesAt(iterator.get(), 2).empty());
  iterator->ResetFrom(0);
  // Upper case is lowered; target inputs come first, with bit 32.
  iterator->Add(ForwardEdge(0, 1, "B"));
  iterator->Add(ForwardEdge(0, 1, "\xED\x95\x9C", true,
                            TokenDictionaryBFSIterator::kTargetInput));
  EXPECT_THAT(
      ForwardEntriesAt(iterator.get(), 1),
      ElementsAre(std::make_pair(
                      kForwardCategory1 | kTargetCodePointBit | 0xD55C, true),
                  std::make_pair(kForwardCategory1 | 3, false),
                  std::make_pair(kForwardCategory1 | 4, false)));
  iterator->PrepareEntries(1);
  uint64_t status = 0;
  ASSERT_TRUE(iterator->GetStatusId(&status));
  EXPECT_EQ(status, (uint64_t{1} << 32) | 1);
  std::vector<lib::lattice::EdgeStub> path;
  ASSERT_TRUE(iterator->GetReversedLatticeEdgePath(status, &path));
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(path[0].vertex, 1);
  EXPECT_EQ(path[0].index, 3);
  lib::lattice::Range range;
  ASSERT_TRUE(iterator->GetPathRange(status, &range));
  EXPECT_EQ(range.start, 0);
  EXPECT_EQ(range.end, 1);
  float weight = 0;
  ASSERT_TRUE(iterator->GetPathWeight(status, &weight));
  EXPECT_EQ(weight, -0.5f);
  EXPECT_EQ(iterator->GetBitwiseProperty(status), 0u);
  EXPECT_FALSE(iterator->GetPathWeight(status + (uint64_t{1} << 16), &weight));
  // A trie match answers from the trie search.
  iterator->Next();
  ASSERT_TRUE(iterator->GetStatusId(&status));
  EXPECT_EQ(status >> 32, 0u);
  ASSERT_TRUE(iterator->GetPathRange(status, &range));
  EXPECT_EQ(range.end, 1);
  // Vertex 2 continues "b" with "a".
  iterator->Add(ForwardEdge(1, 2, "a", false));
  EXPECT_THAT(ForwardEntriesAt(iterator.get(), 2),
              ElementsAre(std::make_pair(kForwardCategory1 | 4, false)));
  iterator->ResetFrom(1);
  EXPECT_TRUE(iterator->Done());
  EXPECT_TRUE(ForwardEntriesAt(iterator.get(), 1).empty());  // targets gone too

  // A trigger expands to each of its texts.
  ForwardTestOptions wildcard = ForwardCategory1Options();
  wildcard.metadata.set_wildcard_token("*");
  wildcard.metadata.add_wildcard_expansions("ab");
  wildcard.metadata.add_wildcard_expansions("ba");
  const auto expanding =
      MakeForwardTokenDictionary(ForwardSmallTokens(), wildcard);
  ASSERT_NE(expanding, nullptr);
  TokenBFSIteratorPtr expanded(expanding->GetBFSIterator());
  expanded->Add(ForwardEdge(0, 1, "*"));
  std::vector<uint64_t> ids;
  for (const auto& entry : ForwardEntriesAt(expanded.get(), 1)) {
    ids.push_back(entry.first);
  }
  EXPECT_THAT(ids, testing::UnorderedElementsAre(kForwardCategory1 | 1,
                                                 kForwardCategory1 | 2,
                                                 kForwardCategory1 | 4));
}

TEST(ForwardTokenDictionaryTest, EmptyTokenHasAnEmptyEncodedString) {
  ForwardTestOptions options = ForwardCategory1Options();
  options.metadata.set_empty_token("%");
  std::vector<ForwardTestToken> tokens = ForwardSmallTokens();
  tokens.push_back({"%", kForwardCategory1 | 7, 0});
  const auto dictionary = MakeForwardTokenDictionary(tokens, options);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->empty_token_id(), kForwardCategory1 | 7);
  TokenValue value;
  value.token_id = kForwardCategory1 | 7;
  ASSERT_TRUE(dictionary->UpdateEncodedString(&value));
  EXPECT_TRUE(value.encoded_string.empty());
}

// The children of a node as (label, key) pairs.
std::vector<std::pair<int32_t, std::string>> ForwardChildrenOf(
    const LexiconInterface& lexicon, const LexiconNode& node,
    std::vector<LexiconNode>* children) {
  lexicon.GetChildren(node, children);
  std::vector<std::pair<int32_t, std::string>> labels;
  for (const LexiconNode& child : *children) {
    labels.emplace_back(child.label, lexicon.GetKey(child));
  }
  return labels;
}

TEST(ForwardTokenDictionaryTest, LexiconWalksEdgesByteByByte) {
  ForwardTestOptions options;
  options.prefix_keys = false;
  options.prefix_scores = {{"abc", 51}};
  options.metadata.set_has_token_scores(true);
  const auto dictionary = MakeForwardTokenDictionary(
      {{"abc", 1, 51}, {"x", kKoreanTokenBit | 2, 0}}, options);
  ASSERT_NE(dictionary, nullptr);
  std::unique_ptr<LexiconInterface> lexicon(
      dictionary->GetTraversableLexiconInterface(nullptr));
  ASSERT_NE(lexicon, nullptr);
  EXPECT_TRUE(lexicon->EncodesCodepoints());
  EXPECT_TRUE(lexicon->HasPrefixProbabilities());
  std::vector<LexiconNode> children;
  EXPECT_THAT(ForwardChildrenOf(*lexicon, lexicon->GetRootNode(), &children),
              testing::UnorderedElementsAre(std::make_pair('a', "a"),
                                            std::make_pair('x', "x")));
  const LexiconNode a = children[0].label == 'a' ? children[0] : children[1];
  const LexiconNode x = children[0].label == 'x' ? children[0] : children[1];
  EXPECT_EQ(a.id >> 48, 0u);
  EXPECT_FALSE(lexicon->IsEndOfTerm(x));  // bit 21
  EXPECT_THAT(ForwardChildrenOf(*lexicon, a, &children),
              ElementsAre(std::make_pair('b', "ab")));
  const LexiconNode b = children[0];
  EXPECT_EQ(b.id >> 48, 1u);
  EXPECT_THAT(ForwardChildrenOf(*lexicon, b, &children),
              ElementsAre(std::make_pair('c', "abc")));
  const LexiconNode c = children[0];
  float log_prob = 1;
  EXPECT_FALSE(lexicon->TermLogProb(a, &log_prob));
  EXPECT_FALSE(lexicon->TermLogProb(b, &log_prob));
  ASSERT_TRUE(lexicon->TermLogProb(c, &log_prob));
  EXPECT_THAT(log_prob, FloatEq(-4.0f));  // 51 * 20 / 255
  ASSERT_TRUE(lexicon->PrefixLogProb(c, &log_prob));
  EXPECT_THAT(log_prob, FloatEq(-4.0f));
  ForwardChildrenOf(*lexicon, c, &children);
  EXPECT_TRUE(children.empty());

  // Without scores every term scores 0; without a table no prefix scores.
  options.metadata.set_has_token_scores(false);
  options.prefix_table = false;
  const auto unscored = MakeForwardTokenDictionary({{"abc", 1, 51}}, options);
  ASSERT_NE(unscored, nullptr);
  std::unique_ptr<LexiconInterface> plain(
      unscored->GetTraversableLexiconInterface(nullptr));
  EXPECT_FALSE(plain->HasPrefixProbabilities());
  plain->GetChildren(plain->GetRootNode(), &children);
  plain->GetChildren(children[0], &children);
  plain->GetChildren(children[0], &children);
  ASSERT_TRUE(plain->TermLogProb(children[0], &log_prob));
  EXPECT_EQ(log_prob, 0);
  EXPECT_FALSE(plain->PrefixLogProb(children[0], &log_prob));
}

TEST(ForwardTokenDictionaryTest, LexiconOfAnEncodedTrie) {
  UnicodeBlockEncoding encoding(false);
  ASSERT_TRUE(encoding.SetLanguage(proto::HINDI));
  std::string key;
  ASSERT_TRUE(encoding.Encode("\xE0\xA4\x95", &key));  // KA
  ForwardTestOptions options;
  options.prefix_keys = false;
  options.metadata.set_encoded_token_trie(true);
  options.metadata.set_language(proto::HINDI);
  auto dictionary = MakeForwardTokenDictionary({{key, 1, 0}}, options);
  ASSERT_NE(dictionary, nullptr);
  std::unique_ptr<LexiconInterface> lexicon(
      dictionary->GetTraversableLexiconInterface(nullptr));
  std::vector<LexiconNode> children;
  EXPECT_THAT(ForwardChildrenOf(*lexicon, lexicon->GetRootNode(), &children),
              ElementsAre(std::make_pair(0x915, "\xE0\xA4\x95")));

  // A language without a block: raw bytes.
  options.metadata.set_language(proto::ENGLISH);
  dictionary = MakeForwardTokenDictionary({{key, 1, 0}}, options);
  ASSERT_NE(dictionary, nullptr);
  absl::CaptureLogSink sink;
  lexicon.reset(dictionary->GetTraversableLexiconInterface(nullptr));
  EXPECT_THAT(sink.Messages(),
              testing::Contains(
                  "Failed to initialize UnicodeBlockEncoding for language: 0"));
  EXPECT_THAT(ForwardChildrenOf(*lexicon, lexicon->GetRootNode(), &children),
              ElementsAre(std::make_pair(static_cast<uint8_t>(key[0]), key)));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
