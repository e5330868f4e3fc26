#include "util/utf8/internal/utf8statetable.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "absl/strings/escaping.h"
#include "unicode/uchar.h"
#include "unicode/ustring.h"
#include "unicode/utf8.h"
#include "util/utf8/internal/offsetmap.h"
#include "util/utf8/internal/utf8statetable_test_machines.h"
#include "util/utf8/internal/utf8statetables.h"

namespace {

std::string Utf8(UChar32 c) {
  char buf[4];
  int32_t n = 0;
  U8_APPEND_UNSAFE(buf, n, c);
  return std::string(buf, n);
}

bool IsSurrogate(UChar32 c) { return c >= 0xD800 && c <= 0xDFFF; }

struct Result {
  int code;
  std::string out;
  int consumed;
  int changed;
};

Result Replace(const UTF8StateMachineObj& st, absl::string_view in,
               bool plain_text = true, OffsetMap* map = nullptr) {
  std::string out(in.size() * 3 + 16, '\0');
  int consumed, filled, changed;
  int code = UTF8GenericReplace(st, in, &out[0], out.size(), plain_text,
                                &consumed, &filled, &changed, map);
  out.resize(filled);
  return {code, out, consumed, changed};
}

using Converter = int (*)(absl::string_view, char*, int, int*, int*, int*);

std::string Convert(Converter f, absl::string_view in) {
  std::string out(in.size() * 4 + 16, '\0');
  int consumed, filled, changed;
  EXPECT_EQ(f(in, &out[0], out.size(), &consumed, &filled, &changed),
            kExitAllDone);
  EXPECT_EQ(consumed, static_cast<int>(in.size()));
  out.resize(filled);
  return out;
}

int ToLower(absl::string_view in, char* dst, int len, int* c, int* f,
            int* ch) {
  return UTF8ToLowerReplace(in, dst, len, c, f, ch, /*no_hack=*/true,
                            /*japanese=*/false, nullptr);
}

std::string Folded(UChar32 c) {
  UChar in[2];
  int32_t n = 0;
  U16_APPEND_UNSAFE(in, n, c);
  UChar folded[8];
  UErrorCode status = U_ZERO_ERROR;
  int32_t folded_len = u_strFoldCase(folded, 8, in, n, U_FOLD_CASE_DEFAULT,
                                     &status);
  char out[32];
  int32_t out_len = 0;
  u_strToUTF8(out, sizeof(out), &out_len, folded, folded_len, &status);
  EXPECT_TRUE(U_SUCCESS(status));
  return std::string(out, out_len);
}

int Scan(const UTF8StateMachineObj& st, absl::string_view text,
         int* consumed) {
  return UTF8GenericScan(st, text, consumed);
}

// Every code point, in both the conversion machines and ICU.
TEST(StateTableTest, CaseMachinesAgreeWithIcuForEveryCodePoint) {
  int mismatches = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (IsSurrogate(c)) continue;
    std::string in = Utf8(c);
    struct Case {
      Converter f;
      std::string expected;
      const char* name;
    } cases[] = {
        {ToLower, Utf8(u_tolower(c)), "lower"},
        {UTF8ToUpperReplace, Utf8(u_toupper(c)), "upper"},
        {UTF8ToTitleReplace, Utf8(u_totitle(c)), "title"},
        {UTF8ToFoldedReplace, Folded(c), "folded"},
    };
    for (const Case& test : cases) {
      std::string got = Convert(test.f, in);
      if (got != test.expected && ++mismatches < 20) {
        ADD_FAILURE() << test.name << " of U+" << std::hex << c;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(StateTableTest, InterchangeMachineAgreesWithIcuForEveryCodePoint) {
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    bool refused =
        (u_charType(c) == U_CONTROL_CHAR && c != '\t' && c != '\n' &&
         c != '\f' && c != '\r') ||
        u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT) ||
        IsSurrogate(c);
    // Surrogates encoded as three bytes, as the scan meets them.
    std::string in = IsSurrogate(c)
                         ? std::string({static_cast<char>(0xED),
                                        static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                                        static_cast<char>(0x80 | (c & 0x3F))})
                         : Utf8(c);
    int consumed;
    int code = Scan(utf8acceptinterchange_obj, in, &consumed);
    if (refused) {
      ASSERT_EQ(code, kExitRefused) << std::hex << c;
      ASSERT_EQ(consumed, 0);
    } else {
      ASSERT_EQ(code, kExitAllDone) << std::hex << c;
      ASSERT_EQ(consumed, static_cast<int>(in.size()));
    }
  }
}

// The classes of Unicode 14.0, from ICU's categories and ages.
bool IsUnicode14(UChar32 c) {
  UVersionInfo age;
  u_charAge(c, age);
  return age[0] < 14 || (age[0] == 14 && age[1] == 0);
}

struct ClassMachines {
  const char* name;
  const UTF8StateMachineObj* prop;
  const UTF8StateMachineObj* scan;
  const UTF8StateMachineObj* scan_not;
  bool (*expected)(UChar32);
};

bool ByMask(UChar32 c, uint32_t mask) {
  return IsUnicode14(c) && (U_GET_GC_MASK(c) & mask) != 0;
}

TEST(StateTableTest, ClassMachinesAgreeWithIcuForEveryCodePoint) {
  const ClassMachines classes[] = {
      {"upper", &utf8propupper_obj, &utf8scanupper_obj, nullptr,
       [](UChar32 c) { return ByMask(c, U_GC_LU_MASK); }},
      {"lower", &utf8proplower_obj, &utf8scanlower_obj, nullptr,
       [](UChar32 c) { return ByMask(c, U_GC_LL_MASK); }},
      {"title", &utf8proptitle_obj, &utf8scantitle_obj, nullptr,
       [](UChar32 c) { return ByMask(c, U_GC_LT_MASK); }},
      {"whitespace", &utf8propwhitespace_obj, &utf8scanwhitespace_obj,
       &utf8scannotwhitespace_obj,
       [](UChar32 c) { return u_isUWhiteSpace(c) != 0; }},
      {"look", nullptr, &utf8scanwhitespacelook_obj, nullptr,
       [](UChar32 c) {
         return ByMask(c, U_GC_Z_MASK | U_GC_CC_MASK | U_GC_CF_MASK |
                              U_GC_CO_MASK) ||
                u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT);
       }},
  };
  for (const ClassMachines& m : classes) {
    SCOPED_TRACE(m.name);
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
      if (IsSurrogate(c)) continue;
      std::string in = Utf8(c);
      bool expected = m.expected(c);
      if (m.prop != nullptr) {
        ASSERT_EQ(UTF8HasGenericProperty(*m.prop, in), expected)
            << std::hex << c;
      }
      int consumed;
      Scan(*m.scan, in, &consumed);
      ASSERT_EQ(consumed, expected ? static_cast<int>(in.size()) : 0)
          << std::hex << c;
      if (m.scan_not != nullptr) {
        Scan(*m.scan_not, in, &consumed);
        ASSERT_EQ(consumed, expected ? 0 : static_cast<int>(in.size()))
            << std::hex << c;
      }
    }
  }
}

