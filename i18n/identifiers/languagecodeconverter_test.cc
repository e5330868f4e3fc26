#include "i18n/identifiers/languagecodeconverter.h"

#include <string>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace i18n_identifiers {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

const LanguageCodeConverter& Converter() {
  return *LanguageCodeConverter::GetSingleton();
}

struct Case {
  const char* text;
  const char* expected;
};

TEST(LanguageCodeConverterTest, FromOther) {
  const Case kCases[] = {
      // Forms, case and separators.
      {"", ""},
      {"root", ""},
      {"und", "und"},
      {"en_US", "en-US"},
      {"EN-us", "en-US"},
      {"en-US", "en-US"},
      {"EN_us", "en-US"},
      {"sr_latn_rs", "sr-Latn-RS"},
      {"es-419", "es-419"},
      {"en-zz", "en-ZZ"},
      {"en-us.", "und"},
      {" en", "und"},
      {"en\xC3\xA9", "und"},
      // Synonym folding.
      {"he", "iw"},
      {"in", "id"},
      {"tl", "fil"},
      {"nb", "no"},
      {"cmn", "zh"},
      {"iw", "iw"},
      {"sh", "sr-Latn"},
      {"sh-Cyrl", "sr-Cyrl"},
      {"sh-RS", "sr-Latn-RS"},
      {"cnr", "sr-ME"},
      {"he-IL", "iw-IL"},
      // Grandfathered tags.
      {"zh-guoyu", "zh"},
      {"i-klingon", "tlh"},
      {"en-GB-oed", "en-GB"},
      {"no-bok", "no"},
      {"xx-bork", "x-bork"},
      {"i-enochian", "und"},
      {"zh-min-nan", "nan"},
      {"art-lojban", "jbo"},
      // Pseudo languages.
      {"x-bork", "x-bork"},
      {"und-x-bork", "x-bork"},
      {"x-klingon", "tlh"},
      {"X-Piglatin-u-nu-latn", "x-piglatin-u-nu-latn"},
      // Extended languages.
      {"zh-yue", "yue"},
      {"zh-cmn", "zh"},
      {"ar-arz", "arz"},
      {"zh-yue-HK", "yue-HK"},
      {"en-abc", "und"},
      {"zh-abc", "und"},
      // Unknown or ill-formed languages.
      {"eng", "und"},
      {"fra", "und"},
      {"english", "und"},
      {"e", "und"},
      {"en-abcdefghi", "und"},
      {"x-foo", "und"},
      // Subtag order.
      {"en-US-Latn", "und"},
      {"en-Latn-Cyrl", "und"},
      {"de-1901", "de-1901"},
      {"sl-rozaj-biske", "sl-ROZAJ-BISKE"},
      {"sl-rozaj-biske-rozaj", "sl-ROZAJ-BISKE"},
      {"en-u", "und"},
      {"en-Abcd", "und"},
      {"en-AA", "und"},
      {"en-fonipa-US", "und"},
      {"en-", "und"},
      {"-en", "und"},
      {"en--US", "und"},
      // "u" extension.
      {"en-u-nu-latn-ca-gregory", "en-u-ca-gregory-nu-latn"},
      {"en-u-ca", "en-u-ca"},
      {"en-u-ca-true", "en-u-ca"},
      {"en-u-ca-islamic-civil", "en-u-ca-islamic-civil"},
      {"en-u-foo-ca-gregory", "und"},
      {"en-u-ca-gregory-u-nu-latn", "und"},
      {"en-u-ca-x", "und"},
      {"en-u-ca-a-b", "und"},
      {"en-u-ca-gregory-nu-latn-ca-buddhist", "en-u-ca-gregory-nu-latn"},
      // "t" extension.
      {"ja-t-it", "ja-t-it"},
      {"ja-t-it-m0-ungegn", "ja-t-it-m0-ungegn"},
      {"ja-t-m0", "und"},
      {"ja-t-xyz", "und"},
      {"ja-t-it-de", "ja-t-it-DE"},
      {"ja-t-m0-ungegn-ab", "ja-t-m0-ungegn"},
      {"ja-t-he", "ja-t-iw"},
      {"ja-t-m0-k0", "und"},
      {"ja-t-it-t-de", "und"},
      {"ja-t-und", "ja-t-und"},
      {"ja-t-root", "ja-t-und"},
      // "x" extension.
      {"en-x-foo-u-bar", "en-x-foo-u-bar"},
      {"en-x-foo@bar", "und"},
      {"en-x-", "und"},
      {"en-u-nu-latn-x-a-t-b", "en-u-nu-latn-x-a-t-b"},
      // The "@" syntax.
      {"en_US@calendar=gregorian;currency=usd", "en-US-u-ca-gregory-cu-usd"},
      {"en@calendar=gregorian,numbers=arab", "en-u-ca-gregory-nu-arab"},
      {"de@collation=phonebook", "de-u-co-phonebk"},
      {"zh@collation=traditional", "zh-u-co-trad"},
      {"th@numbers=traditional", "th-u-nu-traditio"},
      {"en@ca=gregory", "und"},
      {"en@calendar=foo", "und"},
      {"en@timezone=America/New_York", "und"},
      {"en@timezone=utc", "en-u-tz-utc"},
      {"en@colnumeric=yes", "en-u-kn"},
      {"en@colnumeric=no", "en-u-kn-false"},
      {"en@calendar", "und"},
      {"en@attribute=foo", "und"},
      {"en@", "en"},
      {"en@colreorder=latn-grek", "en-u-kr-latn-grek"},
      {"en@gregorian=gregorian", "und"},
      {"en@colreorder=a=b", "und"},
      {"en@colreorder=x@y", "und"},
      {"en@calendar=traditional", "und"},
      // Extensions at the start.
      {"-u-ca", "und"},
      {"@calendar=gregorian", "und"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Converter().FromOther(c.text).ToString(), c.expected)
        << "FromOther(\"" << c.text << "\")";
    // Canonical results read back as themselves.
    const LanguageCode code = Converter().FromOther(c.text);
    EXPECT_EQ(Converter().FromOther(code.ToString()), code) << c.text;
  }
}

