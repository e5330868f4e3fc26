#include "i18n/input/engine/hmm/internal/storage/louds_trie.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/statusor.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/hunspell_ko_testing.h"
#include "i18n/input/engine/hmm/internal/storage/louds_trie_testing.h"
#include "i18n/input/engine/hmm/internal/storage/simple_array.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "unicode/utf8.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using engine_testing::ChunkOfBytes;
using louds_trie_testing::BuildLoudsTrieImage;
using louds_trie_testing::LoudsTrieImage;
using louds_trie_testing::StoredLoudsBits;
using louds_trie_testing::StoredLoudsTrie;
using louds_trie_testing::StoredLoudsTrieOf;
using louds_trie_testing::StoredSimpleArray;
using ::testing::ElementsAre;

std::vector<bool> LoudsBits(const std::string& digits) {
  std::vector<bool> bits;
  for (const char digit : digits) {
    if (digit != ' ') bits.push_back(digit == '1');
  }
  return bits;
}

// The children's labels by the enumeration the n-gram readers use.
template <typename EdgeArray>
std::vector<uint32_t> ChildLabels(const LoudsTrie<EdgeArray>& trie, int node) {
  std::vector<uint32_t> labels;
  const BitVector& bits = trie.bit_vector();
  for (uint64_t p = bits.select0(node) + 1; p < bits.size() && bits[p]; ++p) {
    labels.push_back(trie.label(p - node - 1));
  }
  return labels;
}

template <typename EdgeArray>
class LoudsTrieTest : public ::testing::Test {};

using EdgeArrays = ::testing::Types<SimpleArray<unsigned char>,
                                    SimpleArray<unsigned short>, FlatVector<32>>;
TYPED_TEST_SUITE(LoudsTrieTest, EdgeArrays);

