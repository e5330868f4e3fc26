#include "nlp/corvin/nlp/config.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/languages/internal/languages.h"
#include "util/task/status_matchers.h"

namespace corvin_nlp {
namespace {

namespace lang = i18n::languages;
using ::util::testing::StatusIs;

constexpr char kEnDe[] = "mttrain_srclang=en,mttrain_trglang=de";

TEST(ConfigTest, FromLanguages) {
  const Config config(lang::ENGLISH, lang::GERMAN);
  EXPECT_EQ(config.label(), "mttrain_srclang=ENGLISH,mttrain_trglang=GERMAN");
  EXPECT_EQ(config.ShortName(), "ende");
  EXPECT_EQ(config.src_lang(), lang::ENGLISH);
  EXPECT_EQ(config.trg_lang(), lang::GERMAN);
  EXPECT_EQ(config.config_id(), ConfigId({{"mttrain_srclang", "ENGLISH"},
                                          {"mttrain_trglang", "GERMAN"}}));
  std::ostringstream os;
  os << config;
  EXPECT_EQ(os.str(), config.label());
}

// Codes are tried first, so a name that is also a code names the code's
// language ("GA", the name of a language without a code, is Irish's code).
TEST(ConfigTest, EveryLanguageNameReadsBack) {
  for (int i = 0; i < lang::NUM_LANGUAGES; ++i) {
    const auto language = static_cast<lang::Language>(i);
    lang::Language by_code;
    const lang::Language expected =
        LanguageFromCode(LanguageName(language), &by_code) ? by_code : language;
    const Config config(language, lang::ENGLISH);
    EXPECT_EQ(config.src_lang(), expected) << LanguageName(language);
    EXPECT_EQ(config.trg_lang(), lang::ENGLISH);
  }
  lang::Language irish;
  ASSERT_TRUE(LanguageFromCode("GA", &irish));
  EXPECT_EQ(Config(static_cast<lang::Language>(167), lang::ENGLISH).src_lang(),
            irish);
}

struct LabelCase {
  std::string label;
  std::string short_name;
};

TEST(ConfigTest, LabelsOfOnePairShareIdAndLanguages) {
  const Config plain(kEnDe);
  const LabelCase kCases[] = {
      {kEnDe, "ende"},
      {",mttrain_srclang=en,,mttrain_trglang=de,", "ende"},
      {"mttrain_trglang=de,mttrain_srclang=en", "ende"},
      {"mttrain_srclang=en,mttrain_trglang=de/x=1,y=2", "ende_1_2"},
      {"mttrain_srclang=en,mttrain_trglang=de/y=2,x=1", "ende_1_2"},
      {"mttrain_srclang=en,mttrain_trglang=de/", "ende"},
      // Only the first "/" splits; the first "=" of a piece splits.
      {"mttrain_srclang=en,mttrain_trglang=de/k=a=b,p=q/r", "ende_a=b_q/r"},
      // A piece without "=" is a key with an empty value.
      {"mttrain_srclang=en,mttrain_trglang=de/flag", "ende_"},
      // The same key once in each part.
      {"mttrain_srclang=en,mttrain_trglang=de/mttrain_srclang=fr", "ende_fr"},
      {"mttrain_srclang=EN,mttrain_trglang=De", "ende"},
  };
  for (const LabelCase& c : kCases) {
    const Config config(c.label);
    EXPECT_EQ(config.label(), c.label);
    EXPECT_EQ(config.ShortName(), c.short_name) << c.label;
    EXPECT_EQ(config.src_lang(), lang::ENGLISH) << c.label;
    EXPECT_EQ(config.trg_lang(), lang::GERMAN) << c.label;
    const bool same_pairs = c.label.find("EN") == std::string::npos;
    EXPECT_EQ(config.config_id() == plain.config_id(), same_pairs) << c.label;
    EXPECT_LT(config.config_id(), 65536u);
    ASSERT_TRUE(Config::Parse(c.label).ok()) << c.label;
    EXPECT_EQ(Config::Parse(c.label)->config_id(), config.config_id());
  }
}

TEST(ConfigTest, OrdersByLabel) {
  const Config source_first(kEnDe);
  const Config target_first("mttrain_trglang=de,mttrain_srclang=en");
  EXPECT_TRUE(source_first < target_first);
  EXPECT_FALSE(target_first < source_first);
  EXPECT_FALSE(source_first < Config(kEnDe));
}

TEST(ConfigTest, FromMaps) {
  const Config::Map primary = {{"mttrain_trglang", "de"},
                               {"mttrain_srclang", "en"}};
  const Config plain(primary, {});
  EXPECT_EQ(plain.label(), kEnDe);
  EXPECT_EQ(plain.config_id(), Config(kEnDe).config_id());
  const Config variant(primary, {{"y", "2"}, {"x", "1"}});
  EXPECT_EQ(variant.label(), std::string(kEnDe) + "/x=1,y=2");
  EXPECT_EQ(variant.ShortName(), "ende_1_2");
  EXPECT_EQ(variant.trg_lang(), lang::GERMAN);
  // Maps are taken as they are, also when the label does not read back.
  const Config odd(
      {{"mttrain_srclang", "en"}, {"mttrain_trglang", "de"}, {"", "a,b"}}, {});
  EXPECT_EQ(odd.label(), "=a,b," + std::string(kEnDe));
}

struct BadCase {
  std::string label;
  std::string message;
};

const BadCase kBadLabels[] = {
    {"mttrain_srclang=en,mttrain_srclang=fr,mttrain_trglang=de",
     "duplicate value: (mttrain_srclang, fr)"},
    {std::string(kEnDe) + "/x=1,x", "duplicate value: (x, )"},
    {"mttrain_srclang=en", "Map key not found: mttrain_trglang"},
    {"mttrain_trglang=de/mttrain_srclang=en",
     "Map key not found: mttrain_srclang"},
    {"", "Map key not found: mttrain_srclang"},
    {"mttrain_srclang=xx,mttrain_trglang=de",
     "LanguageFromCodeOrName(ztl::FindOrDie(config_map, key), &lang)"},
    {"mttrain_srclang= en,mttrain_trglang=de",
     "LanguageFromCodeOrName(ztl::FindOrDie(config_map, key), &lang)"},
};

TEST(ConfigTest, ParseRefusesBadLabels) {
  for (const BadCase& c : kBadLabels) {
    EXPECT_THAT(Config::Parse(c.label),
                StatusIs(absl::StatusCode::kInvalidArgument, c.message))
        << c.label;
  }
}

TEST(ConfigDeathTest, ConstructorsStopOnBadLabels) {
  EXPECT_DEATH(Config(kBadLabels[0].label),
               "Check failed: InsertIfNotPresent\\(m, value\\) "
               "duplicate value: \\(mttrain_srclang, fr\\)");
  EXPECT_DEATH(Config(kBadLabels[2].label),
               "Check failed: it != m.end\\(\\) "
               "Map key not found: mttrain_trglang");
  EXPECT_DEATH(Config(kBadLabels[5].label),
               "Check failed: LanguageFromCodeOrName\\(ztl::FindOrDie\\("
               "config_map, key\\), &lang\\)");
  EXPECT_DEATH(Config(Config::Map{{"mttrain_srclang", "en"}}, {}),
               "Map key not found: mttrain_trglang");
  EXPECT_DEATH(Lang({{"k", "xx"}}, "k"), "LanguageFromCodeOrName");
}

TEST(ConfigTest, LangAndConfigId) {
  EXPECT_EQ(Lang({{"k", "fr"}}, "k"), lang::FRENCH);
  EXPECT_EQ(Lang({{"k", "FRENCH"}}, "k"), lang::FRENCH);
  EXPECT_EQ(ConfigId({}), 0u);
  // Each value is hashed under its own key.
  EXPECT_NE(ConfigId({{"a", "x"}, {"b", "y"}}),
            ConfigId({{"a", "y"}, {"b", "x"}}));
}

TEST(ByteHelpersTest, SwapByteOrder) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c : {Case{"\x01\x02\x03\x04", "\x04\x03\x02\x01"},
                        Case{"\x01\x02\x03", "\x03\x02\x01"},
                        Case{"\x01", "\x01"}, Case{"", ""}}) {
    std::string bytes = c.in;
    corvin_base::SwapByteOrder(&bytes[0], static_cast<int>(bytes.size()));
    EXPECT_EQ(bytes, c.out);
  }
  char untouched = 'x';
  corvin_base::SwapByteOrder(&untouched, -3);
  EXPECT_EQ(untouched, 'x');
}

TEST(ByteHelpersTest, Quantize) {
  struct Case {
    double x;
    int digits;
    double expected;
  };
  const Case kCases[] = {
      {123.456, 3, 123},        {123.456, 1, 100},
      {98765.4321, 2, 98000},   {0.0123456, 2, 12e-3},
      {-0.0123456, 2, -12e-3},  {123.456, -1, 123.456},
      {123.456, 0, 0},          {0.0, 3, 0},
      {-98765.4321, 3, -98700},
  };
  for (const Case& c : kCases) {
    EXPECT_NEAR(corvin_base::Quantize(c.x, c.digits), c.expected,
                1e-12 * std::fabs(c.expected))
        << c.x << " to " << c.digits;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(corvin_base::Quantize(nan, -1)));
}

TEST(ByteHelpersTest, IncreaseMantissaByEpsilon) {
  EXPECT_EQ(corvin_base::IncreaseMantissaByEpsilon(1.0, 0.25), 1.5);
  EXPECT_EQ(corvin_base::IncreaseMantissaByEpsilon(-6.0, 0.125), -5.0);
  EXPECT_EQ(corvin_base::IncreaseMantissaByEpsilon(0.0, 0.5), 0.5);
}

}  // namespace
}  // namespace corvin_nlp
