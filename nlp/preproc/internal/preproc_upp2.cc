#include "nlp/preproc/internal/preproc_upp2.h"

#include <map>
#include <memory>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "nlp/components/component_utilities.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "nlp/preproc/upp2/token.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"

namespace nlp {

using universal_preprocessor::UniversalPreprocessor2;
using UppToken = universal_preprocessor::Token;

const char PreprocUpp2::kDefaultTodo[] =
    "tags:left:finalpunct:emoticons:right:punctseq:symboldquot:symbolbrack:"
    "units:num:ampersand:symbolsep:symbolmisc:symbolcons:dates:segment";

std::list<Span> GetSpans(const Segment& segment) {
  std::list<Span> spans;
  const int n = segment.tokens_size();
  if (n == 0) return spans;
  std::map<int, Span> text_spans;
  std::map<int, Span> special_spans;
  int32_t c = 0;
  int32_t run_start = -1;
  int32_t b = 0;
  for (int i = 0; i < n; ++i) {
    const Token& token = segment.tokens(i);
    TokenType type = SPAN_TEXT;
    if (PreprocUtilities::HasAnnotation(token, TokenAnnotation::META_TOKEN)) {
      type = SPAN_META;
    } else if (PreprocUtilities::HasAnnotation(token,
                                               TokenAnnotation::CONTEXT_TOKEN)) {
      type = SPAN_CONTEXT;
    }
    if (type == SPAN_TEXT) {
      if (run_start == -1) run_start = i;
      continue;
    }
    const std::pair<int, int> bytes = PreprocUtilities::GetByteOffsets(token);
    b = bytes.first;
    if (c < b) text_spans[run_start] = Span(SPAN_TEXT, c, b, run_start, i);
    run_start = -1;
    c = b;
    special_spans[i] = Span(type, bytes.first, bytes.second, i, i + 1);
  }
  const int32_t length =
      static_cast<int32_t>(PreprocUtilities::GetRawText(segment).size());
  if (b < length) text_spans[run_start] = Span(SPAN_TEXT, b, length, run_start, n);
  for (int i = 0; i < n; ++i) {
    if (const auto it = special_spans.find(i); it != special_spans.end()) {
      spans.push_back(it->second);
    }
    if (const auto it = text_spans.find(i); it != text_spans.end()) {
      spans.push_back(it->second);
    }
  }
  return spans;
}

void ReplaceEthiopicChars(std::string* text) {
  // Each mark is three bytes, like its replacement.
  *text = absl::StrReplaceAll(
      *text, {{"\u1360", "   "}, {"\u1361", "   "}, {"\u1368", "   "}});
}

void PreprocUpp2::Initialize(const std::string& options) {
  SetMode(PREPROC_TOKENIZE);
  todo_ = kDefaultTodo;
  split_hyphenated_words_ = true;
  const absl::StatusOr<ComponentUtilities::OptionList> pairs =
      ComponentUtilities::ParseOptions(options, ':');
  if (!pairs.ok()) {
    SetConfigurationError(
        absl::StrCat("Could not parse options: ", pairs.status().message()));
    return;
  }
  for (const auto& [key, value] : *pairs) {
    if (key == "upp_todo") {
      todo_ = value;
    } else if (key == "split_hyphenated_words") {
      if (!absl::SimpleAtob(value, &split_hyphenated_words_)) {
        SetConfigurationError(
            "absl::SimpleAtob(value, &split_hyphenated_words_)");
        return;
      }
    } else {
      SetConfigurationError(absl::StrCat("Unknown option \"", key, "\""));
      return;
    }
  }
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  CHECK(upp != nullptr);
  const absl::Status todo_status = upp->CheckTodo(todo_);
  if (!todo_status.ok()) SetConfigurationError(todo_status.message());
}

void PreprocUpp2::Tokenize(
    const ExtendedPreprocOptions& options,
    const std::vector<TokenizableSegment*>& segments) const {
  if (!GetConfigurationStatus().ok()) return;
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  std::vector<UppToken> tokens;
  for (TokenizableSegment* view : segments) {
    if (view == nullptr || view->segment() == nullptr) continue;
    const Segment& old = *view->segment();
    const std::string raw = PreprocUtilities::GetRawText(old);
    TokenizableSegment fresh(new Segment);
    for (const Span& span : GetSpans(old)) {
      switch (span.type) {
        case SPAN_TEXT: {
          std::string text =
              raw.substr(span.first_byte, span.end_byte - span.first_byte);
          ReplaceEthiopicChars(&text);
          upp->Tokenize(options.language, todo_, text, &tokens);
          // AppendTokens counts from the end of the last token; the run
          // starts at its own first byte.
          const int32_t base =
              fresh.tokens_size() == 0
                  ? 0
                  : PreprocUtilities::GetByteOffsets(
                        fresh.tokens(fresh.tokens_size() - 1))
                        .second;
          for (UppToken& token : tokens) {
            token.begin += span.first_byte - base;
            token.end += span.first_byte - base;
          }
          fresh.AppendTokens(tokens);
          break;
        }
        case SPAN_CONTEXT: {
          std::string text = PreprocUtilities::GetSurfaceTextForTokenRange(
              old, span.first_token, span.end_token);
          ReplaceEthiopicChars(&text);
          upp->Tokenize(options.language, todo_, text, &tokens);
          for (const UppToken& token : tokens) {
            fresh.InsertContextToken(fresh.tokens_size(), token.text);
          }
          break;
        }
        case SPAN_META:
          for (int i = span.first_token; i < span.end_token; ++i) {
            fresh.InsertMetaToken(fresh.tokens_size(), old.tokens(i).surface());
          }
          break;
      }
    }
    fresh.SetUserInputAnnotation(raw);
    fresh.Swap(view);
  }
  CHECK(PreprocUtilities::IsUserInputConsistent(segments));
}

REGISTER_NLP_COMPONENT(PreprocComponent, PreprocUpp2);

}  // namespace nlp