TEST(StateTableTest, LetterMachinesAgreeWithIcuForEveryCodePoint) {
  const std::vector<UChar32> extra = {0x2B,   0x5F,    0x200C,  0x200D,
                                      0x309B, 0x309C,  0x30A0,  0x32FF,
                                      0xFF06, 0xFF0B,  0xFF3F,  0x1F19B,
                                      0x1F19E, 0x1F19F, 0x1F1A5, 0x1F23B};
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (IsSurrogate(c)) continue;
    bool expected =
        ByMask(c, U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK) ||
        std::find(extra.begin(), extra.end(), c) != extra.end();
    std::string in = Utf8(c) + "!";
    ASSERT_EQ(UTF8HasGenericPropertyTwoByte(utf8propletter_obj, in), expected)
        << std::hex << c;
    int consumed;
    EXPECT_EQ(UTF8GenericScanTwoByte(utf8scanletter_obj, in, &consumed),
              kExitAllDone);
    ASSERT_EQ(consumed, expected ? static_cast<int>(in.size()) - 1 : 0);
    UTF8GenericScanTwoByte(utf8scannotletter_obj, in, &consumed);
    ASSERT_EQ(consumed, expected ? 0 : static_cast<int>(in.size()));
  }
}

// Property, scan and scan-not machines of one class agree on every code
// point, and the CJK class is the union of its three parts.
TEST(StateTableTest, ListedClassMachinesAreConsistent) {
  const ClassMachines classes[] = {
      {"horiz", &utf8prophorizwhitespace_obj, &utf8scanhorizwhitespace_obj,
       &utf8scannothorizwhitespace_obj, nullptr},
      {"cjk", &utf8propcjk_obj, &utf8scancjk_obj, &utf8scannotcjk_obj,
       nullptr},
      {"chinese", &utf8propchinese_obj, &utf8scanchinese_obj,
       &utf8scannotchinese_obj, nullptr},
      {"japanese", &utf8propjapanese_obj, &utf8scanjapanese_obj,
       &utf8scannotjapanese_obj, nullptr},
      {"korean", &utf8propkorean_obj, &utf8scankorean_obj,
       &utf8scannotkorean_obj, nullptr},
      {"syllable", &utf8propkoreansyllable_obj, &utf8scankoreansyllable_obj,
       &utf8scannotkoreansyllable_obj, nullptr},
      {"thai", &utf8propthai_obj, &utf8scanthai_obj, nullptr, nullptr},
  };
  std::vector<int> counts(std::size(classes));
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (IsSurrogate(c)) continue;
    std::string in = Utf8(c);
    for (size_t i = 0; i < std::size(classes); ++i) {
      const ClassMachines& m = classes[i];
      bool holds = UTF8HasGenericProperty(*m.prop, in);
      counts[i] += holds;
      int consumed;
      Scan(*m.scan, in, &consumed);
      ASSERT_EQ(consumed, holds ? static_cast<int>(in.size()) : 0)
          << m.name << std::hex << c;
      if (m.scan_not != nullptr) {
        Scan(*m.scan_not, in, &consumed);
        ASSERT_EQ(consumed, holds ? 0 : static_cast<int>(in.size()))
            << m.name << std::hex << c;
      }
    }
    bool any = UTF8HasGenericProperty(utf8propchinese_obj, in) ||
               UTF8HasGenericProperty(utf8propjapanese_obj, in) ||
               UTF8HasGenericProperty(utf8propkorean_obj, in);
    ASSERT_EQ(UTF8HasGenericProperty(utf8propcjk_obj, in), any)
        << std::hex << c;
  }
  EXPECT_EQ(counts[0], 18);      // horizontal white space
  EXPECT_EQ(counts[3], 581);     // Japanese
  EXPECT_EQ(counts[5], 11172);   // Korean syllables
  EXPECT_EQ(counts[6], 73);      // Thai
}

