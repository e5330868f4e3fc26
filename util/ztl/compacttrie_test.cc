#include "util/ztl/compacttrie.h"

#include <cstddef>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace ztl {
namespace {

using Trie = CompactTrie<int, false>;
using Pairs = std::vector<std::pair<std::string, int>>;

std::vector<std::pair<std::string, int>> Contents(const Trie& trie) {
  std::vector<std::pair<std::string, int>> out;
  for (auto it = trie.Traverse(); !it.Done(); it.Next()) {
    out.emplace_back(it.key(), it.value());
  }
  return out;
}

// The value of the longest key of the model that is a prefix of `query`,
// or null.
const int* ModelLongestMatch(const std::map<std::string, int>& model,
                             const std::string& query, size_t* length) {
  for (size_t n = query.size() + 1; n-- > 0;) {
    auto it = model.find(query.substr(0, n));
    if (it != model.end()) {
      *length = n;
      return &it->second;
    }
  }
  *length = 0;
  return nullptr;
}

void ExpectLongestMatch(const Trie& trie, const std::map<std::string, int>& model,
                        const std::string& query) {
  size_t want_length;
  const int* want = ModelLongestMatch(model, query, &want_length);
  size_t got_length = 12345;
  const int* got = trie.LongestMatch(query.data(), query.size(), &got_length);
  if (want == nullptr) {
    EXPECT_EQ(got, nullptr) << query;
    EXPECT_EQ(got_length, 0u);
  } else {
    ASSERT_NE(got, nullptr) << query;
    EXPECT_EQ(*got, *want) << query;
    EXPECT_EQ(got_length, want_length) << query;
  }
}

TEST(CompactTrieTest, SmallCases) {
  Trie trie;
  EXPECT_TRUE(trie.empty());
  EXPECT_EQ(trie.GetValue(""), nullptr);
  EXPECT_TRUE(trie.Traverse().Done());

  trie.AddKeyValue("/data/", 1);
  trie.AddKeyValue("/database/", 2);
  trie.AddKeyValue("", 3);
  trie.AddKeyValue("/data/", 4);  // overwrite
  trie.AddKeyValue(std::string("a\0b", 3), 5);
  trie.AddKeyValue("a", 6);
  EXPECT_EQ(trie.size(), 5u);
  EXPECT_EQ(*trie.GetValue("/data/"), 4);
  EXPECT_EQ(trie.GetValue("/data"), nullptr);
  EXPECT_EQ(trie.GetValue("/data/x"), nullptr);
  EXPECT_EQ(*trie.GetValue(std::string("a\0b", 3)), 5);

  size_t length;
  const std::string query = "/data/x/";
  EXPECT_EQ(*trie.LongestMatch(query.data(), query.size(), &length), 4);
  EXPECT_EQ(length, 6u);
  const std::string other = "/databases";
  EXPECT_EQ(*trie.LongestMatch(other.data(), other.size(), &length), 3);
  EXPECT_EQ(length, 0u);

  EXPECT_EQ(Contents(trie),
            (std::vector<std::pair<std::string, int>>{
                {"", 3},
                {"/data/", 4},
                {"/database/", 2},
                {"a", 6},
                {std::string("a\0b", 3), 5}}));

  EXPECT_TRUE(trie.Remove("/data/"));
  EXPECT_FALSE(trie.Remove("/data/"));
  EXPECT_FALSE(trie.Remove("/datab"));
  EXPECT_EQ(trie.GetValue("/data/"), nullptr);
  EXPECT_EQ(*trie.GetValue("/database/"), 2);
  EXPECT_TRUE(trie.Remove(""));
  EXPECT_EQ(trie.size(), 3u);
}

TEST(CompactTrieTest, MatchesMapModelUnderRandomOperations) {
  std::mt19937 rng(20240607);
  auto random_key = [&rng]() {
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> small_length(0, 12);
    std::uniform_int_distribution<int> long_length(13, 300);
    // A narrow alphabet makes shared prefixes, splits and moves common; the
    // full byte range covers 0 and 255.
    std::uniform_int_distribution<int> narrow('a', 'e');
    std::uniform_int_distribution<int> wide(0, 255);
    const int k = kind(rng);
    const int length = k == 0 ? long_length(rng) : small_length(rng);
    std::string key;
    for (int i = 0; i < length; ++i) {
      key.push_back(static_cast<char>(k < 7 ? narrow(rng) : wide(rng)));
    }
    return key;
  };

  std::vector<std::string> keys;
  while (keys.size() < 10000) keys.push_back(random_key());
  keys.push_back("");

  Trie trie;
  std::map<std::string, int> model;
  int step = 0;
  auto check_step = [&](const std::string& touched) {
    ++step;
    ASSERT_EQ(trie.size(), model.size());
    auto it = model.find(touched);
    const int* got = trie.GetValue(touched);
    if (it == model.end()) {
      EXPECT_EQ(got, nullptr) << touched;
    } else {
      ASSERT_NE(got, nullptr) << touched;
      EXPECT_EQ(*got, it->second);
    }
    ExpectLongestMatch(trie, model, touched + random_key());
    ExpectLongestMatch(trie, model, random_key());
    // The whole content, in order, now and then (every step would make the
    // test quadratic).
    if (step % 500 == 0) {
      ASSERT_EQ(Contents(trie), Pairs(model.begin(), model.end()));
    }
  };

  // Insert, then overwrite a third of the keys.
  for (size_t i = 0; i < keys.size(); ++i) {
    trie.AddKeyValue(keys[i], static_cast<int>(i));
    model[keys[i]] = static_cast<int>(i);
    check_step(keys[i]);
    if (HasFatalFailure()) return;
  }
  for (size_t i = 0; i < keys.size(); i += 3) {
    trie.AddKeyValue(keys[i], -static_cast<int>(i));
    model[keys[i]] = -static_cast<int>(i);
    check_step(keys[i]);
    if (HasFatalFailure()) return;
  }
  ASSERT_EQ(Contents(trie), Pairs(model.begin(), model.end()));

  // Remove everything in random order, missing keys included, then reuse
  // the freed cells and tails.
  std::vector<std::string> order = keys;
  for (int i = 0; i < 500; ++i) order.push_back(random_key());
  std::shuffle(order.begin(), order.end(), rng);
  for (size_t i = 0; i < order.size(); ++i) {
    const bool present = model.erase(order[i]) > 0;
    EXPECT_EQ(trie.Remove(order[i]), present) << order[i];
    check_step(order[i]);
    if (HasFatalFailure()) return;
    if (i == order.size() / 2) {
      for (int j = 0; j < 1000; ++j) {
        const std::string key = random_key();
        trie.AddKeyValue(key, j);
        model[key] = j;
        check_step(key);
        if (HasFatalFailure()) return;
      }
    }
  }
  for (const auto& [key, value] : std::map<std::string, int>(model)) {
    EXPECT_TRUE(trie.Remove(key));
    model.erase(key);
  }
  EXPECT_TRUE(trie.empty());
  EXPECT_TRUE(trie.Traverse().Done());
}

struct Counted {
  explicit Counted(int* live) : live(live) { ++*live; }
  ~Counted() { --*live; }
  int* live;
};

TEST(CompactTrieTest, OwnedValuesAreDeletedWhenDropped) {
  int live = 0;
  {
    CompactTrie<Counted*, true> trie;
    trie.AddKeyValue("a", new Counted(&live));
    trie.AddKeyValue("ab", new Counted(&live));
    trie.AddKeyValue("abcdefghijk", new Counted(&live));
    EXPECT_EQ(live, 3);
    trie.AddKeyValue("a", new Counted(&live));  // the old value goes
    EXPECT_EQ(live, 3);
    EXPECT_TRUE(trie.Remove("ab"));
    EXPECT_EQ(live, 2);
  }
  EXPECT_EQ(live, 0);
}

TEST(CompactTrieDeathTest, ReadingExhaustedIteratorIsFatal) {
  Trie trie;
  trie.AddKeyValue("x", 1);
  auto it = trie.Traverse();
  it.Next();
  ASSERT_TRUE(it.Done());
  EXPECT_DEATH(it.key(), "!Done\\(\\)");
}

}  // namespace
}  // namespace ztl
