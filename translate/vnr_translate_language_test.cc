#include "translate/vnr_translate_language.h"

#include "gtest/gtest.h"
#include "sdk_common/vnr_component_interop.h"
#include "translate/vnr_translator_options.h"

namespace {

TEST(VNRTranslateLanguageTest, Normalisation) {
  const struct {
    absl::optional<std::string> in;
    absl::optional<std::string> out;
  } cases[] = {
      {"iw", "he"}, {"in", "id"}, {"nb", "no"},   {"he", "he"},
      {"de", "de"}, {"en", "en"}, {"EN", absl::nullopt},
      {"en-US", absl::nullopt}, {"", absl::nullopt}, {absl::nullopt, absl::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VNRTranslateNormalizeLanguageTag(c.in), c.out) << c.in.value_or("none");
  }
  EXPECT_EQ(VNRTranslateInternalLanguageCodeForLanguage(std::string("he")), "iw");
  EXPECT_EQ(VNRTranslateInternalLanguageCodeForLanguage(std::string("de")), "de");
}

TEST(VNRTranslateLanguageTest, AllLanguages) {
  auto all = VNRTranslateAllLanguages();
  EXPECT_EQ(all.size(), 59u);
  EXPECT_EQ(all.count("en"), 1u);
  for (const char* old : {"iw", "in", "nb"}) EXPECT_EQ(all.count(old), 0u) << old;
  EXPECT_STREQ(VNRTranslateLanguageHaitianCreole, "ht");
  EXPECT_STREQ(VNRTranslateLanguageGerman, "de");
}

TEST(VNRTranslateRemoteModelTest, DerivedNames) {
  EXPECT_EQ(VNRTranslateRemoteModel::translateModelNameForLanguage(std::string("de")), "de_en");
  EXPECT_EQ(VNRTranslateRemoteModel::translateModelNameForLanguage(std::string("fr")), "en_fr");
  EXPECT_EQ(VNRTranslateRemoteModel::translateModelNameForLanguage(std::string("en")), "en_en");
  EXPECT_EQ(VNRTranslateRemoteModel::remoteModelNameForLanguage(std::string("he")),
            "translate:en_iw");
  EXPECT_EQ(VNRTranslateRemoteModel::translateModelNameFromRemoteModelName("translate:de_en"),
            "de_en");
  for (const char* bad : {"translate:de_en:_zip", "other:de_en", "de_en"}) {
    EXPECT_EQ(VNRTranslateRemoteModel::translateModelNameFromRemoteModelName(bad),
              absl::nullopt)
        << bad;
  }
}

TEST(VNRTranslateRemoteModelTest, ModelAndOptions) {
  auto model = VNRTranslateRemoteModel::translateRemoteModelWithLanguage(std::string("iw"));
  EXPECT_EQ(model->language(), "he");
  EXPECT_EQ(model->name(), "translate:en_iw");
  EXPECT_EQ(model->protocol(), &VNRTranslateModelManagerInteropProtocol);
  EXPECT_EQ(model->description(), "VNRTranslateRemoteModel Language: he");
  VNRTranslateRemoteModel same(std::string("he"));
  EXPECT_TRUE(model->isEqual(&same));
  VNRRemoteModel plain(model->name(), &VNRTranslateModelManagerInteropProtocol);
  EXPECT_FALSE(model->isEqual(&plain));  // not of the receiver's class

  VNRTranslateRemoteModel unsupported(std::string("xx"));
  EXPECT_EQ(unsupported.language(), absl::nullopt);
  EXPECT_EQ(unsupported.name(), "translate:(null)_en");
  EXPECT_EQ(unsupported.description(), "VNRTranslateRemoteModel Language: (null)");

  VNRTranslatorOptions options(std::string("de"), std::string("en-US"));
  EXPECT_EQ(options.sourceLanguage(), "de");
  EXPECT_EQ(options.targetLanguage(), absl::nullopt);
  EXPECT_EQ(options.description(), "sourceLanguage: de, targetLanguage: (null)");
}

}  // namespace
