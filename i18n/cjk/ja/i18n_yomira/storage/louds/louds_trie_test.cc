#include "i18n/cjk/ja/i18n_yomira/storage/louds/louds_trie.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "absl/base/internal/endian.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/ja/i18n_yomira/writer/damaged_images.h"
#include "i18n/cjk/ja/i18n_yomira/writer/louds_writer.h"

namespace i18n_yomira {
namespace storage {
namespace louds {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string TrieImage(const std::vector<std::string>& sorted_keys) {
  auto built = writer::BuildLoudsTrie(sorted_keys);
  EXPECT_TRUE(built.ok()) << built.status();
  return built.ok() ? built->image : std::string();
}

// A trie image from its parts, bit strings given as '0'/'1' text.
std::string HandMadeImage(const std::string& louds_bits,
                          const std::string& terminal_bits,
                          const std::string& labels) {
  auto pack = [](const std::string& text) {
    std::string bytes((text.size() + 31) / 32 * 4, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '1') bytes[i / 8] |= static_cast<char>(1 << (i % 8));
    }
    return bytes;
  };
  const std::string louds = pack(louds_bits);
  const std::string terminal = pack(terminal_bits);
  std::string image(16, '\0');
  absl::little_endian::Store32(&image[0], louds.size());
  absl::little_endian::Store32(&image[4], terminal.size());
  absl::little_endian::Store32(&image[8], 8);
  absl::little_endian::Store32(&image[12], labels.size());
  return image + louds + terminal + labels;
}

class LoudsTrieTest : public ::testing::Test {
 protected:
  bool Open(const std::string& image) {
    image_ = image;
    return trie_.Open(image_.data(), image_.size(), 0, 0, 0, 0, 0);
  }

  std::string image_;
  LoudsTrie trie_;
  char buffer_[LoudsTrie::kKeyBufferSize];
};

TEST_F(LoudsTrieTest, TwoKeys) {
  ASSERT_TRUE(Open(TrieImage({"a", "ab"})));
  EXPECT_EQ(trie_.ExactSearch("a"), 0);
  EXPECT_EQ(trie_.ExactSearch("ab"), 1);
  EXPECT_EQ(trie_.ExactSearch("b"), -1);
  EXPECT_EQ(trie_.ExactSearch(""), -1);  // the root is not a key
  EXPECT_EQ(trie_.ExactSearch("abc"), -1);

  const absl::string_view restored = trie_.RestoreKeyString(1, buffer_);
  EXPECT_EQ(restored, "ab");
  EXPECT_EQ(restored.data() + restored.size(), buffer_ + 256);
  EXPECT_EQ(buffer_[256], '\0');
  EXPECT_EQ(trie_.RestoreKeyString(0, buffer_), "a");
  EXPECT_EQ(trie_.RestoreKeyString(2, buffer_), "");
  EXPECT_EQ(trie_.RestoreKeyString(-1, buffer_), "");

  Louds::Node node;
  EXPECT_TRUE(trie_.Traverse("", &node));
  EXPECT_EQ(node.node_id, 1);
  EXPECT_EQ(node.edge_index, 0);
  ASSERT_TRUE(trie_.Traverse("ab", &node));
  EXPECT_EQ(trie_.RestoreKeyString(node, buffer_), "ab");
  Louds::Node leaf = node;
  EXPECT_FALSE(trie_.MoveToChildByLabel('b', &leaf));
  node = Louds::Node();
  EXPECT_FALSE(trie_.Traverse("ba", &node));
}

TEST_F(LoudsTrieTest, KeyIdsAreBreadthFirst) {
  const std::vector<std::string> keys = {"", "a", "ab", "b", "ba", "bab"};
  auto built = writer::BuildLoudsTrie(keys);
  ASSERT_TRUE(built.ok());
  EXPECT_THAT(built->key_ids, ElementsAre(0, 1, 3, 2, 4, 5));
  ASSERT_TRUE(Open(built->image));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(trie_.ExactSearch(keys[i]), built->key_ids[i]) << keys[i];
    EXPECT_EQ(trie_.RestoreKeyString(built->key_ids[i], buffer_), keys[i]);
  }

