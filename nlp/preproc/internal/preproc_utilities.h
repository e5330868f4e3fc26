// Reading segments: token counts, the text views of a segment (raw,
// trimmed raw, tokenized, surface, trimmed surface), annotation lookups,
// byte offsets into the user's input, and the conversion of plain text into
// segments with input sanitising; plus the scripts of languages and the
// parser of language lists.
//
//   nlp::Segment segment =
//       nlp::PreprocUtilities::ConvertTextToSegment("  hello world", false, true);
//   nlp::PreprocUtilities::GetRawText(segment);        // "  hello world"
//   nlp::PreprocUtilities::GetTokenizedText(segment);  // "hello world"
//
// The views of lists join segments with kSegmentSeparator. Missing
// annotations read as "", (0, 0), null, -1 or false. Segments are stored
// data, so annotations that break the invariants of segment records (see
// IsWellFormed) are never fatal here: they read as missing, and views that
// depend on them come out empty.
#ifndef NLP_PREPROC_INTERNAL_PREPROC_UTILITIES_H_
#define NLP_PREPROC_INTERNAL_PREPROC_UTILITIES_H_

#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/preproc/internal/preproc_segment.h"
#include "nlp/protos/segment.pb.h"
#include "util/utf8/internal/unicodeproperty.h"
#include "util/utf8/proptables/script_enum.h"

namespace nlp {

// The characters that sanitising removes: the given code points, and the
// C0 controls other than tab and line feed, and DEL.
class ProblematicCharacters : public UnicodeProperty {
 public:
  explicit ProblematicCharacters(std::unordered_set<int> code_points)
      : code_points_(std::move(code_points)) {}

  using UnicodeProperty::HoldsFor;
  bool HoldsFor(int c) const override;

 private:
  const std::unordered_set<int> code_points_;
};

class PreprocUtilities {
 public:
  using TokenType = TokenAnnotation_AnnotationTypes;
  using SegmentType = SegmentAnnotation_AnnotationTypes;
  using Language = i18n::languages::Language;

  static const char kTokenSeparator[];
  static const char kSegmentSeparator[];
  static const char kSurfaceAnnotationSeparator[];

  PreprocUtilities() = delete;

  static int NumTokens(const Segment& segment);
  static int NumTokens(const TokenizableSegment& segment);
  static int NumTokens(const AnnotatableSegment& segment);
  static int NumTokens(const std::vector<Segment>& segments);
  static int NumTokens(const std::vector<TokenizableSegment*>& segments);
  static int NumTokens(const std::vector<AnnotatableSegment*>& segments);

  // No tokens; for a splittable segment, an empty text.
  static bool IsEmpty(const Segment& segment);
  static bool IsEmpty(const TokenizableSegment& segment);
  static bool IsEmpty(const AnnotatableSegment& segment);
  static bool IsEmpty(const SplittableSegment& segment);
  static bool IsEmpty(const std::vector<Segment>& segments);

  // The user's text (USER_INPUT); lists concatenate with no separator.
  static std::string GetRawText(const Segment& segment);
  static std::string GetRawText(const TokenizableSegment& segment);
  static std::string GetRawText(const SplittableSegment& segment);
  static std::string GetRawText(const Token& token);
  static std::string GetRawText(const std::vector<Segment>& segments);
  static std::string GetRawText(
      const std::vector<TokenizableSegment*>& segments);
  static std::string GetRawText(
      const std::vector<AnnotatableSegment*>& segments);

  // The raw text without the bytes of SKIP tokens; "" for a segment that is
  // not well formed.
  static std::string GetTrimmedRawText(const Segment& segment);
  static std::string GetTrimmedRawText(const TokenizableSegment& segment);
  static std::string GetTrimmedRawText(const SplittableSegment& segment);
  static std::string GetTrimmedRawText(const std::vector<Segment>& segments);
  static std::string GetTrimmedRawText(
      const std::vector<TokenizableSegment*>& segments);
  static std::string GetTrimmedRawText(
      const std::vector<AnnotatableSegment*>& segments);

  // The tokens' raw texts joined with blanks.
  static std::string GetTokenizedText(const Segment& segment);
  static std::string GetTokenizedText(const Token& token);
  static std::string GetTokenizedText(const TokenizableSegment& segment);
  static std::string GetTokenizedText(const AnnotatableSegment& segment);
  static std::string GetTokenizedText(const std::vector<Segment>& segments);
  static std::string GetTokenizedText(
      const std::vector<TokenizableSegment*>& segments);
  static std::string GetTokenizedText(
      const std::vector<AnnotatableSegment*>& segments);

  // The surfaces in their REORDERING order, joined with blanks.
  static std::string GetSurfaceText(const Segment& segment);
  static std::string GetSurfaceText(const Token& token);
  static std::string GetSurfaceText(const TokenizableSegment& segment);
  static std::string GetSurfaceText(const AnnotatableSegment& segment);
  static std::string GetSurfaceText(const std::vector<Segment>& segments);
  static std::string GetSurfaceText(
      const std::vector<TokenizableSegment*>& segments);
  static std::string GetSurfaceText(
      const std::vector<AnnotatableSegment*>& segments);

  // The surfaces of the tokens without SKIP, in token order.
  static std::string GetTrimmedSurfaceText(const Segment& segment);
  static std::string GetTrimmedSurfaceText(const Token& token);
  static std::string GetTrimmedSurfaceText(const TokenizableSegment& segment);
  static std::string GetTrimmedSurfaceText(const AnnotatableSegment& segment);
  static std::string GetTrimmedSurfaceText(
      const std::vector<Segment>& segments);
  static std::string GetTrimmedSurfaceText(
      const std::vector<TokenizableSegment*>& segments);
  static std::string GetTrimmedSurfaceText(
      const std::vector<AnnotatableSegment*>& segments);

