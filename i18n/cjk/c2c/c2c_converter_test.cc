#include "i18n/cjk/c2c/c2c_converter.h"

#include <string>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/identifiers/languagecode.h"
#include "i18n/identifiers/languagecodeconverter.h"

namespace {

using ::testing::ElementsAre;

std::string Converted(const C2CConverter& converter, std::string text,
                      C2CDirection direction) {
  EXPECT_TRUE(converter.ConvertString(&text, direction));
  return text;
}

TEST(C2CConverterTest, RegistryHoldsTheOneEngine) {
  EXPECT_THAT(C2CConverterInterfaceRegisterer::GetNames(),
              ElementsAre("C2CConverter021606"));
}

TEST(C2CConverterTest, ConvertsOnlyTheChineseRuns) {
  const C2CConverter converter;
  EXPECT_EQ(Converted(converter, "东国说发", SC2TC), "東國說發");
  EXPECT_EQ(Converted(converter, "東國說發", TC2SC), "东国说发");
  EXPECT_EQ(Converted(converter, "一只", SC2TC), "一隻");
  EXPECT_EQ(Converted(converter, "一丑", SC2TC), "一丑");
  EXPECT_EQ(Converted(converter, "丑", SC2TC), "醜");
  EXPECT_EQ(Converted(converter, "abc东123国 xyz。说", SC2TC),
            "abc東123國 xyz。說");
  // Two- and four-byte characters around and inside the runs.
  EXPECT_EQ(Converted(converter, "é东ñ𠀀国Ω", SC2TC), "é東ñ𠀀國Ω");
  EXPECT_EQ(Converted(converter, "🙂东🙂", SC2TC), "🙂東🙂");
  // A pair is converted only inside one run.
  EXPECT_EQ(Converted(converter, "一 只", SC2TC), "一 只");
}

TEST(C2CConverterTest, LongTextUsesTheHeap) {
  const C2CConverter converter("C2CConverter021606");
  std::string simplified, traditional;
  for (int i = 0; i < 200; ++i) {
    simplified += "东国 ";
    traditional += "東國 ";
  }
  EXPECT_EQ(Converted(converter, simplified, SC2TC), traditional);
}

TEST(C2CConverterTest, InvalidBytesBecomeSpaces) {
  const C2CConverter converter;
  EXPECT_EQ(Converted(converter, "东\x80国", SC2TC), "東 國");
  EXPECT_EQ(Converted(converter, "东\xE5\x9B", SC2TC), "東  ");
}

TEST(C2CConverterTest, EmptyTextFails) {
  const C2CConverter converter;
  std::string text;
  EXPECT_FALSE(converter.ConvertString(&text, SC2TC));
  EXPECT_EQ(text, "");
}

TEST(C2CConverterTest, ByLanguage) {
  const C2CConverter converter;
  std::string text = "東國";
  EXPECT_TRUE(converter.ConvertString(&text, i18n::languages::CHINESE_T));
  EXPECT_EQ(text, "东国");
  EXPECT_TRUE(converter.ConvertString(&text, i18n::languages::CHINESE));
  EXPECT_EQ(text, "東國");
  text = "东国";
  EXPECT_TRUE(converter.ConvertString(&text, i18n::languages::JAPANESE));
  EXPECT_EQ(text, "东国");
  std::string empty;
  EXPECT_TRUE(converter.ConvertString(&empty, i18n::languages::ENGLISH));
}

TEST(C2CConverterTest, ByLanguageCode) {
  const C2CConverter converter;
  auto code = [](const char* text) {
    return i18n_identifiers::LanguageCodeConverter::GetSingleton()->FromOther(
        text);
  };
  std::string text = "東國";
  EXPECT_TRUE(converter.ConvertString(&text, code("zh-TW")));
  EXPECT_EQ(text, "东国");
  EXPECT_TRUE(converter.ConvertString(&text, code("zh")));
  EXPECT_EQ(text, "東國");
  EXPECT_TRUE(converter.ConvertString(&text, code("ja")));
  EXPECT_EQ(text, "東國");
}

TEST(C2CConverterTest, TooSmallCapacityIsLoggedAndWritesNothing) {
  const C2CConverter converter;
  const std::string in = "东国ab";
  std::string out(in.size(), 'x');
  int out_len = in.size() - 1;
  absl::CaptureLogSink capture;
  EXPECT_FALSE(converter.Convert(in.data(), in.size(), out.data(), &out_len,
                                 SC2TC));
  EXPECT_EQ(out, std::string(in.size(), 'x'));
  EXPECT_THAT(capture.Messages(),
              ElementsAre("C2CConverter::Convert(): output buffer size (7) "
                          "too small; it should be at least as large as the "
                          "input size (8)"));
}

TEST(C2CConverterTest, ExactCapacitySucceeds) {
  const C2CConverter converter;
  const std::string in = "a东国b";
  std::string out(in.size(), 'x');
  int out_len = in.size();
  EXPECT_TRUE(converter.Convert(in.data(), in.size(), out.data(), &out_len,
                                SC2TC));
  EXPECT_EQ(out_len, static_cast<int>(in.size()));
  EXPECT_EQ(out, "a東國b");
}

TEST(C2CConverterDeathTest, MisconfigurationIsFatal) {
  EXPECT_DEATH(C2CConverter("NoSuchEngine"), "IsValidName");
  EXPECT_DEATH(C2CConverter("123456"), "IsValidName");
  EXPECT_DEATH(C2CConverter("a+b+c"), "split.size\\(\\) == 1");
  EXPECT_DEATH(C2CConverter(static_cast<const char*>(nullptr)),
               "module_and_version != nullptr");
  EXPECT_DEATH(
      {
        const C2CConverter converter;
        converter.ConvertString(nullptr, i18n::languages::CHINESE);
      },
      "utf8str");
}

}  // namespace

TEST(C2CConverterTest, IsAvailableAnswersForNamesTheConstructorTakes) {
  EXPECT_TRUE(C2CConverter::IsAvailable("C2CConverter021606"));
  EXPECT_TRUE(C2CConverter::IsAvailable("C2CConverter021606+extra"));
  EXPECT_FALSE(C2CConverter::IsAvailable("NoSuchEngine"));
  EXPECT_FALSE(C2CConverter::IsAvailable("C2CConverter021606+a+b"));
  EXPECT_FALSE(C2CConverter::IsAvailable(""));
  EXPECT_FALSE(C2CConverter::IsAvailable(nullptr));
}
