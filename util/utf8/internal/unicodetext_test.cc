#include "util/utf8/internal/unicodetext.h"

#include <cstring>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using util::testing::StatusIs;

std::string Bytes(const UnicodeText& t) {
  return std::string(t.utf8_data(), t.utf8_length());
}

TEST(UnicodeTextTest, CopyUtf8RepairsAndLogsOnce) {
  absl::CaptureLogSink capture;
  UnicodeText text;
  text.CopyUTF8("a\x01" "b", 3);
  EXPECT_EQ(Bytes(text), "a b");
  std::vector<std::string> messages = capture.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0],
              StartsWith("UTF-8 buffer is not interchange-valid. Buffer size "
                         "3 first bytes: 'a\\x01\\x62' callstack:\n"
                         "Stack trace:"));

  struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"\xC0\x80", "  "},
      {"\xED\xA0\x80", " "},
      {"\xEF\xBF\xBE", " "},
      {"x\xC2\x85y", "x y"},
      {"ok \xE2\x82\xAC", "ok \xE2\x82\xAC"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Bytes(UnicodeText().CopyUTF8(test.in.data(), test.in.size())),
              test.out);
    char* buffer = new char[test.in.size() + 4];
    memcpy(buffer, test.in.data(), test.in.size());
    UnicodeText owned;
    owned.TakeOwnershipOfUTF8(buffer, test.in.size(), test.in.size() + 4);
    EXPECT_EQ(Bytes(owned), test.out);
  }
}

TEST(UnicodeTextTest, PointingBorrowsValidTextOnly) {
  const std::string valid = "h\xC3\xA9llo";
  UnicodeText text;
  text.PointToUTF8(valid.data(), valid.size());
  EXPECT_EQ(text.utf8_data(), valid.data());
  EXPECT_THAT(text.DebugString(), HasSubstr("Alias"));

  const std::string invalid = "a\x01" "b";
  text.PointToUTF8(invalid.data(), invalid.size());
  EXPECT_NE(text.utf8_data(), invalid.data());
  EXPECT_EQ(Bytes(text), "a b");

  UnicodeText checked;
  checked.PointToUTF8(valid.data(), valid.size());
  EXPECT_THAT(checked.PointToUTF8WithStatus(invalid),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "UTF-8 buffer is not interchange-valid, first invalid "
                       "byte index: 1"));
  EXPECT_EQ(checked.utf8_data(), valid.data());
  EXPECT_OK(checked.PointToUTF8WithStatus("xyz"));
  EXPECT_EQ(Bytes(checked), "xyz");
}

TEST(UnicodeTextTest, WritesCopyBorrowedBytesFirst) {
  const std::string bytes = "abc";
  UnicodeText text;
  text.PointToUTF8(bytes.data(), bytes.size());
  text.push_back('d');
  EXPECT_EQ(bytes, "abc");
  EXPECT_EQ(Bytes(text), "abcd");

  UnicodeText borrowed;
  borrowed.PointToUTF8(bytes.data(), bytes.size());
  UnicodeText copy(borrowed);
  EXPECT_NE(copy.utf8_data(), bytes.data());
  EXPECT_THAT(copy.DebugString(), HasSubstr("Owned"));

  borrowed.append(copy);
  EXPECT_EQ(Bytes(borrowed), "abcabc");
  EXPECT_EQ(bytes, "abc");
  borrowed.append(borrowed);  // its own bytes
  EXPECT_EQ(Bytes(borrowed), "abcabcabcabc");

  UnicodeText emptied;
  emptied.PointToUTF8(bytes.data(), bytes.size());
  emptied.clear();
  EXPECT_EQ(emptied.utf8_length(), 0);
  EXPECT_EQ(bytes, "abc");
}

// Every overlap of source and target: a prefix, the middle and the whole of
// an owned text, borrowed by the target or by the source.
TEST(UnicodeTextTest, AppendOverlappingSourceAndTarget) {
  struct Case {
    int target_from, target_to;
    int source_from, source_to;
  };
  const char kText[] = "abcdefghijkl";
  for (const Case& c : std::vector<Case>{{0, 4, 0, 12},
                                         {0, 12, 0, 12},
                                         {0, 12, 4, 8},
                                         {4, 8, 0, 12},
                                         {2, 6, 4, 10},
                                         {6, 12, 0, 8}}) {
    UnicodeText owner;
    owner.CopyUTF8(kText, 12);
    auto at = [&owner](int i) {
      auto it = owner.begin();
      std::advance(it, i);
      return it;
    };
    UnicodeText target, source;
    target.PointTo(at(c.target_from), at(c.target_to));
    source.PointTo(at(c.source_from), at(c.source_to));
    const std::string want =
        std::string(kText + c.target_from, kText + c.target_to) +
        std::string(kText + c.source_from, kText + c.source_to);
    target.append(source);
    EXPECT_EQ(Bytes(target), want) << c.target_from << " " << c.source_from;
    EXPECT_EQ(Bytes(owner), kText);
  }

  // The reproducer: the alias borrows the start of its source.
  UnicodeText t;
  t.CopyUTF8("abcdefghijkl", 12);
  UnicodeText alias;
  auto fourth = t.begin();
  std::advance(fourth, 4);
  alias.PointTo(t.begin(), fourth);
  alias.append(t);
  EXPECT_EQ(Bytes(alias), "abcdabcdefghijkl");

  // An owned text appending a part of itself, and copying from itself.
  UnicodeText self;
  self.CopyUTF8("abcdefghijkl", 12);
  UnicodeText middle;
  auto a = self.begin(), b = self.begin();
  std::advance(a, 3);
  std::advance(b, 9);
  middle.PointTo(a, b);
  self.append(middle);
  EXPECT_EQ(Bytes(self), "abcdefghijkldefghi");
  self.CopyUTF8(self.utf8_data() + 2, 6);
  EXPECT_EQ(Bytes(self), "cdefgh");
}

