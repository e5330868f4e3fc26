#include "i18n/identifiers/languagecode.h"

#include <sstream>
#include <string>
#include <utility>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/identifiers/languagecodeconverter.h"

namespace i18n_identifiers {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

LanguageCode KnownCode(absl::string_view text) {
  LanguageCode code = LanguageCodeConverter::GetSingleton()->FromOther(text);
  EXPECT_NE(code, LanguageCode::UNDEFINED()) << text;
  return code;
}

TEST(LanguageCodeTest, BuiltInCodes) {
  const LanguageCode& root = LanguageCode::ROOT();
  EXPECT_EQ(root.ToString(), "");
  EXPECT_EQ(root.language_subtag(), root);
  EXPECT_EQ(root.written_language(), root);
  EXPECT_EQ(root.parent(), root);
  EXPECT_EQ(&LanguageCode::ROOT(), &root);

  const LanguageCode& und = LanguageCode::UNDEFINED();
  EXPECT_EQ(und.ToString(), "und");
  EXPECT_EQ(und.parent(), root);
  EXPECT_EQ(und.language_subtag(), und);
  EXPECT_EQ(und.written_language(), und);
}

TEST(LanguageCodeTest, ParentChains) {
  const struct {
    const char* tag;
    std::vector<std::string> parents;  // up to, not including, the root
  } kCases[] = {
      {"sr-Latn-RS", {"sr-Latn", "sr"}},
      {"en-US-POSIX", {"en-US", "en"}},
      {"sl-ROZAJ-BISKE", {"sl"}},
      {"sr-Latn-1994", {"sr-Latn", "sr"}},
      {"sr-Latn-RS-1994", {"sr-Latn-RS", "sr-Latn", "sr"}},
      {"en-US-x-foo", {"en-x-foo"}},
      {"en-u-ca-gregory", {}},
      {"de-CH-1901-u-co-phonebk", {"de-CH-u-co-phonebk", "de-u-co-phonebk"}},
  };
  for (const auto& c : kCases) {
    LanguageCode code = KnownCode(c.tag);
    for (const std::string& expected : c.parents) {
      code = code.parent();
      EXPECT_EQ(code.ToString(), expected) << c.tag;
    }
    EXPECT_EQ(code.parent(), LanguageCode::ROOT()) << c.tag;
  }
}

TEST(LanguageCodeTest, ParentKeepsExtensionsReadable) {
  const LanguageCode parent =
      KnownCode("de-CH-1901-u-co-phonebk-x-priv").parent();
  EXPECT_EQ(parent.ToString(), "de-CH-u-co-phonebk-x-priv");
  EXPECT_THAT(parent.options(), ElementsAre(Pair("co", "phonebk")));
  EXPECT_EQ(parent.private_use(), "priv");
  EXPECT_THAT(parent.variants(), IsEmpty());
  // Equal to the code parsed from its text, parts included.
  EXPECT_EQ(parent.parent().ToString(), "de-u-co-phonebk-x-priv");
  EXPECT_EQ(parent.written_language().ToString(), "de");

  const LanguageCode with_transform =
      KnownCode("ja-JP-t-it-m0-ungegn").parent();
  EXPECT_EQ(with_transform.ToString(), "ja-t-it-m0-ungegn");
  EXPECT_EQ(with_transform.transform_language()->ToString(), "it");
  EXPECT_THAT(with_transform.transform_options(),
              ElementsAre(Pair("m0", "ungegn")));
}

TEST(LanguageCodeTest, LanguageSubtagAndWrittenLanguage) {
  const struct {
    const char* tag;
    const char* language;
    const char* written;
  } kCases[] = {
      {"zh-Hant-TW", "zh", "zh-Hant"},
      {"en-US", "en", "en"},
      {"zh-Hant", "zh", "zh-Hant"},
      {"x-piglatin", "x-piglatin", "x-piglatin"},
      {"iw", "iw", "iw"},
      {"yue-HK", "yue", "yue"},
      {"sr-Latn-RS-1994-u-nu-latn", "sr", "sr-Latn"},
  };
  for (const auto& c : kCases) {
    const LanguageCode code = KnownCode(c.tag);
    EXPECT_EQ(code.language_subtag().ToString(), c.language) << c.tag;
    EXPECT_EQ(code.written_language().ToString(), c.written) << c.tag;
  }
}

TEST(LanguageCodeTest, VariantsAndExtensions) {
  EXPECT_THAT(KnownCode("sl-rozaj-biske").variants(),
              ElementsAre("ROZAJ", "BISKE"));
  EXPECT_THAT(KnownCode("en-US").variants(), IsEmpty());

  EXPECT_THAT(KnownCode("en-u-ca-gregory-nu-latn").options(),
              ElementsAre(Pair("ca", "gregory"), Pair("nu", "latn")));
  EXPECT_THAT(KnownCode("en-u-ca").options(), ElementsAre(Pair("ca", "")));
  EXPECT_THAT(KnownCode("en").options(), IsEmpty());

  EXPECT_EQ(KnownCode("en-x-foo-bar").private_use(), "foo-bar");
  EXPECT_EQ(KnownCode("en").private_use(), "");

  EXPECT_EQ(KnownCode("ja-t-it").transform_language(), KnownCode("it"));
  EXPECT_EQ(KnownCode("ja").transform_language(), absl::nullopt);
  EXPECT_THAT(KnownCode("ja-t-it").transform_options(), IsEmpty());

  const LanguageCode all =
      KnownCode("sl-rozaj-t-de-ch-k0-qwertz-u-nu-latn-x-a");
  EXPECT_EQ(all.ToString(), "sl-ROZAJ-t-de-CH-k0-qwertz-u-nu-latn-x-a");
  EXPECT_THAT(all.variants(), ElementsAre("ROZAJ"));
  EXPECT_EQ(all.transform_language()->ToString(), "de-CH");
  EXPECT_THAT(all.transform_options(), ElementsAre(Pair("k0", "qwertz")));
  EXPECT_THAT(all.options(), ElementsAre(Pair("nu", "latn")));
  EXPECT_EQ(all.private_use(), "a");
}

TEST(LanguageCodeTest, EqualityCopyAndMove) {
  const LanguageCode a = KnownCode("en-us");
  const LanguageCode b = KnownCode("EN_US");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.ToString(), "en-US");
  EXPECT_NE(a, KnownCode("en"));