  EXPECT_FALSE(writer::BuildLoudsTrie({"b", "a"}).ok());
  EXPECT_FALSE(writer::BuildLoudsTrie({"a", "a"}).ok());
  EXPECT_FALSE(writer::BuildLoudsTrie({std::string(257, 'x')}).ok());
}

TEST_F(LoudsTrieTest, ManyRandomKeys) {
  std::mt19937 random(5);
  std::set<std::string> key_set;
  while (key_set.size() < 10000) {
    std::string key(1 + random() % 12, '\0');
    for (char& c : key) c = static_cast<char>("abcdeあ\xFF"[random() % 8]);
    key_set.insert(key);
  }
  const std::vector<std::string> keys(key_set.begin(), key_set.end());
  auto built = writer::BuildLoudsTrie(keys);
  ASSERT_TRUE(built.ok());
  ASSERT_TRUE(Open(built->image));
  // The same answers with select samples and node caches.
  LoudsTrie cached;
  ASSERT_TRUE(cached.Open(image_.data(), image_.size(), 64, 64, 1000, 1000,
                          64));
  std::vector<int32_t> sorted_ids = built->key_ids;
  std::sort(sorted_ids.begin(), sorted_ids.end());
  for (size_t i = 0; i < sorted_ids.size(); ++i) {
    ASSERT_EQ(sorted_ids[i], static_cast<int32_t>(i));  // dense from 0
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    const int32_t id = built->key_ids[i];
    ASSERT_EQ(trie_.ExactSearch(keys[i]), id) << keys[i];
    ASSERT_EQ(cached.ExactSearch(keys[i]), id);
    ASSERT_EQ(trie_.RestoreKeyString(id, buffer_), keys[i]);
    ASSERT_EQ(cached.RestoreKeyString(id, buffer_), keys[i]);
    ASSERT_EQ(trie_.ExactSearch(keys[i] + "z"), -1);
  }
  EXPECT_EQ(trie_.RestoreKeyString(keys.size(), buffer_), "");
}

TEST_F(LoudsTrieTest, LongestKeysRestore) {
  const std::string longest(256, 'x');
  ASSERT_TRUE(Open(TrieImage({longest})));
  EXPECT_EQ(trie_.RestoreKeyString(0, buffer_), longest);
  EXPECT_EQ(trie_.RestoreKeyString(0, buffer_).data(), buffer_);

  // A hand-made chain of 257 edges: found, but its path does not fit the
  // buffer, so it is not restored.
  std::string louds = "10";
  for (int i = 0; i < 257; ++i) louds += "10";
  louds += "0";
  std::string terminal(258, '0');
  terminal.back() = '1';
  ASSERT_TRUE(Open(HandMadeImage(louds, terminal, std::string(258, 'x'))));
  EXPECT_EQ(trie_.ExactSearch(std::string(257, 'x')), 0);
  std::memset(buffer_, '-', sizeof(buffer_));
  EXPECT_EQ(trie_.RestoreKeyString(0, buffer_), "");
}

TEST_F(LoudsTrieTest, MalformedTreesAreNotReadPast) {
  // The root's children run to the end of the bit string without a 0;
  // the label "b" would be that of a sibling past its end.
  ASSERT_TRUE(Open(HandMadeImage("10" + std::string(30, '1'), "",
                                 std::string(31, 'a') + "b")));
  EXPECT_EQ(trie_.ExactSearch("b"), -1);
  EXPECT_EQ(trie_.ExactSearch("c"), -1);
  Louds::Node node;
  ASSERT_TRUE(trie_.MoveToChildByLabel('a', &node));
  EXPECT_FALSE(trie_.MoveToChildByLabel('a', &node));  // no 0 to start from
  EXPECT_EQ(trie_.RestoreKeyString(0, buffer_), "");  // no terminal bits

  // Terminal bits for nodes the tree does not have.
  ASSERT_TRUE(Open(HandMadeImage("1010", "11111111", "xy")));
  EXPECT_EQ(trie_.ExactSearch("y"), 1);
  EXPECT_EQ(trie_.RestoreKeyString(1, buffer_), "y");
  EXPECT_EQ(trie_.RestoreKeyString(5, buffer_), "");
  // An empty bit string: no node has children.
  ASSERT_TRUE(Open(HandMadeImage("", "", "x")));
  EXPECT_EQ(trie_.ExactSearch("x"), -1);
  EXPECT_EQ(trie_.ExactSearch(""), -1);
}

TEST_F(LoudsTrieTest, RejectsBadHeaders) {
  const std::string good = TrieImage({"a", "ab"});
  struct Case {
    int offset;
    int32_t value;
    const char* message;
  };
  for (const Case& c : {Case{8, 7, "num_character_bits == 8"},
                        Case{12, 0, "edge_character_size > 0"},
                        Case{12, 100, "do not fit"},
                        Case{0, -4, "do not fit"},
                        Case{4, 0x7FFFFFF0, "do not fit"},
                        Case{0, 1, "chunk_length + 1 == index->size()"}}) {
    std::string image = good;
    absl::little_endian::Store32(&image[c.offset], c.value);
    absl::CaptureLogSink capture;
    EXPECT_FALSE(Open(image)) << c.message;
    EXPECT_THAT(capture.Messages(), Contains(HasSubstr(c.message)));
    EXPECT_EQ(trie_.ExactSearch("a"), -1);
  }
  EXPECT_FALSE(trie_.Open(good.data(), 15, 0, 0, 0, 0, 0));
  ASSERT_TRUE(Open(good));
  trie_.Close();
  EXPECT_EQ(trie_.ExactSearch("a"), -1);
}

// Every truncation and a few hundred changed bytes of a trie image open or
// fail, and what opens answers without reading outside the image.
TEST_F(LoudsTrieTest, DamagedImagesStayInside) {
  const std::vector<std::string> keys = {"", "ab", "abc", "b", "bcd", "x"};
  int opened = 0;
  writer::ForEachDamagedImage(
      TrieImage(keys), 400, 1, [&](const char* data, size_t size) {
        LoudsTrie trie;
        if (!trie.Open(data, size, 0, 0, 0, 0, 0)) return;
        ++opened;
        char buffer[LoudsTrie::kKeyBufferSize];
        for (const std::string& key : keys) {
          const int32_t id = trie.ExactSearch(key);
          EXPECT_GE(id, -1);
          const absl::string_view restored = trie.RestoreKeyString(id, buffer);
          EXPECT_LE(restored.size(), 256);
          Louds::Node node;
          trie.Traverse(key, &node);
        }
        for (int32_t id = 0; id < 10; ++id) trie.RestoreKeyString(id, buffer);
      });
  EXPECT_GT(opened, 0);
}

}  // namespace
}  // namespace louds
}  // namespace storage
}  // namespace i18n_yomira
