#include "strings/memutil.h"

#include <cstdlib>
#include <cstring>

#include "gtest/gtest.h"

namespace VANTRx_strings {
namespace {

TEST(MemMatchTest, ExactAndCaseInsensitive) {
  const char* hay = "xHeLLo";
  EXPECT_EQ(int_memmatch<false>(hay, 6, "hello", 5), hay + 1);
  EXPECT_EQ(int_memmatch<true>(hay, 6, "hello", 5), nullptr);
  EXPECT_EQ(int_memmatch<true>(hay, 6, "LLo", 3), hay + 3);
  EXPECT_EQ(int_memmatch<true>(hay, 6, "", 0), hay);
  // Counted: the match may not run past haylen.
  EXPECT_EQ(int_memmatch<true>(hay, 5, "Lo", 2), nullptr);
  // A partial match followed by the real one.
  const char* aab = "aab";
  EXPECT_EQ(int_memmatch<true>(aab, 3, "ab", 2), aab + 1);

  const char* abc = "abc";
  EXPECT_EQ(memmatch(abc, 3, "", 0), abc);
  EXPECT_EQ(memmatch("ab", 2, "abc", 3), nullptr);
  EXPECT_EQ(memmatch(abc, 3, "bc", 2), abc + 1);
  const char with_nul[] = {'a', '\0', 'b', 'a', '\0', 'c'};
  const char needle[] = {'a', '\0', 'c'};
  EXPECT_EQ(memmatch(with_nul, 6, needle, 3), with_nul + 3);
  EXPECT_EQ(memmatch(abc, 3, "cx", 2), nullptr);
}

TEST(MemCaseCmpTest, DifferenceOfLowerCasedBytes) {
  EXPECT_EQ(memcasecmp("ABC", "abd", 3), 'c' - 'd');
  EXPECT_EQ(memcasecmp("HeLLo", "hello", 5), 0);
  EXPECT_GT(memcasecmp("\xe9", "a", 1), 0);  // compared unsigned
  EXPECT_EQ(memcasecmp("ab", "cd", 0), 0);
}

TEST(MemSetFunctionsTest, SpanAndSearch) {
  EXPECT_EQ(memspn("aabx", 4, "ab"), 3u);
  EXPECT_EQ(memcspn("xyza", 4, "a"), 3u);
  EXPECT_EQ(mempbrk("xyz", 3, ""), nullptr);
  const char* s = "xyz";
  EXPECT_EQ(mempbrk(s, 3, "zy"), s + 1);
  // A NUL byte is never a member of the set.
  const char nul[] = {'a', '\0', 'a'};
  EXPECT_EQ(memspn(nul, 3, "a"), 1u);
  EXPECT_EQ(memcspn(nul, 3, "b"), 3u);
  EXPECT_EQ(mempbrk(nul + 1, 1, "b"), nullptr);

  const char* text = "abcabc";
  EXPECT_EQ(memrchr(text, 'b', 6), text + 4);
  EXPECT_EQ(memrchr(text, 'b', 1), nullptr);
  const char high[] = "a\xff";
  EXPECT_EQ(memrchr(high, 0xFF, 2), high + 1);
}

TEST(MemDupTest, CopiesIntoMallocedMemory) {
  const char bytes[] = {'x', '\0', 'y'};
  char* copy = memdup(bytes, 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(memcmp(copy, bytes, 3), 0);
  free(copy);
}

}  // namespace
}  // namespace VANTRx_strings