TEST(StateTableTest, ScanStopsAtBadBytesAndRefusals) {
  struct {
    std::string text;
    int code;
    int consumed;
  } cases[] = {
      {"a\xE3\x81", kExitBadBytes, 1},      // truncated at the end
      {"\xC0\x80", kExitBadBytes, 0},       // overlong
      {"\xED\xA0\x80", kExitRefused, 0},    // encoded surrogate
      {"\xEF\xBF\xBE", kExitRefused, 0},    // U+FFFE
      {"\xEF\xBF\xBD", kExitAllDone, 3},    // U+FFFD
      {"ab\xE3" "c", kExitBadBytes, 2},     // lead byte without its tail
      {"ab\x80", kExitBadBytes, 2},         // stray continuation byte
      {"\xF4\x90\x80\x80", kExitBadBytes, 0},  // above U+10FFFF
      {"", kExitAllDone, 0},
  };
  for (const auto& test : cases) {
    int consumed = -1;
    EXPECT_EQ(Scan(utf8acceptinterchange_obj, test.text, &consumed),
              test.code)
        << absl::CHexEscape(test.text);
    EXPECT_EQ(consumed, test.consumed) << absl::CHexEscape(test.text);
  }
}

// Long runs go through the 8-byte loop, and after a multi-byte character
// the machine drops back to it.
TEST(StateTableTest, ScanOverLongMixedText) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "abcdefghij\xC3\xA9\xE2\x82\xAC  ";
  int consumed;
  EXPECT_EQ(Scan(utf8acceptinterchange_obj, text, &consumed), kExitAllDone);
  EXPECT_EQ(consumed, static_cast<int>(text.size()));
  for (size_t bad : {size_t{3}, size_t{17}, size_t{202}, text.size() - 1}) {
    std::string broken = text;
    broken.insert(bad, "\x01");
    EXPECT_EQ(Scan(utf8acceptinterchange_obj, broken, &consumed),
              kExitRefused);
    EXPECT_EQ(consumed, static_cast<int>(bad));
  }
  std::string blanks = std::string(37, ' ') + "\xE3\x80\x80" + "  x";
  EXPECT_EQ(Scan(utf8scanwhitespace_obj, blanks, &consumed), kExitRefused);
  EXPECT_EQ(consumed, 42);
}

