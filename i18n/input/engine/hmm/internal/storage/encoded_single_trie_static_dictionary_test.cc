#include "i18n/input/engine/hmm/internal/storage/encoded_single_trie_static_dictionary.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_testing.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_encoding_interface.h"
#include "i18n/input/engine/hmm/proto/language.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "tech/file/wire_hex_testing.h"
#include "util/task/status_matchers.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using static_dictionary_testing::DescribeBFSEntry;
using static_dictionary_testing::DictionaryBFSIteratorPtr;
using static_dictionary_testing::DictionaryIteratorPtr;
using static_dictionary_testing::KeyEntries;
using static_dictionary_testing::MakeSingleTrieStaticDictionary;
using static_dictionary_testing::TestDictionaryOptions;
using static_dictionary_testing::ValueEntries;
using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::util::testing::StatusIs;
using ::wire_hex_testing::Bytes;
using ::wire_hex_testing::Hex;

constexpr char kKa[] = "\xE0\xA4\x95";              // U+0915
constexpr char kKi[] = "\xE0\xA4\x95\xE0\xA4\xBF";  // U+0915 U+093F
constexpr char kEncodingError[] =
    "[EncodedSingleTrieStaticDictionary] Unable to create value encoding.";

std::unique_ptr<TokenEncodingInterface> HindiBlockEncoding() {
  std::unique_ptr<TokenEncodingInterface> encoding(
      TokenEncodingFactory::CreateByTypeName("UnicodeBlockEncoding"));
  EXPECT_TRUE(encoding != nullptr && encoding->SetLanguage(proto::HINDI));
  return encoding;
}

// The single-trie image of "key" -> encoded U+0915 U+093F and "k2" ->
// encoded U+0915.
std::string EncodedValuesImage(const TokenEncodingInterface& encoding) {
  std::string ki;
  std::string ka;
  EXPECT_TRUE(encoding.Encode(kKi, &ki));
  EXPECT_TRUE(encoding.Encode(kKa, &ka));
  TestDictionaryOptions options;
  options.fingerprints = true;
  const auto dictionary =
      MakeSingleTrieStaticDictionary({{"key", ki, 7}, {"k2", ka, 8}}, options);
  return dictionary == nullptr ? "" : StoredBytes(*dictionary);
}

class EncodedDictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    encoding_ = HindiBlockEncoding();
    ASSERT_NE(encoding_, nullptr);
    dictionary_bytes_ = EncodedValuesImage(*encoding_);
    ASSERT_FALSE(dictionary_bytes_.empty());
    encoding_bytes_ = engine_testing::StoredBytesWithNameHeader(*encoding_);
    image_ = dictionary_bytes_ + encoding_bytes_;
  }

  std::unique_ptr<TokenEncodingInterface> encoding_;
  std::string dictionary_bytes_;
  std::string encoding_bytes_;
  std::string image_;
};

TEST_F(EncodedDictionaryTest, LoadsAndDecodesValuesOnTheWayOut) {
  // The name takes 4 + 20 bytes, the encoding's image 24.
  EXPECT_EQ(encoding_bytes_.size(), 48u);
  EncodedSingleTrieStaticDictionary dictionary;
  ASSERT_THAT(dictionary.LoadFromMemoryChunk(ChunkOfBytes(image_), ""),
              ::util::testing::IsOkAndHolds(image_.size()));
  EXPECT_EQ(dictionary.GetSerializedSizeInBytes(), image_.size());
  EXPECT_EQ(StoredBytes(dictionary), image_);

  EXPECT_THAT(KeyEntries(dictionary, DictionaryInterface::kExactMatch, "key"),
              ElementsAre(std::string("key=") + kKi + "@0#7"));
  DictionaryIteratorPtr keys(
      dictionary.GetKeyIterator(DictionaryInterface::kExactMatch));
  ASSERT_TRUE(keys->Push("key"));
  uint64_t id = 0;
  ASSERT_TRUE(keys->GetEntryId(&id));
  std::string text;
  ASSERT_TRUE(dictionary.GetKey(id, &text));
  EXPECT_EQ(text, "key");
  ASSERT_TRUE(dictionary.GetValue(id, &text));
  EXPECT_EQ(text, kKi);
  // The fingerprint and the payloads are those stored.
  uint16_t fingerprint = 0;
  ASSERT_TRUE(dictionary.GetValueFingerprint(id, &fingerprint));
  EXPECT_EQ(fingerprint,
            dictionary_utils::ValueFingerprint(Bytes("95 09 BF")));
  MemoryChunk payload;
  ASSERT_TRUE(dictionary.GetKeyValuePayload(id, &payload));
  EXPECT_EQ(Hex(storage_testing::BytesOfChunk(payload)), "07");
  EXPECT_EQ(dictionary.Size(), 4u);
  EXPECT_EQ(dictionary.GetTraversableLexiconInterface(nullptr), nullptr);
  EXPECT_FALSE(dictionary.GetPropertyPayload(&payload));
  EXPECT_EQ(dictionary.Edit(), nullptr);
}

