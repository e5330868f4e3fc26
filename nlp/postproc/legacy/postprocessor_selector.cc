#include "nlp/postproc/legacy/postprocessor_selector.h"

#include <map>
#include <string>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/postproc/legacy/postproc_component.h"
#include "nlp/preproc/internal/preproc_text.h"

namespace nlp {
namespace legacy_postproc {
namespace {

using i18n::languages::Language;

constexpr char kLatinPostprocessor[] = "LatinPostprocessor";

const std::map<Language, std::string>& LanguageTable() {
  static const std::map<Language, std::string>* const table = [] {
    auto* map = new std::map<Language, std::string>;
    const struct {
      const char* type;
      std::initializer_list<int> languages;
    } rows[] = {
        {"ArabicPostprocessor", {54, 117, 77, 99, 50}},
        {"ChinesePostprocessor", {16, 69, 127}},
        {"KoreanPostprocessor", {9}},
        {"JapanesePostprocessor", {8}},
        {"KazakhPostprocessor", {114}},
        {"ThaiPostprocessor", {103, 104, 98, 53}},
        {"DandaPostprocessor", {37, 35, 43, 110, 150}},
    };
    for (const auto& row : rows) {
      for (int language : row.languages) {
        (*map)[static_cast<Language>(language)] = row.type;
      }
    }
    return map;
  }();
  return *table;
}

}  // namespace

PostProcessorSelector::PostProcessorSelector() {
  const std::map<Language, std::string>& table = LanguageTable();
  for (int value = 0; value < i18n::languages::NUM_LANGUAGES; ++value) {
    const Language language = static_cast<Language>(value);
    if (language == i18n::languages::UNKNOWN_LANGUAGE) continue;
    const auto entry = table.find(language);
    const std::string spec = absl::StrCat(
        entry != table.end() ? entry->second : kLatinPostprocessor, "/",
        LanguageCode(language), ":language=", LanguageName(language));
    CHECK(PostprocComponentFactory::GetSingletonFactory()->CreateComponent(
              spec) != nullptr);
  }
}

PostProcessorSelector*
PostProcessorSelector::GetSingletonPostProcessorSelector() {
  static PostProcessorSelector* const selector = new PostProcessorSelector;
  return selector;
}

bool PostProcessorSelector::PostProcess(Language language,
                                        absl::string_view source_sentence,
                                        bool keep_initial_case, bool case_hint,
                                        PreProcText* pptext) const {
  CHECK(pptext != nullptr);
  const int tokens_before = pptext->NTokens();
  const std::string raw_before = VLOG_IS_ON(1) ? pptext->GetRawString() : "";
  const PostprocComponent* postproc =
      PostprocComponentFactory::GetSingletonFactory()->GetComponent(language);
  CHECK(postproc != nullptr);
  const bool result = postproc->Postprocess(
      PostprocOptions(language, source_sentence, keep_initial_case, case_hint),
      pptext);
  const int tokens_after = pptext->NTokens();
  // Components may rebuild the text from its token texts, which can merge
  // or drop tokens; the postprocessed tokens are the result all the same.
  if (tokens_after != tokens_before) {
    VLOG(1) << "Postprocessing changed the number of tokens from "
            << tokens_before << " to " << tokens_after << " ("
            << LanguageName(language) << "): [" << raw_before << "] -> ["
            << pptext->GetRawString() << "]";
  }
  return result;
}

bool PostProcessorSelector::PostProcessString(Language language,
                                              absl::string_view text,
                                              absl::string_view source_sentence,
                                              bool keep_initial_case,
                                              bool case_hint,
                                              PreProcText* pptext) const {
  CHECK(pptext != nullptr);
  pptext->Set(std::string(text));
  return PostProcess(language, source_sentence, keep_initial_case, case_hint,
                     pptext);
}

}  // namespace legacy_postproc
}  // namespace nlp