TEST(StateTableTest, PropertyLookupsAreBounded) {
  EXPECT_TRUE(UTF8HasGenericProperty(utf8propwhitespace_obj, "\xE3\x80\x80"));
  EXPECT_FALSE(UTF8HasGenericProperty(utf8propwhitespace_obj, ""));
  EXPECT_FALSE(UTF8HasGenericProperty(utf8propwhitespace_obj,
                                      absl::string_view("\xE3\x80\x80", 2)));
  EXPECT_FALSE(UTF8HasGenericProperty(utf8propwhitespace_obj, "\xE3\x80 "));
  EXPECT_FALSE(UTF8HasGenericPropertyTwoByte(utf8propletter_obj,
                                             absl::string_view("\xC3", 1)));
  EXPECT_TRUE(UTF8HasGenericPropertyTwoByte(utf8propletter_obj, "\xC3\xA9"));

  std::string text = "\xC3\xA9" "a\xE3\x80\x80\x80";
  const char* p = text.data();
  int remaining = text.size();
  std::vector<int> values;
  while (remaining > 0) {
    values.push_back(UTF8GenericProperty(utf8propwhitespace_obj, &p,
                                         &remaining));
  }
  EXPECT_THAT(values, testing::ElementsAre(0, 0, 1, 0));
  EXPECT_EQ(p, text.data() + text.size());
  p = text.data();
  remaining = 1;  // ends inside é
  EXPECT_EQ(UTF8GenericProperty(utf8propwhitespace_obj, &p, &remaining), 0);
  EXPECT_EQ(remaining, 0);
}

// The set of the big test machines, as the table compiler defines it.
int BigTestValue(UChar32 c) {
  if ((c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) ||
      (c >= 0xC0 && c <= 0x24F) || (c >= 0x20000 && c <= 0x2A6DF)) {
    return 1;
  }
  const bool scattered = (c >= 0x4E00 && c < 0xA000) ||
                         (c >= 0xAC00 && c < 0xD7A4) ||
                         (c >= 0x1F300 && c < 0x1F600);
  if (scattered && (static_cast<uint32_t>(c) * 2654435761u) >> 16 & 1) {
    return 1 + c % 3;
  }
  return 0;
}

TEST(StateTableTest, BigOneByteMachineAgreesWithTheWideMachineEverywhere) {
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    const std::string in = Utf8(c);
    const char* big = in.data();
    const char* wide = in.data();
    int big_left = in.size();
    int wide_left = in.size();
    const int value =
        UTF8GenericPropertyBigOneByte(utf8bigproptest_obj, &big, &big_left);
    ASSERT_EQ(value, UTF8GenericPropertyTwoByte(utf8bigproptest_2_obj, &wide,
                                                &wide_left))
        << std::hex << c;
    ASSERT_EQ(value, BigTestValue(c)) << std::hex << c;
    ASSERT_EQ(big_left, 0) << std::hex << c;
  }
  // Ill-formed characters: overlong, past U+10FFFF, bad leads, a missing
  // continuation byte.
  for (absl::string_view in :
       {"\xE0\x80\x80", "\xC0\x80", "\xF0\x80\x80\x80", "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80", "\xF8\x88\x80\x80", "\x80", "\xFF",
        "\xE4\xB8" "A", "\xF0\xA0" "AA"}) {
    const char* big = in.data();
    const char* wide = in.data();
    int big_left = in.size();
    int wide_left = in.size();
    EXPECT_EQ(UTF8GenericPropertyBigOneByte(utf8bigproptest_obj, &big,
                                            &big_left),
              0)
        << absl::CHexEscape(in);
    UTF8GenericPropertyTwoByte(utf8bigproptest_2_obj, &wide, &wide_left);
    EXPECT_EQ(big, wide) << absl::CHexEscape(in);
  }
}

