#include "strings/cord_util.h"

#include <iterator>
#include <string>
#include <vector>

#include "absl/strings/cord.h"
#include "absl/strings/cord_test_helpers.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

// A cord made of exactly the given chunks.
absl::Cord Chunked(const std::vector<std::string>& chunks) {
  return absl::MakeFragmentedCord(chunks);
}

// Whether some chunk of `c` lies inside [begin, begin + size).
bool SharesMemory(const absl::Cord& c, const char* begin, size_t size) {
  for (absl::string_view chunk : c.Chunks()) {
    if (chunk.data() >= begin && chunk.data() < begin + size) return true;
  }
  return false;
}

TEST(CordCaseTest, ConvertsAndSharesUnchangedChunks) {
  const std::string digits(10000, '7');
  const absl::Cord source = absl::MakeCordFromExternal(digits, [](absl::string_view) {});
  const absl::Cord upper = VANTRx_UpperCord(source);
  EXPECT_EQ(upper, source);
  EXPECT_TRUE(SharesMemory(upper, digits.data(), digits.size()));

  EXPECT_EQ(VANTRx_UpperCord(absl::Cord("abc")), "ABC");
  EXPECT_EQ(VANTRx_LowerCord(Chunked({"AbC", "12", "xY\xC4"})), "abc12xy\xC4");
  const std::string long_lower(3000, 'q');
  EXPECT_EQ(VANTRx_UpperCord(Chunked({"ab", long_lower})), "AB" + std::string(3000, 'Q'));
}

TEST(CordEscapeTest, EscapeAndHex) {
  const absl::Cord c = Chunked({"a\n", "\"\x01", "z"});
  EXPECT_EQ(VANTRx_CordCEscape(c), "a\\n\\\"\\001z");
  EXPECT_EQ(VANTRx_CordCEscapeString(c), "a\\n\\\"\\001z");
  EXPECT_EQ(VANTRx_CordToHex(Chunked({"\x01\xAB", "z"})), "01ab7a");
  EXPECT_EQ(VANTRx_CordToHexString(Chunked({"\x01\xAB", "z"})), "01ab7a");
  EXPECT_EQ(VANTRx_CordToHexString(absl::Cord()), "");
}

TEST(CordEscapeTest, UnescapeAcrossChunks) {
  const struct {
    std::vector<std::string> chunks;
    bool ok;
    std::string text;
  } kCases[] = {
      {{"a\\x4", "1z"}, true, "aAz"},
      {{"a\\", "n", "b"}, true, "a\nb"},
      {{"a\\1", "01", "!"}, true, "aA!"},
      {{"\\u00", "e9"}, true, "\xC3\xA9"},
      {{"plain ", "words"}, true, "plain words"},
      {{"ab", "c\\"}, false, "ab"},
      {{"x\\q", "y"}, false, ""},
  };
  for (const auto& c : kCases) {
    absl::Cord out("junk");
    EXPECT_EQ(VANTRx_CordCUnescape(Chunked(c.chunks), &out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.text);
    }
    std::string str = "junk";
    EXPECT_EQ(VANTRx_CordCUnescapeString(Chunked(c.chunks), &str), c.ok);
    if (c.ok) {
      EXPECT_EQ(str, c.text);
    }
  }
  // Chunks without escapes are passed on shared.
  const std::string big(5000, 'k');
  const absl::Cord source = absl::MakeCordFromExternal(big, [](absl::string_view) {});
  absl::Cord out;
  EXPECT_TRUE(VANTRx_CordCUnescape(source, &out));
  EXPECT_TRUE(SharesMemory(out, big.data(), big.size()));
  // In place.
  absl::Cord same = Chunked({"\\x41", "\\x42"});
  EXPECT_TRUE(VANTRx_CordCUnescape(same, &same));
  EXPECT_EQ(same, "AB");
}