  // The blank-separated words of the surfaces, in token order or, with
  // `use_positions`, in REORDERING order (none when a position lies outside
  // the tokens). The views point into the tokens.
  static std::vector<absl::string_view> GetSurfaceVector(
      const Segment& segment, bool use_positions);
  static std::vector<absl::string_view> GetSurfaceVector(
      const TokenizableSegment& segment, bool use_positions);
  static std::vector<absl::string_view> GetSurfaceVector(
      const AnnotatableSegment& segment, bool use_positions);

  // Every token's raw text.
  static std::vector<absl::string_view> GetTokenVector(const Segment& segment);
  static std::vector<absl::string_view> GetTokenVector(
      const TokenizableSegment& segment);
  static std::vector<absl::string_view> GetTokenVector(
      const AnnotatableSegment& segment);

  // Whether the annotations keep the invariants that readers rely on: every
  // USER_INPUT annotation has one label with one span holding data, every
  // byte-span annotation has two labels lying inside the user's text, and
  // every REORDERING position lies in [0, token count).
  static bool IsWellFormed(const Segment& segment);

  // Whether the segment is well formed and the tokens' byte offsets (meta
  // and context tokens aside) lie ascending inside the user's text; for a
  // splittable segment, whether its pieces make up its text.
  static bool IsUserInputConsistent(const Segment& segment);
  static bool IsUserInputConsistent(const TokenizableSegment& segment);
  static bool IsUserInputConsistent(const SplittableSegment& segment);
  static bool IsUserInputConsistent(const std::vector<Segment>& segments);
  static bool IsUserInputConsistent(
      const std::vector<TokenizableSegment*>& segments);

  // The first annotation of a type.
  static const SegmentAnnotation* GetSegmentAnnotation(const Segment& segment,
                                                       SegmentType type);
  static int GetSegmentAnnotationIndex(const Segment& segment, int type);
  static bool HasAnnotation(const Segment& segment, SegmentType type);
  static bool HasAnnotation(const Token& token, TokenType type);
  static const TokenAnnotation* GetTokenAnnotation(const Token& token,
                                                   TokenType type);
  static int GetTokenAnnotationIndex(const Token& token, TokenType type);
  static bool IsMetaToken(const Token& token);
  static bool IsContextToken(const Token& token);

  // Byte offsets into the raw text, end exclusive; (0, 0) when the
  // annotation does not have two labels.
  static std::pair<int, int> GetByteOffsets(const Token& token);
  static std::pair<int, int> GetByteOffsets(const Segment& segment);
  // The int value of the first label of the first annotation of the type,
  // or the default.
  static int GetPosition(int default_position, const Token& token,
                         const TokenType& type);

  // Tokens [begin, end); the raw text is "" when their bytes do not lie
  // inside it.
  static std::string GetRawTextForTokenRange(const Segment& segment, int begin,
                                             int end);
  static std::string GetSurfaceTextForTokenRange(const Segment& segment,
                                                 int begin, int end);

  // " \t" and "\t " become "\t".
  static void RemoveTokenSegmentSeparator(std::string* text);
  // Drops leading and trailing blanks and collapses runs of blanks.
  static void RemoveExtraTokenSeparators(std::string* text);

  // The token as shown after the surface edits that annotate components
  // recorded: replacement, "~~" annotations, left and right insertions.
  static std::string GetRearrangedSurface(const Token& token);

  // Each token's raw text and surface, padded with blanks to the same
  // character count and bracketed.
  static std::pair<std::string, std::string> GetBracketView(
      const Segment& segment);

  // Ill-formed bytes become blanks, problematic characters go, the text is
  // normalised for display, and "፡፡" becomes "።".
  static std::string Sanitize(absl::string_view text);

  // Tokens from the text cut at blanks, tabs and line feeds. Unless
  // `skip_user_input`, tokens carry byte offsets and the (sanitised) text
  // is kept as the raw text. The second form replaces what `*segment`
  // held but keeps its memory for the new tokens.
  static Segment ConvertTextToSegment(absl::string_view text,
                                      bool skip_user_input, bool sanitize);
  static void ConvertTextToSegment(absl::string_view text, Segment* segment,
                                   bool skip_user_input, bool sanitize);
  // `*segments` becomes the segments of the text: one per tab-separated
  // piece when `split_at_tabs`, else one. The segments it held lend their
  // memory to the new ones.
  static void RefillSegments(absl::string_view text, bool split_at_tabs,
                             std::vector<Segment>* segments,
                             bool skip_user_input, bool sanitize);
  // One segment per tab-separated piece, appended to `*segments`.
  static void ConvertTextToSegments(absl::string_view text,
                                    std::vector<Segment>* segments,
                                    bool skip_user_input, bool sanitize);
  static void ConvertTextToSegments(const std::vector<absl::string_view>& texts,
                                    std::vector<Segment>* segments,
                                    bool skip_user_input, bool sanitize);
  static void ConvertTextToSegments(const std::vector<std::string>& texts,
                                    std::vector<Segment>* segments,
                                    bool skip_user_input, bool sanitize);

  // Which languages are written in which scripts; empty sets for unknown
  // keys.
  static const std::set<Language>& GetLanguagesFromScript(UnicodeScript script);
  static const std::set<UnicodeScript>& GetScriptsFromLanguage(
      Language language);

  // Adds the languages of a comma-separated list of codes or names; an
  // unknown one is an InvalidArgument error, with the languages before it
  // added.
  static absl::Status GetLanguagesFromString(const std::string& list,
                                             std::set<Language>* languages);
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_UTILITIES_H_