TEST(StateTableTest, BigOneByteMachineStopsAtTheEndOfTheView) {
  // U+4E01 and U+20000 are in the set; the view ends inside each.
  for (const std::string& whole : {Utf8(0x4E01), Utf8(0x20000)}) {
    ASSERT_NE(BigTestValue(whole.size() == 3 ? 0x4E01 : 0x20000), 0);
    for (int cut = 0; cut < static_cast<int>(whole.size()); ++cut) {
      const char* p = whole.data();
      int remaining = cut;
      std::vector<int> values;
      while (remaining > 0) {
        values.push_back(
            UTF8GenericPropertyBigOneByte(utf8bigproptest_obj, &p, &remaining));
      }
      EXPECT_THAT(values, testing::Each(0)) << cut;
      EXPECT_EQ(p, whole.data() + cut);
      EXPECT_EQ(remaining, 0);
    }
  }
  const std::string text = "a" + Utf8(0x20000) + "\xE4";
  const char* p = text.data();
  int remaining = text.size();
  std::vector<int> values;
  while (remaining > 0) {
    values.push_back(
        UTF8GenericPropertyBigOneByte(utf8bigproptest_obj, &p, &remaining));
  }
  EXPECT_THAT(values, testing::ElementsAre(1, 1, 0));
  EXPECT_EQ(p, text.data() + text.size());
  remaining = 0;
  EXPECT_EQ(UTF8GenericPropertyBigOneByte(utf8bigproptest_obj, &p, &remaining),
            0);
  EXPECT_EQ(p, text.data() + text.size());
}

TEST(StateTableTest, ScanTwoByteStopsAtNonLettersAndBadBytes) {
  int consumed;
  EXPECT_EQ(UTF8GenericScanTwoByte(utf8scanletter_obj, "ab\xC3\xA9!c",
                                   &consumed),
            kExitAllDone);
  EXPECT_EQ(consumed, 4);
  EXPECT_EQ(UTF8GenericScanTwoByte(utf8scanletter_obj, "ab\xE3\x81", &consumed),
            kExitBadBytes);
  EXPECT_EQ(consumed, 2);
  EXPECT_EQ(UTF8GenericScanTwoByte(utf8scanletter_obj, "a\xE3" "bc",
                                   &consumed),
            kExitBadBytes);
  EXPECT_EQ(consumed, 1);
  EXPECT_EQ(UTF8GenericScanTwoByte(utf8scannotletter_obj, "!? x", &consumed),
            kExitAllDone);
  EXPECT_EQ(consumed, 3);
}

TEST(StateTableTest, LowerCaseConversions) {
  Result r = Replace(utf8cvtlower_obj, "\xC3\x80" "BC");
  EXPECT_EQ(r.code, kExitAllDone);
  EXPECT_EQ(r.out, "\xC3\xA0" "bc");
  EXPECT_EQ(r.changed, 3);
  EXPECT_EQ(Replace(utf8cvtlower_obj, "\xC4\xB0").out, "i");
  EXPECT_EQ(Replace(utf8cvtfolded_obj, "\xC3\x9F").out, "ss");
  EXPECT_EQ(Replace(utf8cvtfolded_obj, "\xC4\xB0").out, "i\xCC\x87");
  // Full-width letters: kept by the plain machine, ASCII in the hack one.
  const char kFullwidth[] = "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\x91";  // ＡＢ１
  EXPECT_EQ(Replace(utf8cvtlower_obj, kFullwidth).out,
            "\xEF\xBD\x81\xEF\xBD\x82\xEF\xBC\x91");
  EXPECT_EQ(Replace(utf8cvtlowerorig_obj, kFullwidth).out, "ab1");
}

TEST(StateTableTest, JapaneseMachineFoldsSoundMarks) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"\xEF\xBD\xB6\xEF\xBE\x9E", "\xE3\x82\xAC"},  // KA + voiced: GA
      {"\xEF\xBE\x8A\xEF\xBE\x9F", "\xE3\x83\x91"},  // HA + semi-voiced: PA
      {"\xEF\xBE\x80\xEF\xBE\x9E", "\xE3\x83\x80"},  // TA + voiced: DA
      {"\xEF\xBD\xB3\xEF\xBE\x9E", "\xE3\x83\xB4"},  // U + voiced: VU
      {"\xEF\xBE\x9E", "\xE3\x82\x99"},              // lone voiced mark
      {"\xEF\xBD\xB6\xEF\xBE\x9F", "\xE3\x82\xAB\xE3\x82\x9A"},  // KA + semi
      {"\xEF\xBE\x9C\xEF\xBE\x9E", "\xE3\x83\xAF\xE3\x82\x99"},  // WA + voiced
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Replace(utf8cvtlowerorigja_obj, test.in).out, test.out)
        << absl::CHexEscape(test.in);
    std::string out(16, '\0');
    int consumed, filled, changed;
    EXPECT_EQ(UTF8ToLowerReplace(test.in, &out[0], out.size(), &consumed,
                                 &filled, &changed, false, true, nullptr),
              kExitAllDone);
    EXPECT_EQ(out.substr(0, filled), test.out);
  }
  // Without the Japanese flag half-width katakana stay as they are.
  EXPECT_EQ(Replace(utf8cvtlowerorig_obj, "\xEF\xBD\xB6\xEF\xBE\x9E").out,
            "\xEF\xBD\xB6\xEF\xBE\x9E");
}

