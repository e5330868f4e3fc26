// The word segmenter for Chinese, Japanese, Korean and Thai text, as the
// universal preprocessor reaches it. The segmenter itself (its model and
// word rules) registers a creator under kSegmenterForTranslateName from a
// static initialiser of its own library:
//
//   const auto kRegistration = util_registration::internal::RegisterStatically<
//       nlp_kelp::mobile::WordSegmenterRegisterer>(
//       nlp_kelp::mobile::kSegmenterForTranslateName, __FILE__,
//       NewPermanentCallback(&NewMySegmenter));
//
// and users create it with NewSegmenterForTranslate(), which answers null
// while nothing is registered.
#ifndef NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_WORD_SEGMENTER_H_
#define NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_WORD_SEGMENTER_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "base/callback.h"
#include "util/registration/registerer.h"

namespace nlp_kelp {
namespace mobile {

class WordSegmenterInterface {
 public:
  virtual ~WordSegmenterInterface() = default;

  // False when the model did not load; the loader has logged why.
  virtual bool is_valid() const = 0;
  // Appends the words of `text`, in order. Safe to call from several
  // threads at once.
  virtual void Tokenize(absl::string_view text,
                        std::vector<std::string>* words) const = 0;
};

struct WordSegmenterRegisterer {
  using Creator = ResultCallback<WordSegmenterInterface*>;
};

// The name the segmenter for translation registers under.
inline constexpr char kSegmenterForTranslateName[] = "SegmenterForTranslate";

// A new segmenter for translation, owned by the caller; null when none is
// registered.
std::unique_ptr<WordSegmenterInterface> NewSegmenterForTranslate();

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_WORD_SEGMENTER_H_