  LanguageCode original = KnownCode("sl-rozaj-u-nu-latn");
  LanguageCode copy = original;
  EXPECT_EQ(copy, original);
  original = KnownCode("fr");
  EXPECT_EQ(copy.ToString(), "sl-ROZAJ-u-nu-latn");
  EXPECT_THAT(copy.variants(), ElementsAre("ROZAJ"));
  EXPECT_THAT(copy.options(), ElementsAre(Pair("nu", "latn")));

  LanguageCode moved = std::move(copy);
  EXPECT_EQ(moved.ToString(), "sl-ROZAJ-u-nu-latn");
  EXPECT_THAT(moved.options(), ElementsAre(Pair("nu", "latn")));
  EXPECT_EQ(copy.ToString(), "");  // NOLINT(bugprone-use-after-move)
  EXPECT_THAT(copy.options(), IsEmpty());
}

TEST(LanguageCodeTest, Printing) {
  std::ostringstream out;
  const LanguageCode code = KnownCode("fr-ca");
  const LanguageCode* null_code = nullptr;
  out << code << " " << &code << " " << null_code;
  EXPECT_EQ(out.str(), "fr-CA fr-CA nullptr");
}

TEST(LanguageCodeTest, UnparseFlag) {
  EXPECT_EQ(AbslUnparseFlag(KnownCode("en-us")), "en-US");
  EXPECT_EQ(
      AbslUnparseFlag(LanguageCodeList{KnownCode("en"), KnownCode("fr-CA")}),
      "en,fr-CA");
  EXPECT_EQ(AbslUnparseFlag(LanguageCodeList{}), "");
}

TEST(LanguageCodeTest, EstimateMemoryOwned) {
  const size_t plain = EstimateMemoryOwned(KnownCode("en"));
  EXPECT_EQ(plain, sizeof(LanguageCode));
  // A text too long for the string's own buffer adds its heap block.
  const LanguageCode long_text = KnownCode("sr-Latn-RS-1994");
  EXPECT_GT(EstimateMemoryOwned(long_text),
            sizeof(LanguageCode) + long_text.ToString().size());
  const size_t with_option = EstimateMemoryOwned(KnownCode("en-u-nu-latn"));
  const size_t with_two_options =
      EstimateMemoryOwned(KnownCode("en-u-ca-gregory-nu-latn"));
  EXPECT_GT(with_option, plain);
  EXPECT_GT(with_two_options, with_option);
  // A transform language is counted with its own record.
  EXPECT_GT(EstimateMemoryOwned(KnownCode("ja-t-it")),
            2 * sizeof(LanguageCode));
}

}  // namespace
}  // namespace i18n_identifiers
