// The common base of the offline decoders, and the text operations the
// package engine runs around every decode: preprocessing with a todo text,
// joining word pieces back into words (optionally carrying the attention
// matrix over to whole words) and legacy postprocessing. The operations are
// static: they keep no state and need no decoder object.
#ifndef NLP_PAGELIGHT_DECODER_OFFLINE_DECODER_BASE_H_
#define NLP_PAGELIGHT_DECODER_OFFLINE_DECODER_BASE_H_

#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/pagelight/nmt_decoder/decode_out.h"

namespace nlp {
class ExtendedPreprocessor;
class Segment;
}  // namespace nlp

class OfflineDecoderBase {
 public:
  virtual ~OfflineDecoderBase() = default;

  // Makes sure the legacy post-processor selector exists.
  virtual void InitDecoder();

  // The surface text of the segments the todo makes of the text, tokens
  // separated by blanks. The preprocessor must not be null. A pipeline
  // built from package data can refuse the call (a component whose
  // configuration failed): that is logged and the text comes back as given.
  static std::string Preprocess(const nlp::ExtendedPreprocessor* preprocessor,
                                i18n::languages::Language language,
                                absl::string_view todo, absl::string_view text);

  // The preprocessed words of a text and where they came from.
  struct SourceTokens {
    // The blank-separated words of Preprocess's result.
    std::vector<std::string> tokens;
    // The text the preprocessor read (the given text, sanitised).
    std::string source;
    // The bytes [first, second) of `source` that each token came from, in
    // order; empty when the preprocessor did not keep them (several
    // segments, reordered or split tokens, a refused call).
    std::vector<std::pair<int, int>> spans;
  };
  // Preprocess, keeping the tokens' places in the text. A caller that
  // preprocesses sentence after sentence passes the same `segments` each
  // time: those of the last sentence lend their memory to this one's.
  static SourceTokens PreprocessWithSource(
      const nlp::ExtendedPreprocessor* preprocessor,
      i18n::languages::Language language, absl::string_view todo,
      absl::string_view text, std::vector<nlp::Segment>* segments = nullptr);

  // Word pieces separated by blanks, or as a list, joined back into words
  // separated by single blanks.
  static std::string UndoWPMSegment(absl::string_view pieces_text);
  static std::string UndoWPMSegment(const std::vector<std::string>& pieces);

  // Joins the source and target pieces into words and maps the attention
  // matrix onto them: entry (i, j) is the attention of source word i's
  // pieces summed and averaged over target word j's pieces. The matrix
  // comes from a decoder, so a malformed one (fewer rows than source pieces,
  // a row shorter than the target pieces) is reported as INTERNAL, with
  // the outputs then unspecified.
  static absl::Status UndoWPMSegmentWithAlign(
      const std::vector<std::string>& source_before,
      const translating::offline::DecodeOut& target_before,
      std::vector<std::string>* source_after,
      translating::offline::DecodeOut* target_after);

  // The translation post-processed for the language, reading the source
  // sentence (the Latin family restores its capitalisation); the unknown
  // language gives the translation back unchanged.
  static std::string Postprocess(i18n::languages::Language language,
                                 absl::string_view source_sentence,
                                 absl::string_view translation);

  // One word of a translation for PostprocessPieces.
  struct TranslationPiece {
    // What the post-processor reads: a target word or a source token's
    // surface, with no blank inside.
    std::string text;
    // Set for source text copied through: it comes out as this, whatever
    // post-processing would make of `text`.
    absl::optional<std::string> written;
    // Set where the source's own spacing holds: exactly this goes before
    // the piece; otherwise the language's spacing does.
    absl::optional<std::string> gap_before;
  };
  // Postprocess over the pieces, with the written pieces and the fixed gaps
  // kept as they are. A language whose post-processor adds or merges words
  // gets Postprocess of the pieces' texts joined by blanks.
  static std::string PostprocessPieces(
      i18n::languages::Language language, absl::string_view source_sentence,
      const std::vector<TranslationPiece>& pieces);
};

#endif  // NLP_PAGELIGHT_DECODER_OFFLINE_DECODER_BASE_H_