TEST(LanguageCodeConverterTest, TextForms) {
  EXPECT_EQ(Converter().FromOther(static_cast<const char*>(nullptr)),
            LanguageCode::ROOT());
  EXPECT_EQ(Converter().FromOther(std::string("EN_us")).ToString(), "en-US");
  EXPECT_EQ(Converter().FromOther(absl::string_view("fr_ca")).ToString(),
            "fr-CA");
  EXPECT_EQ(Converter().FromOtherGeneral("he", FOLD_SYNONYMS).ToString(), "iw");
  EXPECT_EQ(Converter().ToOther(Converter().FromOther("en-us")), "en-US");
  EXPECT_EQ(&Converter().GetUnknown(), &LanguageCode::UNDEFINED());
  EXPECT_EQ(LanguageCodeConverter::GetSingleton(), &Converter());
}

TEST(LanguageCodeConverterTest, TryFromOtherKeepsWhatWasRead) {
  const Case kCases[] = {
      {"en-abc", "en"},        {"en-US-abcdefghi", "en-US"},
      {"en-US-Latn", "en-US"}, {"sr-Latn-XX", "sr-Latn"},
      {"en-u-foo", "en"},      {"en-u-ca-gregory-u-nu-latn", "en-u-ca-gregory"},
      {"he-abc", "iw"},        {"en-US", "en-US"},
      {"eng-US", "und"},       {"e", "und"},
      {"en.us", "und"},        {"", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Converter().TryFromOther(c.text).ToString(), c.expected)
        << "TryFromOther(\"" << c.text << "\")";
  }
  // The strict parse is not affected by the lenient one's cache entries.
  EXPECT_EQ(Converter().FromOther("en-abc"), LanguageCode::UNDEFINED());
}

TEST(LanguageCodeConverterTest, DistinguishingSynonyms) {
  const Case kCases[] = {
      {"he", "he"},
      {"nb", "nb"},
      {"in-ID", "in-ID"},
      {"sh", "sh"},
      {"cnr", "cnr"},
      {"iw", "iw"},
      {"x-klingon", "x-klingon"},
      // Grandfathered tags are replaced in both modes.
      {"zh-guoyu", "zh"},
      {"no-bok", "no"},
      {"i-klingon", "tlh"},
      {"ja-t-he", "ja-t-he"},
      {"", ""},
      {"root", ""},
      {"eng", "und"},
      {"en_us", "en-US"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(
        Converter().FromOtherGeneral(c.text, DISTINGUISH_SYNONYMS).ToString(),
        c.expected)
        << "FromOtherGeneral(\"" << c.text << "\", DISTINGUISH_SYNONYMS)";
  }
}

TEST(LanguageCodeConverterTest, StatusFromOther) {
  const struct {
    const char* text;
    CodeStatus status;
  } kCases[] = {
      {"", VALID},
      {"und", VALID},
      {"root", VALID},
      {"en-US", VALID},
      {"he", VALID},
      {"x-bork", PRIVATE_USE},
      {"und-x-bork", PRIVATE_USE},
      {"x-klingon", VALID},  // folds to "tlh"
      {"i-enochian", UNKNOWN},
      {"eng", UNKNOWN},
      {"fra", UNKNOWN},
      {"english", UNKNOWN},
      {"en-abc", UNKNOWN},
      {"en-US-Latn", UNKNOWN},
      {"en-Abcd", UNKNOWN},
      {"en-AA", UNKNOWN},
      {"ja-t-xyz", UNKNOWN},
      {"en-u-ca-a-b", UNKNOWN},
      {"e", ILL_FORMED},
      {"en-abcdefghi", ILL_FORMED},
      {"en-us.", ILL_FORMED},
      {"en-u-foo", ILL_FORMED},
      {"ja-t-m0", ILL_FORMED},
      {"en@calendar=foo", ILL_FORMED},
      {"en-", ILL_FORMED},
      {"en1", ILL_FORMED},
      {"ja-t-e", ILL_FORMED},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Converter().GetStatusFromOther(c.text), c.status)
        << "GetStatusFromOther(\"" << c.text << "\")";
  }
  EXPECT_EQ(Converter().GetStatusFromOther(std::string("EN")), VALID);
  EXPECT_EQ(Converter().GetStatusFromOther(absl::string_view("eng")), UNKNOWN);
  EXPECT_EQ(Converter().GetStatusFromOther(static_cast<const char*>(nullptr)),
            VALID);
}

