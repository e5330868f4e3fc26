#include "nlp/preproc/internal/preproc_subword_component.h"

#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "nlp/preproc/internal/preproc_utilities.h"

namespace nlp {
namespace {

// Tokens that hold no text of the user's: nothing to encode.
bool IsSpecialToken(const Token& token) {
  return PreprocUtilities::IsMetaToken(token) ||
         PreprocUtilities::IsContextToken(token);
}

}  // namespace

std::vector<std::string> PreprocSubwordComponent::GetPieces(
    absl::string_view text) const {
  std::vector<std::string> pieces;
  for (const absl::string_view word :
       absl::StrSplit(text, ' ', absl::SkipEmpty())) {
    const size_t before = pieces.size();
    if (!EncodeWord(word, &pieces)) {
      // The word stays whole rather than losing what failed to encode.
      LOG(ERROR) << "Could not encode '" << word << "' into pieces";
      pieces.resize(before);
      pieces.emplace_back(word);
    }
  }
  JoinPieces(&pieces);
  return pieces;
}

void PreprocSubwordComponent::Tokenize(
    const ExtendedPreprocOptions& options,
    const std::vector<TokenizableSegment*>& segments) const {
  if (!GetConfigurationStatus().ok() || !HasModel()) return;
  for (TokenizableSegment* segment : segments) {
    if (segment == nullptr || segment->segment() == nullptr) continue;
    // From the back, so that the indices of the tokens not yet split hold.
    for (int i = segment->tokens_size() - 1; i >= 0; --i) {
      if (IsSpecialToken(segment->tokens(i))) continue;
      const std::vector<std::string> pieces = GetPieces(segment->raw(i));
      if (pieces.empty()) continue;
      segment->SplitToken(i, pieces);
    }
  }
}

void PreprocSubwordComponent::Annotate(
    const ExtendedPreprocOptions& options,
    const std::vector<AnnotatableSegment*>& segments) const {
  if (!GetConfigurationStatus().ok() || !HasModel()) return;
  for (AnnotatableSegment* segment : segments) {
    if (segment == nullptr) continue;
    for (int i = 0; i < segment->tokens_size(); ++i) {
      if (IsSpecialToken(segment->tokens(i))) continue;
      const std::vector<std::string> pieces = GetPieces(segment->surface(i));
      if (pieces.empty()) continue;
      segment->ReplaceTokenSurface(i, absl::StrJoin(pieces, " "));
    }
  }
}

void PreprocSubwordComponent::SetModeOption(absl::string_view value) {
  if (absl::EqualsIgnoreCase(value, "ANNOTATE")) {
    SetMode(PREPROC_ANNOTATE);
  } else if (absl::EqualsIgnoreCase(value, "TOKENIZE")) {
    SetMode(PREPROC_TOKENIZE);
  } else {
    SetConfigurationError(absl::StrCat("Unsupported mode: ", value));
  }
}

}  // namespace nlp