TYPED_TEST(LoudsTrieTest, FindsChildrenByLabel) {
  // The root has children 3 and 9; node 1 (label 3) has the child 4.
  const LoudsTrieImage image = BuildLoudsTrieImage({{9}, {3, 4}});
  ASSERT_EQ(image.bits, LoudsBits("10 110 10 0 0"));
  ASSERT_THAT(image.labels, ElementsAre(0, 3, 9, 4));
  const std::string stored = StoredLoudsTrieOf<TypeParam>(image);
  LoudsTrie<TypeParam> trie;
  ASSERT_EQ(trie.Load(ChunkOfBytes(stored + "trailing")), stored.size());
  EXPECT_EQ(trie.num_nodes(), 4);

  const std::vector<std::tuple<int, uint32_t, int>> cases = {
      {0, 9, 2}, {0, 3, 1}, {0, 4, -1}, {0, 10, -1}, {0, 0, -1}, {1, 4, 3},
      {1, 3, -1}, {2, 4, -1}, {3, 4, -1}, {4, 4, -1}, {4, 0, -1}, {-1, 3, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(trie.FindChildNode(std::get<0>(c), std::get<1>(c)), std::get<2>(c))
        << std::get<0>(c) << ", " << std::get<1>(c);
  }
}

TYPED_TEST(LoudsTrieTest, EnumeratesChildrenInAscendingLabelOrder) {
  const LoudsTrieImage image =
      BuildLoudsTrieImage({{7, 1}, {2}, {7}, {5, 9}, {7, 0}, {5, 3, 8}, {2}});
  LoudsTrie<TypeParam> trie;
  ASSERT_NE(trie.Load(ChunkOfBytes(StoredLoudsTrieOf<TypeParam>(image))), 0u);
  EXPECT_THAT(ChildLabels(trie, 0), ElementsAre(2, 5, 7));
  const int five = trie.FindChildNode(0, 5);
  const int seven = trie.FindChildNode(0, 7);
  EXPECT_THAT(ChildLabels(trie, five), ElementsAre(3, 9));
  EXPECT_THAT(ChildLabels(trie, seven), ElementsAre(0, 1));
  EXPECT_THAT(ChildLabels(trie, trie.FindChildNode(0, 2)), ElementsAre());
  EXPECT_EQ(trie.FindChildNode(trie.FindChildNode(five, 3), 8), trie.num_nodes() - 1);
}

TYPED_TEST(LoudsTrieTest, RefusesFewerLabelsThanNodesAndShortParts) {
  const LoudsTrieImage image = BuildLoudsTrieImage({{9}, {3, 4}});
  const std::string whole = StoredLoudsTrieOf<TypeParam>(image);
  LoudsTrieImage three_labels = image;
  three_labels.labels.pop_back();

  struct RefusedCase {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const std::vector<RefusedCase> cases = {
      {"fewer labels than nodes", StoredLoudsTrieOf<TypeParam>(three_labels),
       "Failed to read edge values."},
      {"no bit vector", whole.substr(0, whole.size() - StoredLoudsBits(image.bits).size()),
       "Failed to load bit vector."},
      {"truncated bit vector", whole.substr(0, whole.size() - 8),
       "Failed to load bit vector."},
      {"truncated labels", whole.substr(0, 12), "Failed to read edge values."},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    LoudsTrie<TypeParam> trie;
    ASSERT_EQ(trie.Load(ChunkOfBytes(whole)), whole.size());
    absl::CaptureLogSink capture;
    EXPECT_EQ(trie.Load(ChunkOfBytes(c.bytes)), 0u);
    EXPECT_THAT(capture.Messages(), ::testing::Contains(c.message));
    EXPECT_EQ(trie.FindChildNode(1, 4), 3);  // the trie loaded before stays
  }
}

TEST(SimpleArrayTest, LoadsLabelsAndRefusesAShortChunk) {
  const std::string stored = StoredSimpleArray<unsigned short>({7, 0xABCD, 1});
  SimpleArray<unsigned short> array;
  ASSERT_EQ(array.Load(ChunkOfBytes(stored + "trailing")), 16u);
  ASSERT_EQ(array.size(), 3u);
  EXPECT_EQ(array[1], 0xABCD);
  EXPECT_EQ(array[2], 1);

  absl::CaptureLogSink capture;
  for (size_t length : {0, 7, 8, 13, 15}) {
    EXPECT_EQ(array.Load(ChunkOfBytes(stored.substr(0, length))), 0u) << length;
  }
  EXPECT_EQ(capture.Messages().size(), 5u);
  EXPECT_EQ(capture.Messages().front(), "Failed to read edge chunk.");
  EXPECT_EQ(array.size(), 3u);
  EXPECT_EQ(array[1], 0xABCD);
}

TEST(LoudsTrieShapeTest, AnswersOnlyNodes) {
  // Two nodes under bits whose root claims four children, with as many
  // labels as nodes and with labels for all four.
  for (const std::vector<uint32_t>& labels :
       {std::vector<uint32_t>{0, 5}, std::vector<uint32_t>{0, 5, 6, 7, 8}}) {
    const std::string stored = StoredLoudsTrie(StoredSimpleArray<unsigned char>(labels),
                                               LoudsBits("10 1111 0 0"));
    LoudsTrie<SimpleArray<unsigned char>> trie;
    ASSERT_NE(trie.Load(ChunkOfBytes(stored)), 0u);
    ASSERT_EQ(trie.num_nodes(), 2);
    for (uint32_t label = 0; label < 256; ++label) {
      EXPECT_EQ(trie.FindChildNode(0, label), -1) << label;
    }
  }
}

// The words' paths of each label type walk to nodes; other paths do not.
template <typename EdgeArray>
void ExpectEveryWordWalks(const std::vector<std::vector<uint32_t>>& paths) {
  LoudsTrie<EdgeArray> trie;
  ASSERT_NE(trie.Load(ChunkOfBytes(StoredLoudsTrieOf<EdgeArray>(
                BuildLoudsTrieImage(paths)))),
            0u);
  for (const std::vector<uint32_t>& path : paths) {
    int node = 0;
    for (const uint32_t label : path) {
      node = trie.FindChildNode(node, static_cast<typename EdgeArray::value_type>(label));
      ASSERT_GT(node, 0);
      ASSERT_EQ(trie.label(node), label);
    }
    // No word goes on with a space.
    ASSERT_EQ(trie.FindChildNode(node, 0x20), -1);
  }
}

std::vector<uint32_t> CodePoints(const std::string& text) {
  std::vector<uint32_t> points;
  int32_t i = 0;
  const int32_t length = static_cast<int32_t>(text.size());
  while (i < length) {
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    points.push_back(static_cast<uint32_t>(c));
  }
  return points;
}

TEST(LoudsTrieRealDataTest, WalksEveryHunspellKoWord) {
  const absl::StatusOr<std::vector<hunspell_ko_testing::HunspellKoWord>> words =
      hunspell_ko_testing::ReadHunspellKoWords();
  ASSERT_TRUE(words.ok()) << words.status();
  ASSERT_GT(words->size(), 10000u);
  std::vector<std::vector<uint32_t>> bytes, syllables, jamo;
  for (const auto& word : *words) {
    ASSERT_NE(word.stored, word.composed);
    bytes.emplace_back(word.composed.begin(), word.composed.end());
    for (uint32_t& byte : bytes.back()) byte &= 0xFF;
    syllables.push_back(CodePoints(word.composed));
    jamo.push_back(CodePoints(word.stored));
  }
  ExpectEveryWordWalks<SimpleArray<unsigned char>>(bytes);
  ExpectEveryWordWalks<SimpleArray<unsigned short>>(syllables);
  ExpectEveryWordWalks<FlatVector<32>>(jamo);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
