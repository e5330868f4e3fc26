// PreprocUpp2: the tokenize-pass component that re-tokenises segments with
// the universal preprocessor while keeping the meta and context tokens that
// earlier components inserted. The text between special tokens is
// tokenised afresh (offsets into the segment's raw text), the surface of a
// context token becomes context tokens again, and the raw text is recorded
// as user input.
//
//   PreprocUpp2/upp[:upp_todo=<sub-components>][:split_hyphenated_words=<b>]
//
// Configuration errors (unknown key, non-boolean value, a todo item the
// universal preprocessor does not know) are recorded as the component's
// configuration status (PreprocComponent::GetConfigurationStatus).
#ifndef NLP_PREPROC_INTERNAL_PREPROC_UPP2_H_
#define NLP_PREPROC_INTERNAL_PREPROC_UPP2_H_

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/protos/segment.pb.h"

namespace nlp {

// The kind of a piece of a segment.
enum TokenType : int32_t {
  SPAN_TEXT = 0,
  SPAN_CONTEXT = 1,
  SPAN_META = 2,
};

// One piece of a segment: bytes [first_byte, end_byte) of its raw text and
// tokens [first_token, end_token) of its token list.
struct Span {
  Span() = default;
  Span(TokenType type, int32_t first_byte, int32_t first_token)
      : type(type), first_byte(first_byte), first_token(first_token) {}
  Span(TokenType type, int32_t first_byte, int32_t end_byte,
       int32_t first_token, int32_t end_token)
      : type(type),
        first_byte(first_byte),
        end_byte(end_byte),
        first_token(first_token),
        end_token(end_token) {}

  TokenType type = SPAN_TEXT;
  int32_t first_byte = 0;
  int32_t end_byte = 0;
  int32_t first_token = -1;
  int32_t end_token = -1;
};

// The segment cut into text runs, context tokens and meta tokens, in token
// order; consecutive pieces tile the raw text (special tokens occupy no
// bytes). Runs holding no text token are left out.
std::list<Span> GetSpans(const Segment& segment);

// Replaces U+1360, U+1361 and U+1368 by three spaces each (same length).
void ReplaceEthiopicChars(std::string* text);

class PreprocUpp2 : public PreprocComponent {
 public:
  static const char kDefaultTodo[];

  PreprocUpp2() { SetMode(PREPROC_TOKENIZE); }

  void Initialize(const std::string& options) override;
  void Tokenize(const ExtendedPreprocOptions& options,
                const std::vector<TokenizableSegment*>& segments)
      const override;

  const std::string& todo() const { return todo_; }

 private:
  std::string todo_;
  // Accepted and kept; tokenisation does not depend on it.
  bool split_hyphenated_words_ = true;
};

}  // namespace nlp

#endif  // NLP_PREPROC_INTERNAL_PREPROC_UPP2_H_
