#include "util/utf8/internal/normalizeutf8.h"

#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "absl/strings/escaping.h"
#include "unicode/normalizer2.h"
#include "unicode/utf8.h"
#include "util/utf8/internal/htmlutils.h"
#include "util/utf8/internal/offsetmap.h"

namespace {

// UTF-8 of the given code points.
std::string U(std::initializer_list<UChar32> code_points) {
  std::string out;
  for (UChar32 c : code_points) {
    char buf[U8_MAX_LENGTH];
    int len = 0;
    U8_APPEND_UNSAFE(buf, len, c);
    out.append(buf, len);
  }
  return out;
}

std::string Hex(const std::string& s) { return absl::CHexEscape(s); }

TEST(NormalizeForMatchTest, MapsAsTheMatchingDataSays) {
  struct {
    std::string in;
    std::string out;
  } cases[] = {
      // Width, compatibility and case.
      {U({0xFF21}), "a"},
      {U({0xFF42, 0xFF11}), "b1"},
      {U({0x3000}), " "},
      {U({0xFB01}), "fi"},
      {U({0xFB00}), "ff"},
      {U({0x01C5}), U({'d', 0x017E})},
      {U({0x2126}), U({0x03C9})},
      {U({0x0130}), "i"},
      {U({0x1E9E}), U({0x00DF})},
      {U({0x2160}), U({0x2170})},
      {U({0xAB70}), U({0x13A0})},
      {U({0x03D3}), U({0x03CD})},
      {U({0x00C0, 'B'}), U({0x00E0, 'b'})},
      {U({0x01D5}), U({0x01D6})},
      {U({0xFFE3}), U({0x00AF})},
      {U({0xFFA1}), U({0x3131})},
      {U({0xFF76, 0xFF9E}), U({0x30AC})},
      {U({0x309B}), U({0x3099})},
      // Canonical composition, but never of "<" or ">" with U+0338.
      {U({'e', 0x0301}), U({0x00E9})},
      {U({'<', 0x0338}), U({'<', 0x0338})},
      {U({0x226E}), U({0x226E})},
      // Digits of the full-width and mathematical forms only.
      {U({0xFF10, 0x1D7CE, 0x1FBF9}), "009"},
      // Mappings of the data's own.
      {U({0xFB1F}), U({0x05D9, 0x05D9, 0x05B7})},
      {U({0x0D7A}), U({0x0D23, 0x0D4D})},
      {U({0x1F1A9}), " lossless "},
      {U({0xFE70}), U({0x064B})},
      {U({0xFE71}), U({0x064B})},
      // Removed format characters.
      {U({'a', 0x200D, 'b', 0xFE0F, 0x202E}), "ab"},
      {U({0x0640, 0xE0100}), ""},
      // Kept as they are.
      {U({0x00B2, 0x00BD, 0x2460, 0x00A0}), U({0x00B2, 0x00BD, 0x2460, 0x00A0})},
      {U({0x00DF, 0x00AD, 0xFF61, 0x13A0}), U({0x00DF, 0x00AD, 0xFF61, 0x13A0})},
      {U({0x0661, 0x0966, 0x2070}), U({0x0661, 0x0966, 0x2070})},
      {U({0xFDFA, 0x1EE00, 0x2140}), U({0xFDFA, 0x1EE00, 0x2140})},
      {U({0xE0041, 0x2060}), U({0xE0041, 0x2060})},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Hex(NormalizeUTF8::NormalizeForMatch(test.in)), Hex(test.out))
        << Hex(test.in);
    EXPECT_TRUE(NormalizeUTF8::IsNormalizedForMatch(test.out)) << Hex(test.out);
  }
  EXPECT_FALSE(NormalizeUTF8::IsNormalizedForMatch("Abc"));
  EXPECT_FALSE(NormalizeUTF8::IsNormalizedForMatch(U({'e', 0x0301})));
}