TEST_F(EncodedDictionaryTest, ValueQueriesAreEncodedOnTheWayIn) {
  EncodedSingleTrieStaticDictionary dictionary;
  ASSERT_OK(dictionary.LoadFromMemoryChunk(ChunkOfBytes(image_), ""));
  std::string encoded;
  ASSERT_TRUE(encoding_->Encode(kKi, &encoded));
  EXPECT_EQ(Hex(encoded), "95 09 BF");
  EXPECT_THAT(ValueEntries(dictionary, DictionaryInterface::kExactMatch, kKi),
              ElementsAre(std::string("=") + kKi + "@v#-"));
  EXPECT_THAT(ValueEntries(dictionary, DictionaryInterface::kPrefixMatch, kKa),
              ::testing::UnorderedElementsAre(std::string("=") + kKa + "@v#-",
                                              std::string("=") + kKi + "@v#-"));
  // A tab (a separator) and a Latin letter have no code in the block.
  for (const char* unencodable : {"\t", "a"}) {
    DictionaryIteratorPtr values(
        dictionary.GetValueIterator(DictionaryInterface::kExactMatch));
    EXPECT_FALSE(values->Push(unencodable)) << unencodable;
    EXPECT_EQ(values->GetNumQuerySegments(), 0);
  }

  DictionaryBFSIteratorPtr values(dictionary.GetBFSValueIterator({}));
  ASSERT_NE(values, nullptr);
  EXPECT_FALSE(values->Add(bfs_testing::Edge(0, 1, "a")));
  EXPECT_TRUE(values->Add(bfs_testing::Edge(0, 1, kKi)));
  std::vector<std::string> seen;
  for (values->PrepareEntries(1); !values->Done(); values->Next()) {
    seen.push_back(DescribeBFSEntry(*values));
  }
  EXPECT_THAT(seen, ElementsAre(std::string("=") + kKi + "@v#-"));

  DictionaryBFSIteratorPtr keys(dictionary.GetBFSKeyIterator({}));
  ASSERT_NE(keys, nullptr);
  keys->Add(bfs_testing::Edge(0, 1, "k2"));
  seen.clear();
  for (keys->PrepareEntries(1); !keys->Done(); keys->Next()) {
    seen.push_back(DescribeBFSEntry(*keys));
    EXPECT_EQ(keys->GetRankingScore(), 0.0f);
  }
  EXPECT_THAT(seen, ElementsAre(std::string("k2=") + kKa + "@0#8"));
}

TEST_F(EncodedDictionaryTest, BadEncodingsFailAndKeepTheEarlierDictionary) {
  std::string unknown_name = image_;
  unknown_name[dictionary_bytes_.size() + 4] = 'X';
  const struct {
    const char* description;
    std::string bytes;
  } cases[] = {
      {"unregistered name", unknown_name},
      {"cut encoding image", image_.substr(0, image_.size() - 12)},
      {"no encoding", dictionary_bytes_},
  };
  EncodedSingleTrieStaticDictionary dictionary;
  ASSERT_OK(dictionary.LoadFromMemoryChunk(ChunkOfBytes(image_), ""));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_THAT(dictionary.LoadFromMemoryChunk(ChunkOfBytes(c.bytes), ""),
                StatusIs(absl::StatusCode::kInternal, kEncodingError));
    EXPECT_THAT(KeyEntries(dictionary, DictionaryInterface::kExactMatch, "key"),
                ElementsAre(std::string("key=") + kKi + "@0#7"));
  }
  // The wrapped dictionary's own errors pass unchanged.
  EXPECT_THAT(dictionary.LoadFromMemoryChunk(ChunkOfBytes(""), ""),
              StatusIs(absl::StatusCode::kInternal,
                       "[SingleTrieStaticDictionary] Failed to load the meta "
                       "data."));
}

TEST(EncodedSingleTrieStaticDictionaryTest, NeverLoadedAnswersNothing) {
  EncodedSingleTrieStaticDictionary dictionary;
  std::string text;
  MemoryChunk chunk;
  uint16_t fingerprint = 0;
  EXPECT_EQ(dictionary.Size(), 0u);
  EXPECT_EQ(dictionary.GetSerializedSizeInBytes(), 0u);
  EXPECT_EQ(dictionary.GetSupportedTokenCategory(), 0);
  EXPECT_TRUE(dictionary.ValuesAreFullWords());
  EXPECT_EQ(dictionary.GetKeyIterator(DictionaryInterface::kExactMatch),
            nullptr);
  EXPECT_EQ(dictionary.GetValueIterator(DictionaryInterface::kExactMatch),
            nullptr);
  EXPECT_EQ(dictionary.GetBFSKeyIterator({}), nullptr);
  EXPECT_EQ(dictionary.GetBFSValueIterator({}), nullptr);
  EXPECT_FALSE(dictionary.GetKey(0, &text));
  EXPECT_FALSE(dictionary.GetValue(0, &text));
  EXPECT_FALSE(dictionary.GetKeyValuePayload(0, &chunk));
  EXPECT_FALSE(dictionary.GetValuePayload(0, &chunk));
  EXPECT_FALSE(dictionary.GetValueFingerprint(0, &fingerprint));
  EXPECT_EQ(dictionary.Edit(), nullptr);
  EXPECT_EQ(StoredBytes(dictionary), "");

  // Parts handed over make it loaded and storable.
  std::unique_ptr<TokenEncodingInterface> encoding = HindiBlockEncoding();
  const std::string image = EncodedValuesImage(*encoding);
  auto inner = std::make_unique<SingleTrieStaticDictionary>();
  ASSERT_OK(inner->LoadFromMemoryChunk(ChunkOfBytes(image), ""));
  dictionary.LoadFromDictionaryAndEncoding(inner.release(), encoding.release());
  EXPECT_EQ(dictionary.Size(), 4u);
  EXPECT_EQ(StoredBytes(dictionary).size(),
            dictionary.GetSerializedSizeInBytes());
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
