// What the translator does with one line of text (lingoweave-translate's
// line, a control's text or a catalogue entry): the line is split into
// sentences, each sentence (cut into pieces of at most 200 words) goes
// to the package engine, and what nothing can translate is copied through
// and named. What is no text stays in place and parts the text: NUL bytes,
// control and format characters, line and paragraph separators and tabs
// (which part columns). A word holding bytes that are not valid UTF-8 is
// copied whole.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LINETRANSLATOR_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LINETRANSLATOR_H_

#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/languages/internal/languages.h"
#include "service_messages/translate.pb.h"
#include "translating/native_app/dictionary/dictionarymanager.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "translating/util/sentence_splitter.h"

namespace translating::native_app::mergeddict {

// A sentence of more words (a long line without sentence punctuation) goes
// to the engine in pieces of about equal length, none longer, so that time
// and memory per request stay bounded.
inline constexpr size_t kMaxRequestWords = 200;

// The sentence cut at blanks into pieces of at most kMaxRequestWords words
// each; the blanks between pieces belong to none.
std::vector<absl::string_view> RequestPieces(absl::string_view sentence);

// What a character of a line is to the translator.
enum class CharacterClass {
  kWord,   // a character of a word
  kBlank,  // a space between words: U+0020 or another space separator
  // No text: NUL, TAB and the other control characters, format characters
  // (bidi controls, ...), line and paragraph separators, noncharacters, the
  // Arabic tatweel, and the spaces the engine would not keep as written (it
  // deletes the narrow no-break space and normalises U+2000 and U+2001).
  kNotText,
  // ZERO WIDTH JOINER or NON-JOINER: inside a word they shape it (scripts
  // that join letters, emoji sequences); elsewhere they are no text.
  kJoiner,
  kInvalid,  // a byte that is not part of valid UTF-8
  // SOFT HYPHEN or ZERO WIDTH NO-BREAK SPACE: between two letters or digits
  // they are part of the word, which is read without them ("his\u00ADtory"
  // is "history"); elsewhere they are no text.
  kInWordFormat,
  // A combining mark: part of the character before it; with no letter
  // before it (at the start, after a blank or what is no text) no text.
  kMark,
};
struct Character {
  CharacterClass type;
  size_t length;  // in bytes; at least 1
};
// The character at the start of `bytes`, which must not be empty.
Character ReadCharacter(absl::string_view bytes);

// Translates lines sentence by sentence, copying through what nothing can
// translate. What is no text stays where it is, and the text on either side
// is translated apart. A word that holds bytes that are not valid UTF-8, or
// a joiner between two of its characters, goes to no engine: it is copied
// whole, as written.
class LineTranslator {
 public:
  // How much of a line was copied through untranslated.
  enum class Copied { kNothing, kPart, kAll };

  struct Result {
    std::string text;
    // Sentences no path could translate and words the translation copied
    // through, in line order, each once.
    std::vector<std::string> untranslated;
    // The words copied whole for holding bytes that are not valid UTF-8, as
    // written, in line order, each once.
    std::vector<std::string> not_utf8;
    Copied copied = Copied::kNothing;
    // What the translation could not keep of its source, as the engine's
    // check of each answer notes it ("the statement came out as a
    // command"), in line order, each once. A line with notes is reported
    // as a line with copied words is.
    std::vector<std::string> unchecked;
    // Words kept as written only because nothing showed whether they are a
    // name or words ("Paper Moon"), in line order, each once: reported, as
    // a reader should look at them.
    std::vector<std::string> kept_undecided;
    // Which path translated the line: "dictionary", "phrase-based",
    // "neural", "several sentences", "copied" (nothing of it was
    // translated) or "none" (nothing to translate).
    std::string path;
    std::vector<std::string> lexicon;
    // The first error an engine request of the line gave (a failing
    // engine, not a text it cannot translate); RESULT_SUCCESS when none
    // did. The text holds that request's source copied through.
    translating::offline::service::Result failure =
        translating::offline::service::RESULT_SUCCESS;

    // Whether there is anything to report: words copied through, or
    // something of the source the translation did not keep.
    bool reported() const {
      return copied != Copied::kNothing || !unchecked.empty() || !kept_undecided.empty();
    }
  };

  // `manager` holds the loaded packages and must outlive the translator;
  // `from` is the source language's code; with `lexicon` the senses of a
  // one-word text are listed too. `options` say where the line comes from
  // (a control's text or a catalogue entry and its format flags), which
  // decides what in it is an accelerator mark or a placeholder.
  LineTranslator(DictionaryManager* manager, const std::string& from,
                 bool lexicon, const InterfaceTextOptions& options = {});

  Result Translate(absl::string_view line);

 private:
  // Sentences of the line so far, and those translated.
  struct Counts {
    size_t sentences = 0;
    size_t translated = 0;
  };

  // Translates the line as written, character class by character class.
  Result TranslateAsWritten(absl::string_view line);
  // Translates a stretch of text that holds no character of no text, into
  // `result`: as the engine reads it, with what it copied written back as
  // the source wrote it.
  void TranslateStretch(absl::string_view text, Result* result,
                        Counts* counts);
  // Translates a stretch of text, sentence by sentence, into `result`.
  void TranslateText(absl::string_view text, Result* result, Counts* counts);
  // The translation of one request, or false when nothing translated it.
  bool TranslatePiece(absl::string_view piece, Result* result,
                      std::string* translation);

  DictionaryManager* const manager_;
  const bool lexicon_;
  // The source language's code ("en", "de").
  const std::string from_;
  i18n::languages::Language language_;
  std::vector<std::pair<int, SentenceSplitter::RangeType>> ranges_;
  translating::offline::service::TranslateRequest request_;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LINETRANSLATOR_H_
