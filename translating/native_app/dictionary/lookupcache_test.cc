#include "translating/native_app/dictionary/lookupcache.h"

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

// A remembered answer comes back without asking again, per kind of
// question; a new key asks.
TEST(LookupCacheTest, AsksOncePerKey) {
  LookupCache cache;
  int asked = 0;
  const auto entry = [&] {
    ++asked;
    return std::vector<std::string>{"speichern", "_cmd_"};
  };
  EXPECT_EQ(cache.LabelEntry("_verb_", "save", entry),
            (std::vector<std::string>{"speichern", "_cmd_"}));
  EXPECT_EQ(cache.LabelEntry("_verb_", "save", entry),
            (std::vector<std::string>{"speichern", "_cmd_"}));
  EXPECT_EQ(asked, 1);
  // The marker and the word are one key: another marker asks again.
  cache.LabelEntry("_noun_", "save", entry);
  cache.LabelEntry("_verb", "_save", entry);
  EXPECT_EQ(asked, 3);

  const auto word = [&] {
    ++asked;
    return std::make_pair(uint32_t{42}, 3);
  };
  EXPECT_EQ(cache.SourceWord("house", word), std::make_pair(uint32_t{42}, 3));
  EXPECT_EQ(cache.SourceWord("house", word), std::make_pair(uint32_t{42}, 3));
  EXPECT_EQ(asked, 4);
}

// However many keys are asked, the cache stays bounded and every answer
// stays right.
TEST(LookupCacheTest, ManyKeysStayRight) {
  LookupCache cache;
  for (uint32_t round = 0; round < 2; ++round) {
    for (uint32_t k = 0; k < 10000; ++k) {
      const std::string key = absl::StrCat("w", k);
      ASSERT_EQ(cache.SourceWord(key, [k] { return std::make_pair(k, 0); }).first, k) << key;
    }
  }
}

// Decoders on several threads share the state's cache.
TEST(LookupCacheTest, ThreadsShareIt) {
  LookupCache cache;
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&cache, &wrong, t] {
      for (uint32_t k = 0; k < 6000; ++k) {
        const uint32_t word = k % 5000;
        const auto found = cache.SourceWord(absl::StrCat("w", word), [word] {
          return std::make_pair(word, static_cast<int>(word % 7));
        });
        if (found.first != word || found.second != static_cast<int>(word % 7)) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace translating::native_app::mergeddict
