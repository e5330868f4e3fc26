// A transliterator hands out the candidates of a text in its target
// language; the factory (transliterator_factory.h) makes them.
#ifndef I18N_INPUT_TRANSLITERATION_API_TRANSLITERATOR_INTERFACE_H_
#define I18N_INPUT_TRANSLITERATION_API_TRANSLITERATOR_INTERFACE_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace i18n_input {
namespace transliteration {

// One candidate with the engine's ranking score.
struct Result {
  std::string text;
  float score = 0;
};

// One thread at a time: a call changes the decoder's state.
class TransliteratorInterface {
 public:
  virtual ~TransliteratorInterface() = default;

  // The best candidate, or the empty string when there is none.
  virtual std::string Transliterate(absl::string_view text) = 0;
  // The best `count` candidates, best first; none for a negative count.
  virtual std::vector<Result> Transliterate(absl::string_view text,
                                            int count) = 0;
  // Whether a call can give a candidate at all; false when the decoder
  // behind it has nothing to decode with.
  virtual bool CanDecode() const { return true; }
};

}  // namespace transliteration
}  // namespace i18n_input

#endif  // I18N_INPUT_TRANSLITERATION_API_TRANSLITERATOR_INTERFACE_H_