TEST(StateTableTest, WidthConversions) {
  struct {
    const char* in;
    const char* plain;
    const char* markup;
  } cases[] = {
      {"\xEF\xBC\x9C", "<", "&lt;"},
      {"\xEF\xBC\x9E", ">", "&gt;"},
      {"\xEF\xBC\x86", "&", "&amp;"},
      {"\xEF\xBC\x82", "\"", "&quot;"},
      {"\xEF\xBC\x87", "'", "&apos;"},
      {"\xEF\xBC\xA1\xE3\x80\x80" "b", "A b", "A b"},
      {"\xEF\xBF\xA6", "\xE2\x82\xA9", "\xE2\x82\xA9"},  // won sign
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Replace(utf8cvtfw_obj, test.in, true).out, test.plain);
    EXPECT_EQ(Replace(utf8cvtfw_obj, test.in, false).out, test.markup);
  }
  EXPECT_EQ(Replace(utf8cvtfw_an_obj, "\xEF\xBC\xA1\xEF\xBC\x81").out,
            "A\xEF\xBC\x81");
  EXPECT_EQ(Replace(utf8cvthwk_obj, "\xE3\x82\xAC").out,
            "\xEF\xBD\xB6\xEF\xBE\x9E");
  int consumed;
  EXPECT_EQ(Scan(utf8scannotfw_obj, "ab\xEF\xBC\xA1", &consumed),
            kExitRefused);
  EXPECT_EQ(consumed, 2);
}

TEST(StateTableTest, OutputFullStopsBeforeTheCharacter) {
  // Too small from the start: nothing is written.
  std::string out(2, '\0');
  int consumed, filled, changed;
  EXPECT_EQ(UTF8GenericReplace(utf8cvtlower_obj, "ABC", &out[0], 2, true,
                               &consumed, &filled, &changed, nullptr),
            kExitOutputFull);
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(filled, 0);

  // Growth runs out of room in the middle; continuing gives the same text.
  // Every replacement must leave room for the input still unread.
  const std::string in = "x\xEF\xBC\x9C\xEF\xBC\x9Cy";  // x＜＜y
  out.assign(in.size() + 1, '\0');
  EXPECT_EQ(UTF8GenericReplace(utf8cvtfw_obj, in, &out[0], out.size(), false,
                               &consumed, &filled, &changed, nullptr),
            kExitOutputFull);
  EXPECT_EQ(consumed, 4);
  EXPECT_EQ(out.substr(0, filled), "x&lt;");
  Result rest = Replace(utf8cvtfw_obj, absl::string_view(in).substr(consumed),
                        false);
  EXPECT_EQ(rest.out, "&lt;y");
}

TEST(StateTableTest, ReplacementRecordsLengthChanges) {
  OffsetMap map;
  EXPECT_EQ(Replace(utf8cvtlower_obj, "\xE1\xBA\x9E" "a", true, &map).out,
            "\xC3\x9F" "a");
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: =2 -1 =1}");

  OffsetMap kana;
  std::string out(32, '\0');
  int consumed, filled, changed;
  UTF8ToLowerReplace("A\xEF\xBD\xB6\xEF\xBE\x9E" "B\xE3\x82\xAC", &out[0],
                     out.size(), &consumed, &filled, &changed, false, true,
                     &kana);
  EXPECT_EQ(out.substr(0, filled), "a\xE3\x82\xAC" "b\xE3\x82\xAC");
  EXPECT_EQ(kana.DebugString(), "{Offsetmap icu::Edits: =4 -3 =4}");
  EXPECT_EQ(kana.MapBack(5), 8);  // after "b"

  OffsetMap growth;
  Replace(utf8cvtfw_obj, "a\xEF\xBC\x9C" "b", false, &growth);  // a&lt;b
  EXPECT_EQ(growth.DebugString(), "{Offsetmap icu::Edits: =4 +1 =1}");
}