TEST(UnicodeTextTest, PushBack) {
  absl::CaptureLogSink capture;
  UnicodeText text;
  text.push_back(0x10FFFF);
  text.push_back(0x1F600);
  text.push_back('\t');
  text.push_back(0xE9);
  text.push_back(0x110000);
  EXPECT_EQ(Bytes(text), " \xF0\x9F\x98\x80\t\xC3\xA9 ");
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Not an interchange-valid Unicode code point: "
                          "0x10ffff",
                          "Not an interchange-valid Unicode code point: "
                          "0x110000"));
}

TEST(UnicodeTextTest, SizeIteratorsAndSubstrings) {
  const std::string bytes = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  UnicodeText text;
  text.PointToUTF8(bytes.data(), bytes.size());
  EXPECT_EQ(text.size(), 4);
  EXPECT_EQ(text.utf8_length(), 10);
  EXPECT_THAT(UnicodeTextToUTF32(text),
              ElementsAre(U'a', U'\u00E9', U'\u20AC', U'\U0001F600'));
  EXPECT_EQ(CodepointString(text), "61 E9 20AC 1F600 ");
  EXPECT_EQ(CodepointString(UnicodeText()), "");

  UnicodeText::const_iterator it = text.begin();
  ++it;
  EXPECT_EQ(it.get_utf8_string(), "\xC3\xA9");
  UnicodeText::const_iterator last = text.end();
  --last;
  EXPECT_EQ(*last, U'\U0001F600');
  EXPECT_EQ(last.utf8_length(), 4);
  char buf[4];
  EXPECT_EQ(it.get_utf8(buf), 2);
  EXPECT_EQ(distance(it, last), 2);
  EXPECT_EQ(UnicodeText::UTF8Substring(it, last), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(Bytes(UnicodeText(it, last)), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(*text.rbegin(), U'\U0001F600');

  UnicodeText middle;
  middle.PointTo(it, last);
  EXPECT_EQ(middle.utf8_data(), bytes.data() + 1);
  EXPECT_EQ(text.MakeIterator(bytes.data() + 3), ++UnicodeText::const_iterator(it));
}

TEST(UnicodeTextTest, FindAndEquality) {
  UnicodeText text = UTF32ToUnicodeText(U"abcab\x01");
  EXPECT_EQ(Bytes(text), "abcab ");
  UnicodeText needle = UTF32ToUnicodeText(U"ab");
  EXPECT_EQ(text.find(needle), text.begin());
  UnicodeText::const_iterator second = text.find(needle, ++text.begin());
  EXPECT_EQ(second.utf8_data() - text.utf8_data(), 3);
  EXPECT_EQ(text.find(UTF32ToUnicodeText(U"zz")), text.end());
  EXPECT_FALSE(text.HasReplacementChar());
  text.push_back(0xFFFD);
  EXPECT_TRUE(text.HasReplacementChar());

  UnicodeText a = UTF32ToUnicodeText(U"same");
  UnicodeText b;
  b.CopyUTF8("same", 4);
  EXPECT_TRUE(a == b);
  b.push_back('!');
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(UnicodeText() == UnicodeText());
}

TEST(UnicodeTextDeathTest, IteratorsMustBelongToTheText) {
  UnicodeText text = UTF32ToUnicodeText(U"h\u00E9llo");
  UnicodeText other = UTF32ToUnicodeText(U"other");
  EXPECT_DEATH(text.find(other, other.end()), "start_pos.utf8_data\\(\\)");
  EXPECT_DEATH(UnicodeText(text.end(), text.begin()),
               "first <= last.*Incompatible iterators");
  EXPECT_DEATH(text.MakeIterator(text.utf8_data() + 2),
               "UniLib::IsTrailByte");
  EXPECT_DEATH(text.MakeIterator(nullptr), "p != nullptr");
}

}  // namespace