TEST(LanguageCodeConverterTest, StatusUnderDistinguishingSynonyms) {
  EXPECT_EQ(Converter().GetStatusFromOtherGeneral("he", DISTINGUISH_SYNONYMS),
            DEPRECATED);
  EXPECT_EQ(Converter().GetStatusFromOtherGeneral("he", FOLD_SYNONYMS), VALID);
  EXPECT_EQ(
      Converter().GetStatusFromOtherGeneral("x-klingon", DISTINGUISH_SYNONYMS),
      PRIVATE_USE);
  EXPECT_EQ(Converter().GetStatus(
                Converter().FromOtherGeneral("in", DISTINGUISH_SYNONYMS)),
            DEPRECATED);
  EXPECT_EQ(Converter().GetStatus(
                Converter().FromOtherGeneral("sh-RS", DISTINGUISH_SYNONYMS)),
            DEPRECATED);
  EXPECT_EQ(Converter().GetStatus(Converter().FromOther("iw-IL")), VALID);
  EXPECT_EQ(Converter().GetStatus(LanguageCode::ROOT()), VALID);
}

TEST(LanguageCodeConverterTest, RepeatedTextsGiveEqualResults) {
  // First from a parse, then from the cache; failures are parsed again.
  for (const char* text : {"sl-rozaj-biske-u-nu-latn", "de@collation=phonebook",
                           "en-US-Latn", "he-il", "ja-t-it-m0-ungegn"}) {
    const LanguageCode first = Converter().FromOther(text);
    for (int i = 0; i < 3; ++i) {
      const LanguageCode again = Converter().FromOther(text);
      EXPECT_EQ(again, first) << text;
      EXPECT_EQ(again.options(), first.options()) << text;
      EXPECT_EQ(again.variants(), first.variants()) << text;
    }
  }
  // A cached code is a copy: changing the caller's code changes no other.
  LanguageCode code = Converter().FromOther("pt-br-u-nu-latn");
  code = Converter().FromOther("fr");
  EXPECT_THAT(Converter().FromOther("pt-br-u-nu-latn").options(),
              ElementsAre(Pair("nu", "latn")));
}

TEST(LanguageCodeConverterTest, LogsEachOperationAtVerbosityOne) {
  const int previous =
      absl::SetVLogLevel("i18n/identifiers/languagecodeconverter", 1);
  absl::CaptureLogSink capture;
  Converter().FromOther("en-us");
  Converter().FromOtherGeneral("he", DISTINGUISH_SYNONYMS);
  Converter().GetStatus(Converter().FromOther("en-us"));
  absl::SetVLogLevel("i18n/identifiers/languagecodeconverter", previous);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("FromOther(\"en-us\")", "FromOtherGeneral(\"he\", 1)",
                          "FromOther(\"en-us\")", "GetStatus(en-US)"));
}

TEST(LanguageCodeConverterTest, ParseFlag) {
  LanguageCode code = LanguageCode::ROOT();
  std::string error;
  EXPECT_TRUE(AbslParseFlag("und", &code, &error));
  EXPECT_EQ(code.ToString(), "und");
  EXPECT_TRUE(AbslParseFlag("he_IL", &code, &error));
  EXPECT_EQ(code.ToString(), "iw-IL");
  EXPECT_EQ(error, "");

  EXPECT_FALSE(AbslParseFlag("xyz", &code, &error));
  EXPECT_EQ(error, "Can't convert 'xyz' to a valid language code. ");
  EXPECT_EQ(code.ToString(), "iw-IL");

  LanguageCodeList codes = {LanguageCode::ROOT()};
  error.clear();
  EXPECT_TRUE(AbslParseFlag(" en , fr-ca ,, ", &codes, &error));
  EXPECT_THAT(codes, ElementsAre(Converter().FromOther("en"),
                                 Converter().FromOther("fr-CA")));
  EXPECT_TRUE(AbslParseFlag("", &codes, &error));
  EXPECT_TRUE(codes.empty());
  EXPECT_FALSE(AbslParseFlag("de, en-u-foo, fr", &codes, &error));
  EXPECT_EQ(error, "Can't convert 'en-u-foo' to a valid language code. ");
  EXPECT_THAT(codes, ElementsAre(Converter().FromOther("de")));
}

TEST(LanguageCodeConverterDeathTest, NullListIsAProgrammingError) {
  std::string error;
  EXPECT_DEATH(
      AbslParseFlag("en", static_cast<LanguageCodeList*>(nullptr), &error),
      HasSubstr("language_codes"));
}

}  // namespace
}  // namespace i18n_identifiers