TEST(NormalizeForMatchTest, InertCharactersStayAndKeepApart) {
  EXPECT_TRUE(NormalizeUTF8::IsInertForMatch(0x0E2A));   // Thai letter
  EXPECT_TRUE(NormalizeUTF8::IsInertForMatch(0x4E16));   // Han
  EXPECT_FALSE(NormalizeUTF8::IsInertForMatch(0x0413));  // folds
  EXPECT_FALSE(NormalizeUTF8::IsInertForMatch(0xFF0E));  // full width
  EXPECT_FALSE(NormalizeUTF8::IsInertForMatch(0x0301));  // composes
  EXPECT_FALSE(NormalizeUTF8::IsInertForMatch(0x1161));  // jamo vowel
  EXPECT_FALSE(NormalizeUTF8::IsInertForMatch(0x1100));  // jamo lead
  // An inert character is kept whole next to anything.
  const std::vector<std::string> neighbours = {
      "a", "E", "<", U({0x0301}), U({0x0338}), U({0x1100}), U({0x1161}),
      U({0xAC00}), U({0x0928}), U({0x093C}), U({0xFF21}), U({0x00C5})};
  int inert = 0;
  for (int c = 0x80; c < 0x30000; c += c < 0x3400 ? 1 : 97) {
    if (c >= 0xD800 && c < 0xE000) continue;
    if (!NormalizeUTF8::IsInertForMatch(c)) continue;
    ++inert;
    const std::string character = U({c});
    ASSERT_EQ(NormalizeUTF8::NormalizeForMatch(character), character) << c;
    for (const std::string& other : neighbours) {
      const std::string form = NormalizeUTF8::NormalizeForMatch(other);
      ASSERT_EQ(NormalizeUTF8::NormalizeForMatch(other + character),
                form + character)
          << c;
      ASSERT_EQ(NormalizeUTF8::NormalizeForMatch(character + other),
                character + form)
          << c;
    }
  }
  EXPECT_GT(inert, 1000);
}

TEST(NormalizeForMatchTest, RecordsEditsAndMayWriteOverItsInput) {
  OffsetMap map;
  map.Insert(5);  // replaced, not appended to
  std::string text = "x" + U({0x00C0, 0x200D}) + "yZ";
  NormalizeUTF8::NormalizeForMatch(text, &text, &map);
  EXPECT_EQ(text, "x" + U({0x00E0}) + "yz");
  EXPECT_EQ(map.MapBack(3), 6);  // "y"
  EXPECT_EQ(map.MapForward(3), 3);  // the removed joiner
  EXPECT_EQ(map.MapBack(text.size()), 8);
}

TEST(NormalizeForDisplayTest, RemovesBidiControls) {
  OffsetMap map;
  std::string out;
  NormalizeUTF8::NormalizeForDisplay("a" + U({0x202E}) + "b", true, &out, &map);
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: =1 -3 =1}");

  NormalizeUTF8::NormalizeForDisplay(U({0x2066}) + "x" + U({0x2069}), true,
                                     &out, &map);
  EXPECT_EQ(out, "x");
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: -3 =1 -3}");

  // As references in HTML text; plain text keeps them.
  NormalizeUTF8::NormalizeForDisplay("a&#8238;b", false, &out, &map);
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: =1 -7 =1}");
  NormalizeUTF8::NormalizeForDisplay("a&#8238;b", true, &out, nullptr);
  EXPECT_EQ(out, "a&#8238;b");

  // Removal lets the text around it compose.
  NormalizeUTF8::NormalizeForDisplay("e" + U({0x202C, 0x0301}), true, &out,
                                     &map);
  EXPECT_EQ(out, U({0x00E9}));
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: 6->2}");
  // A truncated control is left to NFC.
  NormalizeUTF8::NormalizeForDisplay("a\xE2\x80", true, &out, nullptr);
  EXPECT_EQ(out, "a\xE2\x80");
}

TEST(NormalizeToGNFCTest, ProtectsMarkupAndDecodesReferences) {
  struct {
    std::string in;
    bool plain_text;
    std::string out;
    std::string edits;
  } cases[] = {
      {"&lt;b&gt;", false, "&lt;b&gt;", "4->4 =1 4->4"},
      {"&#60;", false, "&lt;", "5->4"},
      {"x&eacute;y", false, "x" + U({0x00E9}) + "y", "=1 8->2 =1"},
      {"&eacute;", true, "&eacute;", "=8"},
      {"&bogus; & &", false, "&bogus; & &", "=11"},
      {U({'<', 0x0338, '>', 0x0338}), true, U({'<', 0x0338, '>', 0x0338}),
       "=6"},
      {U({'=', 0x0338}), true, U({0x2260}), "3->3"},
      {"e&#769;", false, U({0x00E9}), "7->2"},
      {"e&#769;<", false, U({0x00E9}) + "<", "7->2 =1"},
      {"a&#769;&#x300;!", false, U({0x00E1, 0x0300}) + "!", "14->4 =1"},
      {U({'A', 0x0301}) + "&eacute;", false, U({0x00C1, 0x00E9}),
       "3->2 8->2"},
  };
  for (const auto& test : cases) {
    OffsetMap map;
    std::string out;
    NormalizeUTF8::NormalizeToGNFC(test.in, test.plain_text, &out, &map);
    EXPECT_EQ(Hex(out), Hex(test.out)) << test.in;
    EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: " + test.edits + "}")
        << test.in;
  }
}

