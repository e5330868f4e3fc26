#include "nlp/preproc/internal/preproc_c2c.h"

#include "absl/flags/flag.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "i18n/cjk/c2c/c2c_converter.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/preproc_utilities.h"

namespace nlp {

PreprocC2C::PreprocC2C() { SetMode(PREPROC_TOKENIZE); }

PreprocC2C::~PreprocC2C() = default;

void PreprocC2C::Initialize(const std::string& options) {
  SetMode(PREPROC_TOKENIZE);
  active_languages_.clear();
  c2c_direction_ = NOC2C;
  ComponentUtilities::OptionList pairs;
  if (const absl::Status status =
          ComponentUtilities::ParseOptionsString(options, &pairs);
      !status.ok()) {
    SetConfigurationError(
        absl::StrCat("Could not parse options: ", status.message()));
    return;
  }
  for (const auto& [key, value] : pairs) {
    if (key == "activate_languages") {
      if (const absl::Status status = PreprocUtilities::GetLanguagesFromString(
              value, &active_languages_);
          !status.ok()) {
        SetConfigurationError(status.message());
        return;
      }
    } else if (key == "direction") {
      if (value == "SC2TC") {
        c2c_direction_ = SC2TC;
      } else if (value == "TC2SC") {
        c2c_direction_ = TC2SC;
      } else {
        SetConfigurationError(
            "\"direction\" must be either \"SC2TC\" or \"TC2SC\".");
        return;
      }
    } else {
      SetConfigurationError(absl::StrCat("Unknown option \"", key, "\""));
      return;
    }
  }
  if (c2c_direction_ == NOC2C) {
    SetConfigurationError("Must specify \"direction\" in argument.");
    return;
  }
  // The converter stops the process on an engine nobody registered; the
  // name comes from a flag, so it is refused here instead.
  const std::string engine = absl::GetFlag(FLAGS_c2c_converter);
  if (!C2CConverter::IsAvailable(engine.c_str())) {
    SetConfigurationError(absl::StrCat(
        "No Chinese script converter is registered as '", engine, "'"));
    return;
  }
  converter_ = std::make_unique<C2CConverter>();
}

void PreprocC2C::Tokenize(
    const ExtendedPreprocOptions& options,
    const std::vector<TokenizableSegment*>& segments) const {
  if (!GetConfigurationStatus().ok() || converter_ == nullptr) return;
  if (!active_languages_.empty() &&
      active_languages_.count(options.language) == 0) {
    return;
  }
  for (TokenizableSegment* segment : segments) {
    if (segment == nullptr) continue;
    for (int i = 0; i < segment->tokens_size(); ++i) {
      std::string text = segment->surface(i);
      // A failed conversion leaves the copy as it was.
      converter_->ConvertString(&text, c2c_direction_);
      segment->SetTokenText(i, text);
    }
  }
}

REGISTER_NLP_COMPONENT(PreprocComponent, PreprocC2C);

}  // namespace nlp
