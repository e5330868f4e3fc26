#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/proto/language.pb.h"
#include "i18n/languages/languages.pb.h"
#include "tech/file/schema_testing.h"
#include "tech/file/wire_hex_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace proto {
namespace {

using ::testing::ElementsAre;
using ::wire_hex_testing::EnumName;
using ::wire_hex_testing::kMinusOneVarintHex;
using ::wire_hex_testing::ParseHex;
using ::wire_hex_testing::SerializedHex;

const std::vector<EnumName>& EngineLanguages() {
  static const auto* const kNames = new std::vector<EnumName>{
      {0, "ENGLISH"},        {1, "DANISH"},
      {2, "DUTCH"},          {3, "FINNISH"},
      {4, "FRENCH"},         {5, "GERMAN"},
      {6, "HEBREW"},         {7, "ITALIAN"},
      {9, "KOREAN"},         {10, "NORWEGIAN"},
      {11, "POLISH"},        {12, "PORTUGUESE"},
      {13, "RUSSIAN"},       {14, "SPANISH"},
      {15, "SWEDISH"},       {16, "CHINESE"},
      {18, "GREEK"},         {25, "TG_UNKNOWN_LANGUAGE"},
      {26, "UNKNOWN_LANGUAGE"}, {27, "BULGARIAN"},
      {33, "TURKISH"},       {34, "UKRAINIAN"},
      {35, "HINDI"},         {37, "BENGALI"},
      {41, "MALAYALAM"},     {43, "NEPALI"},
      {44, "TELUGU"},        {46, "TAMIL"},
      {50, "URDU"},          {52, "GUJARATI"},
      {53, "THAI"},          {54, "ARABIC"},
      {59, "KANNADA"},       {60, "PUNJABI"},
      {64, "MARATHI"},       {66, "VIETNAMESE"},
      {69, "CHINESE_T"},     {73, "AMHARIC"},
      {104, "KHMER"},        {110, "ORIYA"},
      {111, "ASSAMESE"},     {150, "SANSKRIT"},
      {300, "LANGUAGE_EXTENSION_START"}, {300, "DIGIT"},
      {301, "LANGUAGE_EXTENSION_END"},
  };
  return *kNames;
}

TEST(LanguageTest, EnumerationTable) {
  wire_hex_testing::ExpectEnumTable<Language>(
      EngineLanguages(), &Language_IsValid, &Language_Name<Language>,
      &Language_Parse, 0, 511);

  for (int value : {8, 17, 24, 74, 103, 105, 151, 299, 302}) {
    EXPECT_FALSE(Language_IsValid(value)) << value;
  }
  for (int value : {0, 26, 73, 104, 150, 300, 301}) {
    EXPECT_TRUE(Language_IsValid(value)) << value;
  }
  Language language = ENGLISH;
  ASSERT_TRUE(Language_Parse("DIGIT", &language));
  EXPECT_EQ(language, 300);
  EXPECT_EQ(Language_Name(DIGIT), "LANGUAGE_EXTENSION_START");
}

TEST(LanguageTest, NamesAgreeWithTheSystemWideEnumeration) {
  for (const EnumName& entry : EngineLanguages()) {
    if (entry.value >= LANGUAGE_EXTENSION_START) continue;
    i18n::languages::Language system;
    ASSERT_TRUE(i18n::languages::Language_Parse(entry.name, &system))
        << entry.name;
    EXPECT_EQ(static_cast<int>(system), entry.value) << entry.name;
  }
}

TEST(NGramTest, WordIdsAreWrittenUnpacked) {
  NGram ngram;
  ngram.add_word_ids(1);
  ngram.add_word_ids(300);
  ngram.add_word_ids(4294967295u);
  EXPECT_EQ(SerializedHex(ngram), "08 01 08 AC 02 08 FF FF FF FF 0F");

  NGram parsed;
  ASSERT_TRUE(ParseHex("0A 08 01 AC 02 FF FF FF FF 0F", &parsed));
  EXPECT_THAT(parsed.word_ids(), ElementsAre(1u, 300u, 4294967295u));
  EXPECT_EQ(SerializedHex(parsed), SerializedHex(ngram));

  parsed.add_words("a");
  parsed.set_score(1.0f);
  parsed.set_backoff_score(2.0f);
  EXPECT_EQ(SerializedHex(parsed),
            SerializedHex(ngram) + " 12 01 61 1D 00 00 80 3F 25 00 00 00 40");
}

TEST(NGramTest, ModelDataOrderAndMerge) {
  LanguageModelData model;
  model.set_ngram_order(-1);
  EXPECT_EQ(SerializedHex(model), std::string("10 ") + kMinusOneVarintHex);

  LanguageModelData target;
  target.add_ngrams()->add_words("t");
  target.set_ngram_order(3);
  LanguageModelData source;
  source.add_ngrams()->add_words("s");
  target.MergeFrom(source);
  EXPECT_EQ(target.ngram_order(), 3);
  ASSERT_EQ(target.ngrams_size(), 2);
  EXPECT_EQ(target.ngrams(1).words(0), "s");
  source.set_ngram_order(2);
  target.MergeFrom(source);
  EXPECT_EQ(target.ngram_order(), 2);
  EXPECT_EQ(SerializedHex(target),
            "0A 03 12 01 74 0A 03 12 01 73 0A 03 12 01 73 10 02");
}

TEST(NGramTest, TypeNamesAndRecordHandling) {
  wire_hex_testing::ExpectTypeNamesAndRecordHandling({
      {NGram::default_instance(), "i18n_input.engine.hmm.proto.NGram"},
      {LanguageModelData::default_instance(),
       "i18n_input.engine.hmm.proto.LanguageModelData"},
  });
}

}  // namespace
}  // namespace proto
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
