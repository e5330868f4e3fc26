#include "webutil/html/char_name_trie.h"

#include <cstdint>
#include <string>

#include "absl/log/capture_sink.h"
#include "absl/strings/string_view.h"
#include "gtest/gtest.h"
#include "webutil/html/escape.h"

extern "C" const struct FileToc* char_name_trie_embed_create();
extern "C" int char_name_trie_embed_size();

namespace webutil {
namespace html {
namespace {

struct Html5Name {
  const char* name;
  const char* text;
};
constexpr Html5Name kHtml5Names[] = {
#include "webutil/html/char_name_trie_test_names.inc"
};

TEST(CharNameTrieTest, EmbeddedTable) {
  EXPECT_EQ(char_name_trie_embed_size(), 2);
  const CharNameTrie::Data& data = CharNameTrie::GetData();
  EXPECT_EQ(data.second.size(), 8651u);
  EXPECT_EQ(data.first.size() % 1024, 0u);
  EXPECT_EQ(&CharNameTrie::GetData(), &data);
}

TEST(CharNameTrieTest, EveryNameDecodes) {
  ASSERT_EQ(std::size(kHtml5Names), 2231u);
  int legacy = 0;
  for (const Html5Name& entry : kHtml5Names) {
    const std::string name = entry.name;
    const bool has_semicolon = name.back() == ';';
    EXPECT_EQ(UnescapeData("&" + name), entry.text) << name;
    absl::string_view text;
    if (has_semicolon) {
      EXPECT_TRUE(LookupCharName(name.substr(0, name.size() - 1), &text));
      EXPECT_EQ(text, entry.text) << name;
    } else {
      ++legacy;
      EXPECT_EQ(UnescapeData("&" + name + " "), std::string(entry.text) + " ")
          << name;
    }
  }
  EXPECT_EQ(legacy, 106);
}

TEST(CharNameTrieTest, WalkStates) {
  CharNameTrie trie;
  EXPECT_EQ(trie.Advance('a'), CharNameTrie::kPrefix);
  EXPECT_EQ(trie.Advance('m'), CharNameTrie::kPrefix);
  EXPECT_EQ(trie.Advance('p'), CharNameTrie::kAccept);
  EXPECT_EQ(trie.GetText(), "&");
  EXPECT_EQ(trie.Advance(';'), CharNameTrie::kAccept);
  EXPECT_EQ(trie.GetText(), "&");
  EXPECT_EQ(trie.Advance('x'), CharNameTrie::kReject);
  {
    absl::CaptureLogSink capture;
    EXPECT_EQ(trie.GetText(), "");
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0],
              "GetText() called when State is not kAccept");
  }
  CharNameTrie bytes;
  EXPECT_EQ(bytes.Advance('\0'), CharNameTrie::kReject);
  CharNameTrie fresh;
  absl::CaptureLogSink capture;
  EXPECT_EQ(fresh.GetText(), "");
  EXPECT_EQ(capture.Messages().size(), 1u);
}

TEST(CharNameTrieTest, TextRunningPastTheDataIsEmpty) {
  const CharNameTrie::Data& real = CharNameTrie::GetData();
  // The text cut short: "amp" still walks, its text lies beyond the end.
  CharNameTrie cut({real.first, real.second.substr(0, 1)});
  for (char c : std::string("amp;")) cut.Advance(c);
  absl::CaptureLogSink capture;
  EXPECT_EQ(cut.GetText(), "");
  EXPECT_EQ(capture.Messages().size(), 1u);
  // Units cut short: walks that leave them are rejects.

  for (int c = 0; c < 256; ++c) {
    CharNameTrie walk({real.first.substr(0, 8), real.second});
    EXPECT_NE(walk.Advance(static_cast<char>(c)), CharNameTrie::kAccept);
  }
}

}  // namespace
}  // namespace html
}  // namespace webutil