TEST(CordTest, TruncateAndFromString) {
  EXPECT_EQ(VANTRx_TruncateIfLong(absl::Cord("hello world"), 5), "hello...(length 11)");
  EXPECT_EQ(VANTRx_TruncateIfLong(absl::Cord("hello world"), 11), "hello world");

  std::string s = "0123456789abcdef";
  const char* buffer = s.data();
  absl::Cord c = VANTRx_CordFromStringDestructive(&s);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(c, "0123456789abcdef");
  EXPECT_TRUE(SharesMemory(c, buffer, 16));
  absl::Cord copy = c;
  c.Clear();
  EXPECT_EQ(copy, "0123456789abcdef");

  std::string shorter = "short";
  EXPECT_EQ(VANTRx_CordFromStringDestructive(&shorter), "short");
  EXPECT_TRUE(shorter.empty());
}

TEST(CordTest, Find) {
  const absl::Cord c = Chunked({"hel", "lo", " world"});
  EXPECT_EQ(VANTRx_CordFind(c, 'w'), 6);
  EXPECT_EQ(VANTRx_CordFind(c, 'q'), -1);

  const auto offset = [&c](absl::string_view needle) -> long {
    absl::Cord::CharIterator it = VANTRx_CordFind(c, needle);
    if (it == c.char_end()) return -1;
    return static_cast<long>(c.size() - std::distance(it, c.char_end()));
  };
  EXPECT_EQ(offset("lo w"), 3);
  EXPECT_EQ(offset("hello world"), 0);
  EXPECT_EQ(offset("llo"), 2);
  EXPECT_EQ(offset("wor"), 6);
  EXPECT_EQ(offset("ld"), 9);
  EXPECT_EQ(offset(""), 0);
  EXPECT_EQ(offset("low"), -1);
  EXPECT_EQ(offset("hello world!"), -1);
  // Overlapping candidates: the earliest complete match wins.
  const absl::Cord d = Chunked({"aa", "a", "ab"});
  absl::Cord::CharIterator it = VANTRx_CordFind(d, "aaab");
  ASSERT_NE(it, d.char_end());
  EXPECT_EQ(std::distance(it, d.char_end()), 5 - 1);
}

TEST(CordTest, CompareResizeSetByte) {
  EXPECT_TRUE(VANTRx_CordEquals(Chunked({"a", "bc"}), "abc"));
  EXPECT_FALSE(VANTRx_CordEquals(absl::Cord("abc"), "ab"));
  EXPECT_EQ(VANTRx_CordCompare(absl::Cord("ab"), "abc"), -1);
  EXPECT_EQ(VANTRx_CordCompare(absl::Cord("abc"), "ab"), 1);
  EXPECT_EQ(VANTRx_CordCompare(absl::Cord("b"), "abc"), 1);
  EXPECT_EQ(VANTRx_CordCompare(absl::Cord("\xFF"), "a"), 1);
  EXPECT_EQ(VANTRx_CordCompare(Chunked({"a", "b"}), "ab"), 0);

  absl::Cord c("abc");
  VANTRx_CordResize(&c, 5, 'x');
  EXPECT_EQ(c, "abcxx");
  VANTRx_CordResize(&c, 1, 'x');
  EXPECT_EQ(c, "a");

  absl::Cord d = Chunked({"ab", "cd"});
  VANTRx_CordSetByte(&d, 2, 'X');
  EXPECT_EQ(d, "abXd");
  EXPECT_DEATH(VANTRx_CordSetByte(&d, 4, 'X'), "pos < c->size\\(\\)");
}

TEST(CordTest, Successors) {
  EXPECT_EQ(VANTRx_CordPrefixSuccessor(Chunked({"ab\xFF", "\xFF"})), "ac");
  EXPECT_EQ(VANTRx_CordPrefixSuccessor(absl::Cord("\xFF")), "");
  EXPECT_EQ(VANTRx_CordPrefixSuccessor(absl::Cord()), "");
  EXPECT_EQ(VANTRx_CordPrefixSuccessor(absl::Cord("a\xFE")), "a\xFF");
  EXPECT_EQ(VANTRx_CordImmediateSuccessor(absl::Cord("ab")), absl::string_view("ab\0", 3));
}

}  // namespace
