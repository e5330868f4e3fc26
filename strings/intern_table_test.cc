#include "strings/intern_table.h"

#include <string>
#include <thread>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gtest/gtest.h"

namespace VANTRx_strings {
namespace {

TEST(InternTableTest, EqualTextsShareOneStoredCopy) {
  InternTable table;
  std::string first = "abc";
  const absl::string_view a = table.InternStringPiece(first);
  std::string second = "abc";
  const absl::string_view b = table.InternStringPiece(second);
  EXPECT_EQ(a.data(), b.data());
  EXPECT_NE(a.data(), first.data());
  EXPECT_NE(a.data(), second.data());
  first[0] = 'x';  // the stored copy is the table's own
  EXPECT_EQ(a, "abc");
  EXPECT_EQ(table.FindStringPiece("abc").data(), a.data());
}

TEST(InternTableTest, FindsOnlyWhatWasInterned) {
  InternTable table;
  const absl::string_view ab = table.InternStringPiece("ab");
  const absl::string_view abc = table.InternStringPiece("abc");
  EXPECT_EQ(table.FindStringPiece("ab").data(), ab.data());
  EXPECT_EQ(table.FindStringPiece("abc").data(), abc.data());
  for (absl::string_view absent : {"abd", "a", "abcd", "ba"}) {
    const absl::string_view found = table.FindStringPiece(absent);
    EXPECT_EQ(found.data(), nullptr) << absent;
    EXPECT_EQ(found.size(), 0u);
  }
}

TEST(InternTableTest, EmptyTextIsRememberedByTheTablesAddress) {
  InternTable table;
  EXPECT_EQ(table.FindStringPiece("").data(), nullptr);
  const absl::string_view empty = table.InternStringPiece("");
  EXPECT_NE(empty.data(), nullptr);
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(table.FindStringPiece(absl::string_view()).data(), empty.data());
  InternTable other;
  EXPECT_NE(other.InternStringPiece("").data(), empty.data());
}

TEST(InternTableTest, ZeroBytesAndLongTextsAreOrdinaryBytes) {
  InternTable table;
  const std::string with_nul("a\0b", 3);
  const std::string other_nul("a\0c", 3);
  const std::string long_text(1000, 'z');  // larger than an arena block
  const absl::string_view stored = table.InternStringPiece(with_nul);
  const absl::string_view stored_long = table.InternStringPiece(long_text);
  EXPECT_EQ(table.FindStringPiece(with_nul).data(), stored.data());
  EXPECT_EQ(table.FindStringPiece(other_nul).data(), nullptr);
  EXPECT_EQ(table.FindStringPiece(long_text).data(), stored_long.data());
  EXPECT_EQ(stored_long, long_text);
}

TEST(InternTableTest, ManyTextsKeepTheirPointers) {
  InternTable table;
  std::vector<absl::string_view> stored;
  for (int i = 0; i < 5000; ++i) {
    stored.push_back(table.InternStringPiece(absl::StrCat("word", i)));
  }
  for (int i = 0; i < 5000; ++i) {
    EXPECT_EQ(table.FindStringPiece(absl::StrCat("word", i)).data(),
              stored[i].data());
  }
}

TEST(InternTableTest, ThreadSafeTableInternsAndFindsConcurrently) {
  InternTable table(/*thread_safe=*/true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&table] {
      for (int i = 0; i < 500; ++i) {
        const std::string word = absl::StrCat("w", i);
        const absl::string_view stored = table.InternStringPiece(word);
        EXPECT_EQ(table.FindStringPiece(word).data(), stored.data());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_NE(table.FindStringPiece("w499").data(), nullptr);
}

}  // namespace
}  // namespace VANTRx_strings
