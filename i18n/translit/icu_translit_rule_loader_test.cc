#include "i18n/translit/icu_translit_rule_loader.h"

#include <cstdio>
#include <memory>
#include <string>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "absl/strings/cord.h"
#include "file/memfile/memfile.h"
#include "absl/strings/str_cat.h"
#include "base/init_quillon.h"
#include "file/util/filetoc.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/translit/transliterator_spec.pb.h"
#include "i18n/utils/internal/unicodestring.h"
#include "unicode/translit.h"

namespace i18n_translit {
namespace {

using ::testing::Contains;

void InitProcessForRules() {
  static const bool done = [] {
    int argc = 1;
    char name[] = "i18n_translit_test";
    char* args[] = {name, nullptr};
    char** argv = args;
    InitQuillon(name, &argc, &argv, true);
    return true;
  }();
  (void)done;
}

std::string TransliterateWithId(const std::string& id,
                                const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse_error;
  std::unique_ptr<icu::Transliterator> transliterator(
      icu::Transliterator::createInstance(
          i18n_utils::UnicodeStringFromStringPiece(id), UTRANS_FORWARD,
          parse_error, status));
  if (U_FAILURE(status)) return "<no transliterator>";
  icu::UnicodeString unicode = i18n_utils::UnicodeStringFromStringPiece(text);
  transliterator->transliterate(unicode);
  return i18n_utils::StringFromUnicodeString(unicode);
}

constexpr char kTestRuleDir[] = "/memfile/loader_test";

// Registers a rule file in the in-memory file system.
std::string WriteRuleFile(const std::string& name, const std::string& bytes) {
  InitProcessForRules();
  const std::string path = absl::StrCat(kTestRuleDir, "/", name, ".txt");
  CordMemFileRegister(path, absl::Cord(bytes));
  return path;
}

TEST(EmbeddedRuleTableTest, HoldsTheRuleSetsInNameOrder) {
  ASSERT_EQ(embedded_transliteration_data_size(), 86);
  std::string previous;
  int count = 0;
  for (const FileToc* entry = embedded_transliteration_data_create();
       entry->name != nullptr; ++entry, ++count) {
    const std::string name = entry->name;
    EXPECT_EQ(name.rfind("quillondata/i18n/translit/", 0), 0u) << name;
    EXPECT_LT(previous, name);
    EXPECT_EQ(entry->data[entry->size], '\0') << name;
    previous = name;
  }
  EXPECT_EQ(count, 86);
}

TEST(IcuTranslitRuleLoaderTest, LoadsMountedRuleSetOnce) {
  InitProcessForRules();
  ICUTranslitRuleLoader::load("VietnameseUnaccent");
  EXPECT_EQ(TransliterateWithId("VietnameseUnaccent", "Việt Nam Đà"),
            "Viet Nam Da");
  absl::CaptureLogSink sink;
  ICUTranslitRuleLoader::load("VietnameseUnaccent");
  EXPECT_THAT(sink.Messages(),
              Contains("ID VietnameseUnaccent has already been registered!"));
}

TEST(IcuTranslitRuleLoaderTest, SkipsCommentsAndEmptyLines) {
  const std::string path = WriteRuleFile(
      "LoaderTestComments",
      "# a comment\n\na > b ;\n# c > x ;\n\nc > d ;");
  ICUTranslitRuleLoader::LoadRules("LoaderTestComments", path, FORWARD);
  EXPECT_EQ(TransliterateWithId("LoaderTestComments", "ac"), "bd");
}

TEST(IcuTranslitRuleLoaderTest, CompilesInReverse) {
  const std::string path =
      WriteRuleFile("LoaderTestReverse", "a <> b ;\n");
  ICUTranslitRuleLoader::LoadRules("LoaderTestReverse", path, REVERSE);
  EXPECT_EQ(TransliterateWithId("LoaderTestReverse", "ab"), "aa");
}

TEST(IcuTranslitRuleLoaderTest, RuleDirectoryWithTrailingSlash) {
  const std::string saved = absl::GetFlag(FLAGS_translit_rules_dir);
  WriteRuleFile("LoaderTestSlash", "x > y ;\n");
  absl::SetFlag(&FLAGS_translit_rules_dir, absl::StrCat(kTestRuleDir, "/"));
  absl::CaptureLogSink sink;
  const int saved_level = absl::SetVLogLevel("icu_translit_rule_loader", 2);
  ICUTranslitRuleLoader::load("LoaderTestSlash");
  absl::SetVLogLevel("icu_translit_rule_loader", saved_level);
  absl::SetFlag(&FLAGS_translit_rules_dir, saved);
  EXPECT_THAT(sink.Messages(),
              Contains("Trying to load LoaderTestSlash from file "
                       "/memfile/loader_test/LoaderTestSlash.txt"));
  EXPECT_EQ(TransliterateWithId("LoaderTestSlash", "x"), "y");
}

TEST(TransliteratorSpecTest, DirectionAndRequiredFields) {
  EXPECT_EQ(TransDirection_Name(static_cast<TransDirection>(0)), "");
  EXPECT_EQ(TransDirection_Name(REVERSE), "REVERSE");
  TransDirection direction = REVERSE;
  EXPECT_FALSE(TransDirection_Parse("forward", &direction));
  EXPECT_EQ(direction, REVERSE);
  EXPECT_TRUE(TransDirection_Parse("FORWARD", &direction));
  EXPECT_EQ(direction, FORWARD);

  RuleFileTransliterator rule_file;
  // Field 1 "x" and field 3 = 3, no field 2.
  ASSERT_TRUE(rule_file.ParsePartialFromString(std::string("\x0a\x01x\x18\x03", 5)));
  EXPECT_FALSE(rule_file.IsInitialized());
  EXPECT_FALSE(rule_file.has_direction());
  EXPECT_EQ(rule_file.direction(), FORWARD);
  EXPECT_EQ(rule_file.SerializePartialAsString(), std::string("\x0a\x01x\x18\x03", 5));
}

}  // namespace
}  // namespace i18n_translit