TEST(NormalizeForMatchHtmlTest, KeepsTheSignificantCharactersAsReferences) {
  struct {
    std::string in;
    std::string out;
  } cases[] = {
      {U({0xFF1C}) + "b" + U({0xFF1E}), "&lt;b&gt;"},
      {U({0xFF02, 0xFF06, 0xFF07}), "&quot;&amp;&apos;"},
      {"<B>", "<b>"},
      {"&AMP;&#xFF1C;&#39;", "&amp;&lt;&apos;"},
      {"&Eacute;&#xFF21;", U({0x00E9}) + "a"},
      {U({0xFF01}), "!"},
      {"E&#x301;", U({0x00E9})},
  };
  for (const auto& test : cases) {
    std::string out;
    NormalizeUTF8::NormalizeForMatchHtml(test.in, &out, nullptr);
    EXPECT_EQ(Hex(out), Hex(test.out)) << test.in;
  }
  OffsetMap map;
  std::string out;
  NormalizeUTF8::NormalizeForMatchHtml("A" + U({0xFF1C}), &out, &map);
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: 1->1 3->4}");
}

TEST(NormalizeDecimalDigitsTest, MakesDigitsAscii) {
  OffsetMap map;
  std::string out;
  NormalizeUTF8::NormalizeDecimalDigits(U({0x0661, 0x0662}) + "3", &out, &map);
  EXPECT_EQ(out, "123");
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: 2->1 2->1 =1}");

  NormalizeUTF8::NormalizeDecimalDigits(
      "x" + U({0x0967, 0x00B2, 0x1D7CE, 0xFF19}), &out, nullptr);
  EXPECT_EQ(out, "x1" + U({0x00B2}) + "09");

  std::string text = "ab" + U({0x0967}) + "c";
  NormalizeUTF8::NormalizeDecimalDigits(&text, &map);
  EXPECT_EQ(text, "ab1c");
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: =2 3->1 =1}");

  text = "plain 42";
  NormalizeUTF8::NormalizeDecimalDigits(&text, &map);
  EXPECT_EQ(text, "plain 42");
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: =8}");

  // Ill-formed bytes are copied.
  NormalizeUTF8::NormalizeDecimalDigits("\xFF" + U({0x0662}), &out, nullptr);
  EXPECT_EQ(out, "\xFF" "2");
}

TEST(NormalizeUTF8Test, OutputMayHoldTheInput) {
  std::string text = "A" + U({0x0301}) + "&lt;" + U({0x0663});
  std::string out = text;
  NormalizeUTF8::NormalizeToGNFC(out, false, &out, nullptr);
  EXPECT_EQ(out, U({0x00C1}) + "&lt;" + U({0x0663}));
  out = text;
  NormalizeUTF8::NormalizeForMatchHtml(out, &out, nullptr);
  EXPECT_EQ(out, U({0x00E1}) + "&lt;" + U({0x0663}));
  out = text;
  NormalizeUTF8::NormalizeDecimalDigits(absl::string_view(out).substr(1), &out,
                                        nullptr);
  EXPECT_EQ(out, U({0x0301}) + "&lt;3");
}

TEST(NormalizeUTF8Test, IllFormedInputPassesThrough) {
  const std::string bad = "a\xC3(\xFF";
  EXPECT_EQ(Hex(NormalizeUTF8::NormalizeForMatch(bad)), Hex(bad));
  std::string out;
  NormalizeUTF8::NormalizeToGNFC(bad + "&eacute;\x80", false, &out, nullptr);
  EXPECT_EQ(Hex(out), Hex(bad + U({0x00E9}) + "\x80"));
}

