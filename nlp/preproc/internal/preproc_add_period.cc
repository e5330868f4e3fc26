#include "nlp/preproc/internal/preproc_add_period.h"

#include <utility>

#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "i18n/utf8/encodingutils.h"
#include "i18n/utils/internal/unicodeset.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/preproc_utilities.h"

namespace nlp {
namespace {

constexpr char kWordPieceMarker[] = "\u2581";

constexpr std::pair<const char*, const char*> kPeriods[] = {
    {"am", "."},          {"as", "\u0964"},      {"bho", "\u0964"},
    {"bn", "\u0964"},     {"bo", "\u0F0D"},      {"brx", "\u0964"},
    {"brx-Beng", "\u0964"}, {"doi", "\u0964"},   {"dz", "\u0F0D"},
    {"gom", "\u0964"},    {"hi", "\u0964"},      {"hy", ":"},
    {"ja", "\u3002"},     {"km", "\u17D4"},      {"mai", "\u0964"},
    {"mni", "\u0964"},    {"mni-Mtei", "\uABEB"}, {"my", "\u104B"},
    {"ne", "\u0964"},     {"new", "\u0964"},     {"or", "\u0964"},
    {"sa", "\u0964"},     {"sat-Beng", "\u0964"}, {"ti", "\u1362"},
    {"ur", "\u06D4"},     {"yue", "\u3002"},     {"zh", "\u3002"},
    {"zh-Hant", "\u3002"},
};

const i18n_utils::UnicodeSet& PunctuationClass() {
  static const auto* const punctuation = new i18n_utils::UnicodeSet("[:P:]");
  return *punctuation;
}

// The real tokens: neither end-of-sentence, meta nor context tokens (the
// latter two have no raw text).
bool IsRealToken(const Token& token) {
  return !token.raw().empty() && token.raw() != PreprocAddPeriod::kEos &&
         !PreprocUtilities::IsMetaToken(token);
}

bool IsTooLong(const TokenizableSegment& segment, int max_sent_len) {
  return segment.tokens_size() >= max_sent_len;
}

// By the words of the surfaces as annotate components left them.
bool IsTooLong(const AnnotatableSegment& segment, int max_sent_len) {
  int words = 0;
  for (const Token& token : segment.tokens()) {
    const std::string surface = PreprocUtilities::GetRearrangedSurface(token);
    for (absl::string_view word :
         absl::StrSplit(surface, ' ', absl::SkipEmpty())) {
      static_cast<void>(word);
      ++words;
    }
  }
  return words >= max_sent_len;
}

void AppendPeriod(TokenizableSegment* segment, int index,
                  const std::string& period) {
  segment->SplitToken(index, {segment->raw(index), period});
}

void AppendPeriod(AnnotatableSegment* segment, int index,
                  const std::string& period) {
  segment->InsertTokenSurfaceToRight(index, period);
}

}  // namespace

PreprocAddPeriod::PreprocAddPeriod() { ResetToDefaults(); }

void PreprocAddPeriod::ResetToDefaults() {
  SetMode(PREPROC_TOKENIZE);
  periods_.clear();
  for (const auto& [code, period] : kPeriods) periods_.emplace(code, period);
  max_sent_len_ = 5;
  ignore_punct_sequences_ = false;
  use_wpm_tokens_ = false;
  skip_in_training_ = false;
}

void PreprocAddPeriod::Initialize(const std::string& options) {
  ResetToDefaults();
  const absl::StatusOr<ComponentUtilities::OptionList> pairs =
      ComponentUtilities::ParseOptions(options, ':');
  if (!pairs.ok()) {
    SetConfigurationError(
        absl::StrCat("Could not parse options: ", pairs.status().message()));
    return;
  }
  for (const auto& [key, value] : *pairs) {
    bool* flag = nullptr;
    if (key == "max_sent_len") {
      if (!absl::SimpleAtoi(value, &max_sent_len_)) {
        SetConfigurationError(
            absl::StrCat("Could not parse integer value '", value, "'"));
        return;
      }
    } else if (key == "ignore_punct_sequences") {
      flag = &ignore_punct_sequences_;
    } else if (key == "use_wpm_tokens") {
      flag = &use_wpm_tokens_;
    } else if (key == "skip_in_training") {
      flag = &skip_in_training_;
    } else if (key == "skip_operation") {
      LOG(WARNING) << "Option 'skip_operation' has been renamed "
                      "'skip_in_training'";
      if (!absl::SimpleAtob(value, &skip_in_training_)) {
        SetConfigurationError(
            absl::StrCat("Could not parse boolean \"", value, "\""));
        return;
      }
    } else if (key == "mode") {
      if (absl::EqualsIgnoreCase(value, "ANNOTATE")) {
        SetMode(PREPROC_ANNOTATE);
      } else if (absl::EqualsIgnoreCase(value, "TOKENIZE")) {
        SetMode(PREPROC_TOKENIZE);
      } else {
        SetConfigurationError(absl::StrCat("Unsupported mode: ", value));
        return;
      }
    } else {
      SetConfigurationError(absl::StrCat("Unknown option \"", key, "\""));
      return;
    }
    if (flag != nullptr && !absl::SimpleAtob(value, flag)) {
      SetConfigurationError(
          absl::StrCat("Could not parse boolean value '", value, "'"));
      return;
    }
  }
}

void PreprocAddPeriod::Tokenize(
    const ExtendedPreprocOptions& options,
    const std::vector<TokenizableSegment*>& segments) const {
  if (!GetConfigurationStatus().ok()) return;
  if (SkipInTraining(options, skip_in_training_)) return;
  for (TokenizableSegment* segment : segments) {
    if (segment == nullptr || segment->segment() == nullptr) continue;
    AddPeriod(options.language_code, segment);
  }
}

void PreprocAddPeriod::Annotate(
    const ExtendedPreprocOptions& options,
    const std::vector<AnnotatableSegment*>& segments) const {
  if (!GetConfigurationStatus().ok()) return;
  if (SkipInTraining(options, skip_in_training_)) return;
  for (AnnotatableSegment* segment : segments) {
    if (segment == nullptr) continue;
    AddPeriod(options.language_code, segment);
  }
}

bool PreprocAddPeriod::EndsWithPunctuation(const Token& token) const {
  if (token.raw().empty()) return false;
  std::vector<int> chars;
  EncodingUtils::DecodeUTF8(token.raw(), &chars);
  const i18n_utils::UnicodeSet& punctuation = PunctuationClass();
  bool result = punctuation.HoldsFor(chars.back());
  if (ignore_punct_sequences_ && result && chars.size() > 1 &&
      punctuation.HoldsFor(chars[chars.size() - 2])) {
    result = false;
  }
  VLOG(1) << "Ends in punct: '" << token.raw() << "' " << result;
  return result;
}

template <typename SegmentView>
void PreprocAddPeriod::AddPeriod(absl::string_view language_code,
                                 SegmentView* segment) const {
  const int n = segment->tokens_size();
  if (n == 0) return;
  int last = n - 1;
  while (last >= 0 && !IsRealToken(segment->tokens(last))) --last;
  if (last < 0) return;
  if (IsTooLong(*segment, max_sent_len_)) return;
  if (EndsWithPunctuation(segment->tokens(last))) return;
  std::string period = use_wpm_tokens_ ? kWordPieceMarker : "";
  const auto it = periods_.find(language_code);
  absl::StrAppend(&period, it != periods_.end() ? it->second : kDefault);
  VLOG(1) << "Before: " << PreprocUtilities::GetTokenizedText(*segment);
  AppendPeriod(segment, last, period);
  segment->AddSegmentAnnotation(SegmentAnnotation::HAS_PERIOD_TRICK);
  IncrementCounter(kCounterName);
  VLOG(1) << "After: " << PreprocUtilities::GetTokenizedText(*segment);
}

template void PreprocAddPeriod::AddPeriod<TokenizableSegment>(
    absl::string_view, TokenizableSegment*) const;
template void PreprocAddPeriod::AddPeriod<AnnotatableSegment>(
    absl::string_view, AnnotatableSegment*) const;

REGISTER_NLP_COMPONENT(PreprocComponent, PreprocAddPeriod);

}  // namespace nlp
