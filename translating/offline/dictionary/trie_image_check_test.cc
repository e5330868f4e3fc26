#include "translating/offline/dictionary/trie_image_check.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"
#include "marisa/agent.h"
#include "marisa/exception.h"
#include "marisa/iostream.h"
#include "marisa/keyset.h"
#include "marisa/trie.h"
#include "util/task/status_matchers.h"

namespace translating {
namespace offline {
namespace dictionary {
namespace {

using ::util::testing::StatusIs;

// A trie image in 8-byte aligned storage, as marisa needs it.
class AlignedImage {
 public:
  explicit AlignedImage(const std::string& bytes, size_t offset = 0)
      : words_((bytes.size() + offset + 7) / 8 + 1),
        size_(bytes.size()),
        offset_(offset) {
    std::memcpy(data(), bytes.data(), bytes.size());
  }
  uint8_t* data() { return reinterpret_cast<uint8_t*>(words_.data()) + offset_; }
  size_t size() const { return size_; }

 private:
  std::vector<uint64_t> words_;
  size_t size_;
  size_t offset_;
};

std::string WriteTrie(const std::vector<std::string>& keys, int config) {
  marisa::Keyset keyset;
  for (const std::string& key : keys) keyset.push_back(key.data(), key.size());
  marisa::Trie trie;
  trie.build(keyset, config);
  std::ostringstream image;
  marisa::write(image, trie);
  return image.str();
}

// Words that share prefixes and suffixes, so that tails and further trie
// levels are used, and enough of them to span several index blocks.
std::vector<std::string> ManyWords(int count) {
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) {
    words.push_back(absl::StrCat("pre", i * 7919 % 1000, "fix", i,
                                 i % 3 == 0 ? "ation" : "ing"));
  }
  return words;
}

TEST(TrieImageCheckTest, AcceptsImagesMarisaWrites) {
  const std::vector<std::string> small = {"house", "Haus", "run", "laufen",
                                          "big house", "a"};
  const std::vector<std::string> with_nul = {std::string("a\0b", 3),
                                             std::string("tail\0end\0", 9),
                                             "plain"};
  const struct {
    const char* name;
    std::vector<std::string> keys;
    int config;
  } kCases[] = {
      {"small", small, 0},
      {"empty", {}, 0},
      {"one empty key", {""}, 0},
      {"many", ManyWords(5000), 0},
      {"many, one level", ManyWords(5000), 1},
      {"many, most levels", ManyWords(5000), MARISA_MAX_NUM_TRIES},
      {"many, binary tail", ManyWords(5000), MARISA_BINARY_TAIL},
      {"many, label order, huge cache", ManyWords(5000),
       MARISA_LABEL_ORDER | MARISA_HUGE_CACHE},
      {"nul bytes", with_nul, 1},
  };
  for (const auto& c : kCases) {
    AlignedImage image(WriteTrie(c.keys, c.config));
    EXPECT_OK(CheckTrieImage(image.data(), image.size())) << c.name;
  }
}

TEST(TrieImageCheckTest, RefusesTruncatedMisalignedOrForeignImages) {
  const std::string bytes = WriteTrie({"house", "Haus"}, 0);
  AlignedImage misaligned(bytes, /*offset=*/4);
  EXPECT_THAT(CheckTrieImage(misaligned.data(), misaligned.size()),
              StatusIs(absl::StatusCode::kDataLoss));
  for (size_t cut : {size_t{0}, size_t{15}, size_t{16}, bytes.size() / 2,
                     bytes.size() - 1}) {
    AlignedImage truncated(bytes.substr(0, cut));
    EXPECT_THAT(CheckTrieImage(truncated.data(), truncated.size()),
                StatusIs(absl::StatusCode::kDataLoss))
        << cut;
  }
  std::string foreign = bytes;
  foreign[3] = 'L';
  AlignedImage foreign_image(foreign);
  EXPECT_THAT(CheckTrieImage(foreign_image.data(), foreign_image.size()),
              StatusIs(absl::StatusCode::kDataLoss));
}

// Every image the check passes is one marisa can look up in: each byte of a
// small image is changed in turn, and whatever passes is mapped and every
// key looked up forwards and backwards (a wild read stops the sanitizer
// build; a walk that never ends hangs the test).
TEST(TrieImageCheckTest, EveryImageItPassesIsSafeToLookUp) {
  std::vector<std::string> keys = ManyWords(60);
  keys.push_back("house");
  keys.push_back("housing");
  for (const int config : {0, 2 | MARISA_BINARY_TAIL}) {
    const std::string bytes = WriteTrie(keys, config);
    for (size_t position = 16; position < bytes.size(); ++position) {
      for (const uint8_t change : {0x01, 0x10, 0x80, 0xFF}) {
        std::string damaged = bytes;
        damaged[position] = static_cast<char>(damaged[position] ^ change);
        AlignedImage image(damaged);
        if (!CheckTrieImage(image.data(), image.size()).ok()) continue;
        try {
          marisa::Trie trie;
          trie.map(image.data(), image.size());
          marisa::Agent agent;
          for (const std::string& key : keys) {
            agent.set_query(key.data(), key.size());
            trie.lookup(agent);
          }
          for (size_t id = 0; id < trie.size(); ++id) {
            agent.set_query(id);
            trie.reverse_lookup(agent);
          }
        } catch (const marisa::Exception&) {
          // A refusal by marisa itself is as good as one by the check.
        }
      }
    }
  }
}

}  // namespace
}  // namespace dictionary
}  // namespace offline
}  // namespace translating
