// Kept tokens as opaque stand-ins. Where a text enters the engine, each
// token that is no word (keptwords.h: an address, path, file name,
// identifier, key combination, joined name; code in backticks whole),
// with a pair of quotes or brackets right around it (EnclosingPairs), is
// replaced by one private-use character that the text does not hold: of
// the basic plane, and of the supplementary planes where the text holds
// those. The rules below (a frame's first capital, the negation retry,
// accelerator marks, labels, the sentence path) then never read its
// letters, and the translation gets each token back byte for
// byte. The same stand-ins serve the localiser's fitting of a translation
// to its source's form.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_KEPTSTANDINS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_KEPTSTANDINS_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/interfacetext.h"

namespace translating::native_app::mergeddict {

// Whether `word` is one character of the range the stand-ins take: a kept
// token to the rules that read words (a label's noun kept as written).
bool IsStandInShaped(absl::string_view word);

class KeptStandIns {
 public:
  // The kept tokens of `text` behind their stand-ins: the kept words the
  // interface pass keeps inside their runs (FindProtectedSpans), each with
  // the quotes or brackets that pair right around it; a word that holds
  // the text's accelerator mark is no kept token.
  static KeptStandIns Of(absl::string_view text,
                         const InterfaceTextOptions& options = {});
  // The same of a text whose protected spans another reader may have
  // found already.
  static KeptStandIns Of(const ProtectedSpans& found);

  // The text holds no token; text() is the text as given.
  bool empty() const { return tokens_.empty() && left_.empty(); }
  // How many tokens stand-ins hide.
  size_t size() const { return tokens_.size(); }
  // The text with its stand-ins.
  const std::string& text() const { return text_; }
  // The tokens as written, in the order of the text.
  const std::vector<std::string>& tokens() const { return tokens_; }

  // The translation with each stand-in replaced by its token; none where a
  // stand-in is missing or stands more than once.
  absl::optional<std::string> Restore(absl::string_view translation) const;
  // Each stand-in found in `text` replaced by its token, as often as it
  // stands (a word the engine reports, a transliteration).
  std::string RestoreFound(absl::string_view text) const;
  // Whether `word` is one stand-in alone.
  bool IsStandIn(absl::string_view word) const;
  // A translation of the text as given, its tokens among its words (the
  // fall-back where a stand-in was lost): each token that it holds only in
  // other letter cases written as in the text ("Notes.txt" is
  // "notes.txt" again).
  std::string WithTokensAsWritten(absl::string_view translation) const;

 private:
  static std::string KeepCaseOfTokens(absl::string_view translation,
                                      const std::vector<std::string>& tokens);

  // The index of the stand-in at `at` (its length in `*length`), or -1.
  int StandInAt(absl::string_view text, size_t at, size_t* length) const;

  std::string text_;
  std::vector<std::string> tokens_;
  // The code point of each token's stand-in.
  std::vector<char32_t> stand_ins_;
  // Tokens past the last free stand-in, left in the text.
  std::vector<std::string> left_;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_KEPTSTANDINS_H_
