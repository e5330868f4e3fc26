#include "nlp/preproc/internal/preproc_add_trglang_token.h"

#include "absl/log/log.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "nlp/common/internal/language_pair.h"
#include "nlp/components/component_utilities.h"

namespace nlp {
namespace {

constexpr char kMissingTargetLanguage[] =
    "This component expects the 2xx key in ExtendedPreprocOptions.";

}  // namespace

void PreprocAddTrgLangToken::Initialize(const std::string& options) {
  SetMode(PREPROC_TOKENIZE);
  skip_in_training_ = false;
  enforce_backward_compatible_language_code_ = true;
  strict_ = false;
  const absl::StatusOr<ComponentUtilities::OptionList> pairs =
      ComponentUtilities::ParseOptions(options, ':');
  if (!pairs.ok()) {
    SetConfigurationError(
        absl::StrCat("Could not parse options: ", pairs.status().message()));
    return;
  }
  for (const auto& [key, value] : *pairs) {
    bool* flag = nullptr;
    if (key == "trg_lang") {
      LOG(ERROR) << "Option 'trg_lang' is deprecated and is not being parsed."
                    "Please use ExtendedPreprocOptions.";
    } else if (key == "use_yy2xx") {
      LOG(WARNING) << "Options 'use_yy2xx' has been retired.";
    } else if (key == "skip_operation") {
      LOG(WARNING) << "Option 'skip_operation' has been renamed "
                      "'skip_in_training'";
      if (!absl::SimpleAtob(value, &skip_in_training_)) {
        SetConfigurationError(
            absl::StrCat("Could not parse boolean \"", value, "\""));
        return;
      }
    } else if (key == "skip_in_training") {
      flag = &skip_in_training_;
    } else if (key == "enforce_backward_compatible_language_code") {
      flag = &enforce_backward_compatible_language_code_;
    } else if (key == "strict") {
      flag = &strict_;
    } else {
      SetConfigurationError(absl::StrCat("Unknown option \"", key, "\""));
      return;
    }
    if (flag != nullptr && !absl::SimpleAtob(value, flag)) {
      SetConfigurationError(
          absl::StrCat("Could not parse boolean '", value, "'"));
      return;
    }
  }
}

std::string PreprocAddTrgLangToken::TargetLanguageCode(
    const ExtendedPreprocOptions& options) const {
  std::string code;
  options.GetOption(ExtendedPreprocOptions::k2xx, &code);
  if (!code.empty() && enforce_backward_compatible_language_code_) {
    code = GetBackwardsCompatibleLanguageCode(code);
  }
  return code;
}

absl::Status PreprocAddTrgLangToken::CheckCallOptions(
    const ExtendedPreprocOptions& options) const {
  const bool skipped = skip_in_training_ && !options.inference_mode &&
                       !options.apply_operation;
  if (skipped || !strict_ || !TargetLanguageCode(options).empty()) {
    return absl::OkStatus();
  }
  return absl::InvalidArgumentError(kMissingTargetLanguage);
}

void PreprocAddTrgLangToken::Tokenize(
    const ExtendedPreprocOptions& options,
    const std::vector<TokenizableSegment*>& segments) const {
  if (!GetConfigurationStatus().ok()) return;
  if (SkipInTraining(options, skip_in_training_)) return;
  const std::string code = TargetLanguageCode(options);
  if (code.empty()) {
    // Callers through the extended preprocessor were refused by
    // CheckCallOptions already.
    if (strict_) LOG(ERROR) << kMissingTargetLanguage;
    return;
  }
  const std::string token = absl::StrCat("<2", code, ">");
  for (TokenizableSegment* segment : segments) {
    if (segment == nullptr || segment->tokens_size() == 0) continue;
    segment->InsertMetaToken(0, token);
    return;
  }
}

REGISTER_NLP_COMPONENT(PreprocComponent, PreprocAddTrgLangToken);

}  // namespace nlp