TEST(NormalizeUTF8Test, NormalisersAreSharedAcrossThreads) {
  std::vector<std::thread> threads;
  std::vector<std::string> results(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&results, i] {
      results[i] = NormalizeUTF8::NormalizeForMatch(U({0xFF21, 0xFB01}));
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_THAT(results, testing::Each("afi"));
}

// What the HTML-aware forms must give: decode the text first, then
// normalise each stretch between the literal outputs as a whole.
enum class Form { kGNFC, kDisplay, kMatchHtml };

std::string Reference(const std::string& in, Form form, bool html) {
  const auto normalize = [form](const std::string& text) {
    if (form == Form::kMatchHtml) return NormalizeUTF8::NormalizeForMatch(text);
    UErrorCode error = U_ZERO_ERROR;
    icu::UnicodeString u = icu::Normalizer2::getNFCInstance(error)->normalize(
        icu::UnicodeString::fromUTF8(text), error);
    std::string out;
    // Ill-formed bytes do not survive UTF-16; such inputs are not compared.
    return u.toUTF8String(out);
  };
  const auto special = [](UChar32 c) -> std::string {
    switch (c) {
      case '"': return "&quot;";
      case '&': return "&amp;";
      case '\'': return "&apos;";
      case '<': return "&lt;";
      case '>': return "&gt;";
    }
    return "";
  };
  const auto bidi = [](UChar32 c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
  };
  std::string out, segment;
  const auto emit = [&](const std::string& literal) {
    out += normalize(segment) + literal;
    segment.clear();
  };
  for (size_t i = 0; i < in.size();) {
    int next = i;
    UChar32 c;
    U8_NEXT(in.data(), next, static_cast<int>(in.size()), c);
    int consumed = 0;
    const int ref = html ? utf8::HtmlUtils::ReadEntity(
                               in.data() + i, in.size() - i, &consumed)
                         : -1;
    if (ref >= 0) {
      c = ref;
      next = i + consumed;
    } else if ((c == '<' || c == '>') && form != Form::kMatchHtml) {
      emit(std::string(1, c));
      i = next;
      continue;
    } else if (c < 0 || (!bidi(c) && (c < 0xFF02 || c > 0xFF1E))) {
      segment += in[i++];
      continue;
    }
    if (!special(c).empty()) {
      emit(special(c));
    } else if (form == Form::kDisplay && bidi(c)) {
    } else if (form == Form::kMatchHtml && c >= 0xFF02 && c <= 0xFF1E &&
               !special(c - 0xFEE0).empty()) {
      emit(special(c - 0xFEE0));
    } else if (ref >= 0) {
      segment += U({c});
    } else {
      segment.append(in, i, next - i);
    }
    i = next;
  }
  emit("");
  return out;
}

TEST(NormalizeUTF8Test, DecodedTextNormalisesAsAWhole) {
  const std::string pieces[] = {
      "e", "a", "<", ">", " ", ";", "&", "#", "x", U({0x0301}), U({0x0327}),
      U({0x0338}), U({0x0300}), U({0x1100}), U({0x1161}), U({0x11A8}),
      U({0x202E}), U({0x2067}), U({0xFF1C}), U({0xFF06}), U({0xFF21}),
      U({0x00C5}), "&#769;", "&#x1161;", "&eacute;", "&lt;", "&#60;",
      "&#8238;", "&#xFF1C;", "&#x200D;", "&amp", "&Aring;", "&#x338;",
      U({0x200D}), U({0x0344}), U({0x0F73}), U({0x3099}), U({0x30AB})};
  std::mt19937 random(6);
  std::uniform_int_distribution<int> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(0, 12);
  const struct {
    Form form;
    bool html;
  } forms[] = {{Form::kGNFC, false},
               {Form::kGNFC, true},
               {Form::kDisplay, false},
               {Form::kDisplay, true},
               {Form::kMatchHtml, true}};
  for (int round = 0; round < 2000; ++round) {
    std::string in;
    for (int n = length(random); n > 0; --n) in += pieces[piece(random)];
    for (const auto& f : forms) {
      OffsetMap map;
      std::string out;
      switch (f.form) {
        case Form::kGNFC:
          NormalizeUTF8::NormalizeToGNFC(in, !f.html, &out, &map);
          break;
        case Form::kDisplay:
          NormalizeUTF8::NormalizeForDisplay(in, !f.html, &out, &map);
          break;
        case Form::kMatchHtml:
          NormalizeUTF8::NormalizeForMatchHtml(in, &out, &map);
          break;
      }
      SCOPED_TRACE(testing::Message() << Hex(in) << " form "
                                      << static_cast<int>(f.form) << f.html);
      EXPECT_EQ(Hex(out), Hex(Reference(in, f.form, f.html)));
      EXPECT_EQ(map.MapForward(in.size()), out.size());
      EXPECT_EQ(map.MapBack(out.size()), in.size());
      EXPECT_EQ(map.edits().lengthDelta(), out.size() - in.size());
    }
  }
}

}  // namespace
