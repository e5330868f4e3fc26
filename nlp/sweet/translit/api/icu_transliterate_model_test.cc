#include "nlp/sweet/translit/api/icu_transliterate_model.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "absl/log/capture_sink.h"
#include "base/init_quillon.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "nlp/sweet/translit/api/translit_testing.h"
#include "unicode/translit.h"

namespace translit {
namespace api {
namespace {

using ::testing::Contains;
using ::testing::Not;

int CountMessages(const absl::CaptureLogSink& sink, const std::string& text) {
  int count = 0;
  for (const std::string& message : sink.Messages()) count += message == text;
  return count;
}

// The first construction of a process initialises it and loads the rule
// sets; the second loads nothing.
TEST(ICUTransliterateModelTest, FirstConstructionInitialisesOnce) {
  // Run where no construction came first.
  lw_testing::ExpectInFreshProcess([] {
    absl::CaptureLogSink sink;
    auto russian = TranslitModel::Create("ru", "", "");
    ASSERT_NE(russian, nullptr);
    EXPECT_TRUE(kInitQuillonDone);
    EXPECT_TRUE(base::InitQuillonState::IsDone());
    EXPECT_EQ(CountMessages(sink, "Mounting default icu rules"), 1);
    EXPECT_EQ(CountMessages(sink, "ID Burmese-Latin has already been registered!"),
              1);
    sink.Clear();
    auto ukrainian = TranslitModel::Create("uk", "", "");
    ASSERT_NE(ukrainian, nullptr);
    EXPECT_EQ(CountMessages(sink, "Mounting default icu rules"), 0);
    EXPECT_THAT(sink.Messages(), Not(Contains(testing::HasSubstr(
                                     "has already been registered"))));
    EXPECT_THAT(sink.Messages(),
                Not(Contains(testing::HasSubstr("InitQuillon() called again"))));
    EXPECT_EQ(russian->GetTransliteration("Привет мир"), "Privet mir");
    EXPECT_EQ(ukrainian->GetTransliteration("Київ"), "Kyyiv");
  });
}

TEST(ICUTransliterateModelTest, RomanisesTheIcuLanguages) {
  struct Case {
    const char* language;
    const char* text;
    const char* expected;
  } cases[] = {
      {"ru", "Привет мир", "Privet mir"}, {"uk", "Київ", "Kyyiv"},
      {"bg", "България", "Bŭlgariya"},    {"ka", "თბილისი", "tbilisi"},
      {"kk", "Қазақстан", "Qazaqstan"},   {"ky", "Кыргызстан", "Kyrgyzstan"},
      {"ru", "Привет中文", "Privet zhōng wén"},
      {"ru", "", ""},
  };
  for (const Case& c : cases) {
    auto front = TranslitModel::Create(c.language);
    ASSERT_NE(front, nullptr) << c.language;
    EXPECT_EQ(front->GetTransliteration(c.text), c.expected) << c.language;
  }
  ICUTransliterateModel engine("ru", TranslitModelConfig{"Russian-Latin/BGN"},
                               "");
  EXPECT_EQ(engine.ApplyModel(""), "");
}

TEST(ICUTransliterateModelTest, LoadedRuleSetsAreAvailable) {
  ASSERT_NE(TranslitModel::Create("ru"), nullptr);
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse_error;
  std::unique_ptr<icu::Transliterator> unaccent(
      icu::Transliterator::createInstance("VietnameseUnaccent", UTRANS_FORWARD,
                                          parse_error, status));
  ASSERT_TRUE(U_SUCCESS(status));
  icu::UnicodeString text = icu::UnicodeString::fromUTF8("Việt Nam");
  unaccent->transliterate(text);
  std::string out;
  EXPECT_EQ(text.toUTF8String(out), "Viet Nam");
}

TEST(ICUTransliterateModelTest, ConcurrentFrontsBothSucceed) {
  std::unique_ptr<TranslitModel> russian, mongolian;
  std::thread first([&] { russian = TranslitModel::Create("ru", "", ""); });
  std::thread second([&] { mongolian = TranslitModel::Create("mn", "", ""); });
  first.join();
  second.join();
  EXPECT_NE(russian, nullptr);
  EXPECT_NE(mongolian, nullptr);
}

TEST(ICUTransliterateModelTest, BadRulesGiveNoFrontAndTheProcessGoesOn) {
  for (const std::string& rules :
       {std::string("\xff garbage"),
        SerializedTranslitRules({{"\xc3", "x"}}),
        SerializedTranslitRules({{"мир", "1"}, {"мир", "2"}})}) {
    absl::CaptureLogSink sink;
    EXPECT_EQ(TranslitModel::Create("ru", "", rules), nullptr);
    EXPECT_FALSE(sink.Messages().empty());
  }
  auto front = TranslitModel::Create(
      "ru", "", SerializedTranslitRules({{"мир", "world"}}));
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->GetTransliteration("Привет мир"), "Privet world");
}

// Exits with 0 when a front built after the host's own process
// initialisation works and did not initialise the process again.
void BuildFrontInInitialisedHost() {
  int argc = 1;
  char name[] = "host";
  char* args[] = {name, nullptr};
  char** argv = args;
  InitQuillon(name, &argc, &argv, true);
  absl::CaptureLogSink sink;
  auto front = TranslitModel::Create("ru", "", "");
  for (const std::string& message : sink.Messages()) {
    if (message.find("InitQuillon() called again") != std::string::npos) {
      std::exit(1);
    }
  }
  std::exit(front != nullptr && front->GetTransliteration("мир") == "mir" ? 0
                                                                          : 2);
}

TEST(ICUTransliterateModelDeathTest, HostInitialisedProcessIsNotInitialisedAgain) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(BuildFrontInInitialisedHost(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace api
}  // namespace translit
