// What lingoweave-translate does with one line of text: the line is split
// into sentences, each sentence (cut into pieces of at most 200 words) goes
// to the package engine, and what nothing can translate is copied through
// and named. NUL bytes and bytes that are not valid UTF-8 stay in place.
#ifndef EXAMPLES_TRANSLATE_LINE_TRANSLATOR_H_
#define EXAMPLES_TRANSLATE_LINE_TRANSLATOR_H_

#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/languages/internal/languages.h"
#include "service_messages/translate.pb.h"
#include "translating/native_app/dictionary/dictionarymanager.h"
#include "translating/util/sentence_splitter.h"

namespace lingoweave::examples {

// A sentence of more words (a long line without sentence punctuation) goes
// to the engine in pieces of about equal length, none longer, so that time
// and memory per request stay bounded.
inline constexpr size_t kMaxRequestWords = 200;

// The sentence cut at blanks into pieces of at most kMaxRequestWords words
// each; the blanks between pieces belong to none.
std::vector<absl::string_view> RequestPieces(absl::string_view sentence);

// The length of the text at the start of `bytes`: up to the first NUL byte
// or byte that is not valid UTF-8.
size_t TextSpan(absl::string_view bytes);
// The length of the NUL bytes and bytes that are not valid UTF-8 at the
// start of `bytes`; `*invalid` tells whether any was not a NUL.
size_t NotTextSpan(absl::string_view bytes, bool* invalid);

// Translates lines sentence by sentence, copying through what nothing can
// translate. NUL bytes and bytes that are not valid UTF-8 are no text: they
// stay where they are, and the text around them is translated.
class LineTranslator {
 public:
  // How much of a line was copied through untranslated.
  enum class Copied { kNothing, kPart, kAll };

  struct Result {
    std::string text;
    // Sentences no path could translate and words the translation copied
    // through, in line order, each once.
    std::vector<std::string> untranslated;
    bool invalid = false;  // holds bytes that are not valid UTF-8
    Copied copied = Copied::kNothing;
    // Which path translated the line: "dictionary", "phrase-based",
    // "neural", "several sentences", "copied" (nothing of it was
    // translated) or "none" (nothing to translate).
    std::string path;
    std::vector<std::string> lexicon;
  };

  // `manager` holds the loaded packages and must outlive the translator;
  // `from` is the source language's code; with `lexicon` the senses of a
  // one-word text are listed too.
  LineTranslator(translating::native_app::mergeddict::DictionaryManager* manager,
                 const std::string& from, bool lexicon);

  Result Translate(absl::string_view line);

 private:
  // Translates a stretch of text, sentence by sentence, into `result`;
  // counts its sentences and those translated.
  void TranslateText(absl::string_view text, Result* result,
                     size_t* sentences, size_t* translated);

  translating::native_app::mergeddict::DictionaryManager* const manager_;
  const bool lexicon_;
  i18n::languages::Language language_;
  std::vector<std::pair<int, SentenceSplitter::RangeType>> ranges_;
  translating::offline::service::TranslateRequest request_;
};

}  // namespace lingoweave::examples

#endif  // EXAMPLES_TRANSLATE_LINE_TRANSLATOR_H_
