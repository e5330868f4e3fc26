#include "nlp/preproc/internal/preproc_lowercaser.h"

#include "absl/log/check.h"
#include "absl/random/distributions.h"
#include "absl/random/random.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "nlp/components/component_utilities.h"
#include "nlp/corvin/nlp/languages.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "unicode/ucasemap.h"
#include "unicode/utypes.h"

namespace nlp {
namespace {

namespace L = i18n::languages;

constexpr int kNumLanguages = corvin_nlp::Languages::kNumEntries;

}  // namespace

PreprocLowercaser::LowerCaseConverter::LowerCaseConverter(
    i18n::languages::Language language) {
  UErrorCode status = U_ZERO_ERROR;
  casemap_ = ucasemap_open(
      corvin_nlp::Languages::LanguageCode(language).c_str(), 0, &status);
  if (U_FAILURE(status)) {
    if (casemap_ != nullptr) ucasemap_close(casemap_);
    casemap_ = nullptr;
  }
}

PreprocLowercaser::LowerCaseConverter::~LowerCaseConverter() {
  if (casemap_ != nullptr) ucasemap_close(casemap_);
}

std::string PreprocLowercaser::LowerCaseConverter::ToLower(
    absl::string_view text) const {
  CHECK(casemap_ != nullptr);
  std::string result(text.size(), '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = ucasemap_utf8ToLower(
      casemap_, result.data(), static_cast<int32_t>(result.size()),
      text.data(), static_cast<int32_t>(text.size()), &status);
  if (length != static_cast<int32_t>(result.size())) {
    result.resize(length > 0 ? length : 0);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      status = U_ZERO_ERROR;
      length = ucasemap_utf8ToLower(casemap_, result.data(), length,
                                    text.data(),
                                    static_cast<int32_t>(text.size()), &status);
    }
  }
  // Only a text ICU cannot take (over 2 GiB) gets here: it stays as it is.
  if (U_FAILURE(status)) return std::string(text);
  return result;
}

PreprocLowercaser::PreprocLowercaser()
    : excluded_languages_{L::TG_UNKNOWN_LANGUAGE,
                          L::CREOLES_AND_PIDGINS_ENGLISH_BASED,
                          L::CREOLES_AND_PIDGINS_FRENCH_BASED,
                          L::CREOLES_AND_PIDGINS_PORTUGUESE_BASED,
                          L::CREOLES_AND_PIDGINS_OTHER,
                          L::INTERLINGUA,
                          L::INTERLINGUE,
                          L::VOLAPUK,
                          L::MANX,
                          L::MOLDAVIAN,
                          L::MONTENEGRIN,
                          L::PAMPANGA} {
  SetMode(PREPROC_TOKENIZE);
}

PreprocLowercaser::~PreprocLowercaser() = default;

void PreprocLowercaser::Initialize(const std::string& options) {
  SetMode(PREPROC_TOKENIZE);
  proportion_train_ = 1.0f;
  skip_in_inference_ = false;
  ComponentUtilities::OptionList pairs;
  if (const absl::Status status =
          ComponentUtilities::ParseOptionsString(options, &pairs);
      !status.ok()) {
    SetConfigurationError(
        absl::StrCat("Could not parse options: ", status.message()));
    return;
  }
  std::string languages;
  for (const auto& [key, value] : pairs) {
    if (key == "activate_languages") {
      languages = value;
    } else if (key == "proportion_train") {
      if (!absl::SimpleAtof(value, &proportion_train_)) {
        SetConfigurationError(
            absl::StrCat("Could not parse float value '", value, "'"));
        return;
      }
    } else if (key == "skip_in_inference") {
      if (!absl::SimpleAtob(value, &skip_in_inference_)) {
        SetConfigurationError(
            absl::StrCat("Could not parse boolean value '", value, "'"));
        return;
      }
    } else {
      SetConfigurationError(absl::StrCat("Unknown option \"", key, "\""));
      return;
    }
  }
  if (const absl::Status status = InitializeCaseConverters(languages);
      !status.ok()) {
    SetConfigurationError(status.message());
  }
}

absl::Status PreprocLowercaser::InitializeCaseConverters(
    const std::string& languages) {
  std::set<L::Language> active;
  if (absl::Status status =
          PreprocUtilities::GetLanguagesFromString(languages, &active);
      !status.ok()) {
    return status;
  }
  // Rebuilt rather than appended to, so that the slots stay indexed by
  // language value whatever ran before.
  converters_.clear();
  converters_.resize(kNumLanguages);
  for (int value = 0; value < kNumLanguages; ++value) {
    const auto language = static_cast<L::Language>(value);
    if (excluded_languages_.count(language) > 0) continue;
    if (!active.empty() && active.count(language) == 0) continue;
    converters_[value] = std::make_unique<LowerCaseConverter>(language);
  }
  return absl::OkStatus();
}

const PreprocLowercaser::LowerCaseConverter* PreprocLowercaser::GetConverter(
    i18n::languages::Language language) const {
  const int value = static_cast<int>(language);
  if (value < 0 || value >= static_cast<int>(converters_.size())) {
    return nullptr;
  }
  return converters_[value].get();
}

void PreprocLowercaser::Tokenize(
    const ExtendedPreprocOptions& options,
    const std::vector<TokenizableSegment*>& segments) const {
  if (!GetConfigurationStatus().ok()) return;
  const bool inference = options.inference_mode || options.apply_operation;
  if (inference && skip_in_inference_) return;
  const LowerCaseConverter* converter = GetConverter(options.language);
  if (converter == nullptr) return;
  absl::BitGen random;
  for (TokenizableSegment* segment : segments) {
    if (segment == nullptr) continue;
    for (int i = 0; i < segment->tokens_size(); ++i) {
      if (!inference &&
          absl::Uniform<double>(random, 0.0, 1.0) >=
              static_cast<double>(proportion_train_)) {
        continue;
      }
      // Meta and context tokens keep their texts in the surface alone.
      const Token& token = segment->tokens(i);
      if (PreprocUtilities::IsMetaToken(token) ||
          PreprocUtilities::IsContextToken(token)) {
        continue;
      }
      segment->SetTokenText(i, converter->ToLower(token.raw()));
    }
  }
}

REGISTER_NLP_COMPONENT(PreprocComponent, PreprocLowercaser);

}  // namespace nlp
