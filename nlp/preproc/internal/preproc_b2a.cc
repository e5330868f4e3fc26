#include "nlp/preproc/internal/preproc_b2a.h"

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "i18n/utf8/letter.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/preproc_b2a_word_list.h"

namespace nlp {
namespace {

// Classes of GetCapitalizationFromUTF8String that the output copies.
constexpr int kAllUpper = 1;
constexpr int kFirstUpper = 2;

}  // namespace

void PreprocB2A::Initialize(const std::string& options) {
  SetMode(PREPROC_TOKENIZE);
  use_tokenizer_ = false;
  // A second Initialize starts from an empty map rather than meeting its
  // own keys as duplicates.
  spellings_.clear();
  const absl::StatusOr<ComponentUtilities::OptionList> pairs =
      ComponentUtilities::ParseOptions(options, ':');
  if (!pairs.ok()) {
    SetConfigurationError(
        absl::StrCat("Could not parse options: ", pairs.status().message()));
    return;
  }
  for (const auto& [key, value] : *pairs) {
    if (key == "mode") {
      if (absl::EqualsIgnoreCase(value, "ANNOTATE")) {
        SetMode(PREPROC_ANNOTATE);
      } else if (absl::EqualsIgnoreCase(value, "TOKENIZE")) {
        SetMode(PREPROC_TOKENIZE);
      } else {
        SetConfigurationError(absl::StrCat("Unsupported mode: ", value));
        return;
      }
    } else if (key == "use_tokenizer") {
      if (!absl::SimpleAtob(value, &use_tokenizer_)) {
        SetConfigurationError(absl::StrCat("Could not parse boolean value '",
                                           value, "' for key '", key, "'"));
        return;
      }
    } else {
      SetConfigurationError(absl::StrCat("Unknown option \"", key, "\""));
      return;
    }
  }
  if (use_tokenizer_ && GetMode() != PREPROC_TOKENIZE) {
    SetConfigurationError(
        "Currently, `use_tokenizer` is only supported in mode TOKENIZE");
    return;
  }
  const absl::Status loaded = LoadSpellings(GetB2AWordList());
  if (!loaded.ok()) SetConfigurationError(loaded.message());
}

absl::Status PreprocB2A::LoadSpellings(absl::string_view word_list) {
  for (absl::string_view line :
       absl::StrSplit(word_list, '\n', absl::SkipEmpty())) {
    if (line[0] == '#') continue;
    const std::vector<absl::string_view> fields =
        absl::StrSplit(line, '\t', absl::SkipEmpty());
    if (fields.size() != 2) {
      return absl::InvalidArgumentError(
          absl::StrCat("Could not parse '", line, "'"));
    }
    const std::string key = absl::AsciiStrToLower(fields[0]);
    if (!spellings_.emplace(key, absl::AsciiStrToLower(fields[1])).second) {
      return absl::InvalidArgumentError(absl::StrCat("duplicate key: ", key));
    }
  }
  return absl::OkStatus();
}

std::vector<std::string> PreprocB2A::GetTokenParts(const Token& token) const {
  return {token.surface()};
}

std::string PreprocB2A::Americanize(absl::string_view word) const {
  const auto it = spellings_.find(absl::AsciiStrToLower(word));
  if (it == spellings_.end()) return "";
  std::string american = it->second;
  switch (GetCapitalizationFromUTF8String(word.data(),
                                          static_cast<int>(word.size()))) {
    case kAllUpper:
      absl::AsciiStrToUpper(&american);
      break;
    case kFirstUpper:
      UTF8UpperFirstChar(&american);
      break;
    default:
      break;
  }
  return american;
}

void PreprocB2A::Tokenize(
    const ExtendedPreprocOptions& options,
    const std::vector<TokenizableSegment*>& segments) const {
  if (!GetConfigurationStatus().ok()) return;
  if (options.language != i18n::languages::ENGLISH) {
    VLOG(1) << "Ignore non-English segments";
    return;
  }
  for (TokenizableSegment* segment : segments) {
    if (segment == nullptr) continue;
    for (int i = 0; i < segment->tokens_size(); ++i) {
      std::vector<std::string> parts = GetTokenParts(segment->tokens(i));
      bool replaced = false;
      for (std::string& part : parts) {
        std::string american = Americanize(part);
        if (american.empty()) continue;
        part = std::move(american);
        replaced = true;
      }
      if (replaced) segment->SetTokenText(i, absl::StrJoin(parts, ""));
    }
  }
}

void PreprocB2A::Annotate(
    const ExtendedPreprocOptions& options,
    const std::vector<AnnotatableSegment*>& segments) const {
  if (!GetConfigurationStatus().ok()) return;
  if (options.language != i18n::languages::ENGLISH) {
    VLOG(1) << "Ignore non-English segments";
    return;
  }
  for (AnnotatableSegment* segment : segments) {
    CHECK(segment != nullptr);
    for (int i = 0; i < segment->tokens_size(); ++i) {
      const std::string surface = segment->surface(i);
      const auto it = spellings_.find(absl::AsciiStrToLower(surface));
      if (it == spellings_.end()) continue;
      segment->ReplaceTokenSurface(i, it->second);
      segment->ReplaceTokenSurface(i, Americanize(surface));
    }
  }
}

REGISTER_NLP_COMPONENT(PreprocComponent, PreprocB2A);

}  // namespace nlp
