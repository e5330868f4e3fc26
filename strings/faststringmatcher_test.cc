#include "strings/faststringmatcher.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace VANTRx_strings {
namespace {

std::vector<size_t> Offsets(absl::string_view pattern, absl::string_view text) {
  std::vector<size_t> offsets;
  for (const char* p : FastStringMatcher(pattern).MatchAll(text)) {
    offsets.push_back(p - text.data());
  }
  return offsets;
}

std::vector<size_t> NaiveOffsets(const std::string& pattern, const std::string& text) {
  std::vector<size_t> offsets;
  for (size_t pos = text.find(pattern); pos != std::string::npos;
       pos = text.find(pattern, pos + 1)) {
    offsets.push_back(pos);
  }
  return offsets;
}

TEST(FastStringMatcherTest, ReportsOverlappingMatchesInOrder) {
  EXPECT_EQ(Offsets("aa", "aaaa"), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(Offsets("abc", "xxabcxabcab"), (std::vector<size_t>{2, 6}));
  EXPECT_EQ(Offsets("abc", "ab"), std::vector<size_t>{});
  EXPECT_EQ(Offsets("a", "banana"), (std::vector<size_t>{1, 3, 5}));
  EXPECT_EQ(Offsets("abcab", "abcabcab"), (std::vector<size_t>{0, 3}));
}

TEST(FastStringMatcherTest, AgreesWithNaiveSearch) {
  std::mt19937 random(7);
  const auto random_text = [&random](size_t size, char alphabet_size) {
    std::string s(size, 'a');
    for (char& c : s) c = static_cast<char>('a' + random() % alphabet_size);
    return s;
  };
  for (int i = 0; i < 300; ++i) {
    // Long patterns exercise the 255 cap of the skip table.
    const size_t length = i % 10 == 0 ? 256 + random() % 100 : 1 + random() % 6;
    const char alphabet = static_cast<char>(1 + random() % 3);
    const std::string pattern = random_text(length, alphabet);
    std::string text = random_text(random() % 1200, alphabet);
    text.insert(text.size() / 2, pattern);
    EXPECT_EQ(Offsets(pattern, text), NaiveOffsets(pattern, text))
        << pattern << " in " << text;
  }
}

TEST(FastStringMatcherDeathTest, EmptyPatternIsFatal) {
  EXPECT_DEATH(FastStringMatcher(""), "pattern_.length\\(\\) >= 1u");
}

}  // namespace
}  // namespace VANTRx_strings