// Small hand-made machines for the exits the generated ones do not use.
TEST(StateTableTest, ContinueFlagDoAgainAndTwoByteReplacement) {
  // 'a' becomes "xy" and continues in state 2, where 'b' becomes 'B'.
  static uint8_t rows[4 * 256] = {};
  rows[int{'a'}] = kExitRemap;
  rows[256 + 'a'] = 0;  // record 0
  rows[512 + 'b'] = kExitSwap1;
  rows[768 + 'b'] = 'B';
  static const uint8_t remap_base[] = {0x81, 2, 0, 0};
  static const uint8_t remap_string[] = {'x', 'y', 2};
  const UTF8StateMachineObj cont = {0, 256, 1024, 1, 8, 1, 0, 0,
                                    rows, remap_base, remap_string, nullptr};
  Result r = Replace(cont, "abac");
  EXPECT_EQ(r.code, kExitAllDone);
  EXPECT_EQ(r.out, "xyBxyc");
  EXPECT_EQ(r.changed, 3);

  // After 'a' the machine stands in a second boundary row, where other
  // bytes stop with 253 and the replacement resumes from the start row.
  static uint8_t again[2 * 256] = {};
  again[int{'a'}] = 1;
  for (int b = 0; b < 256; ++b) again[256 + b] = kExitDoAgain;
  again[256 + 'a'] = 1;
  const UTF8StateMachineObj do_again = {0, 512, 512, 0, 8, 1, 0, 0,
                                        again, nullptr, nullptr, nullptr};
  r = Replace(do_again, "aabab");
  EXPECT_EQ(r.code, kExitAllDone);
  EXPECT_EQ(r.out, "aabab");
  EXPECT_EQ(r.consumed, 5);

  static uint16_t wide[2 * 256] = {};
  wide[int{'a'}] = 0x8000 + (kExitSwap1 - 240);
  wide[256 + 'a'] = 'A';
  const UTF8StateMachineObj_2 two = {0, 256, 512, 0, 8, 2, 0, 0,
                                     wide, nullptr, nullptr, nullptr};
  std::string out(8, '\0');
  int consumed, filled, changed;
  EXPECT_EQ(UTF8GenericReplaceTwoByte(two, "aba", &out[0], out.size(), true,
                                      &consumed, &filled, &changed, nullptr),
            kExitAllDone);
  EXPECT_EQ(out.substr(0, filled), "AbA");
  EXPECT_EQ(changed, 2);
}

TEST(StateTableTest, AsciiToLower) {
  std::string in = "Hello, WORLD! 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{";
  std::string out(in.size(), '\0');
  int consumed, filled, changed;
  for (size_t skip = 0; skip < 4; ++skip) {  // every output alignment
    std::string buf(in.size() + 4, '\0');
    uint8_t* dst = reinterpret_cast<uint8_t*>(&buf[skip]);
    EXPECT_EQ(UTF8AsciiToLowerInternal(
                  reinterpret_cast<const uint8_t*>(in.data()), in.size(), dst,
                  in.size(), &consumed, &filled, &changed),
              kExitAllDone);
    EXPECT_EQ(buf.substr(skip, filled),
              "hello, world! 0123456789 abcdefghijklmnopqrstuvwxyz@[`{");
    EXPECT_EQ(changed, 1 + 5 + 26);
  }
  std::string mixed = "AB\xC3\x89";
  EXPECT_EQ(UTF8AsciiToLowerInternal(
                reinterpret_cast<const uint8_t*>(mixed.data()), mixed.size(),
                reinterpret_cast<uint8_t*>(&out[0]), out.size(), &consumed,
                &filled, &changed),
            kExitDoAgain);
  EXPECT_EQ(consumed, 2);
}

TEST(StateTableTest, TrimToChars) {
  struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"ab\xE3\x81", "ab"},
      {"\x81\x82", ""},
      {"\x82" "ab\xC3\xA9", "ab\xC3\xA9"},
      {"a\xC3\xA9\xA9", "a\xC3\xA9"},
  };
  for (const auto& test : cases) {
    absl::string_view view = test.in;
    UTF8TrimToChars(&view);
    EXPECT_EQ(view, test.out) << absl::CHexEscape(test.in);
  }
}

}  // namespace
