// The word segmenter of the universal preprocessor for Chinese, Japanese,
// Korean and Thai: a process-wide wrapper around the toolkit's segmenter
// for translation. It is also registered, as one shared instance, under
// "CHINESE_KELP_SLIM", "JAPANESE_KELP_SLIM", "KOREAN_KELP_SLIM" and
// "THAI_KELP_SLIM" in the registry of SegmenterInterfaceRegisterer; the
// registry's creators return that instance, which callers do not own.
#ifndef NLP_PREPROC_UPP2_KELP_SLIM_SEGMENTER_H_
#define NLP_PREPROC_UPP2_KELP_SLIM_SEGMENTER_H_

#include <memory>
#include <string>
#include <vector>

#include "base/callback.h"
#include "nlp/kelp/components/segmentation/mobile/word_segmenter.h"

namespace nlp {
namespace universal_preprocessor {

// The process-wide instance of T, created on first use under a once-only
// guard and never destroyed.
template <typename T>
struct Singleton {
  static T* get() {
    static T* const instance = new T;
    return instance;
  }
};

class SegmenterInterface {
 public:
  virtual ~SegmenterInterface() = default;
  // Replaces `*tokens` by the words of `text`, in order.
  virtual void Segment(const std::string& text,
                       std::vector<std::string>* tokens) const = 0;
};

struct SegmenterInterfaceRegisterer {
  using Creator = ResultCallback<SegmenterInterface*>;
};

class KELPSlimSegmenter : public SegmenterInterface {
 public:
  // Over the registered segmenter for translation. Without one, Segment
  // finds no words (an error says so once); a segmenter whose model did not
  // load stops the process.
  KELPSlimSegmenter();
  // Over `segmenter` (may be null); for tests.
  explicit KELPSlimSegmenter(
      std::unique_ptr<nlp_kelp::mobile::WordSegmenterInterface> segmenter);
  ~KELPSlimSegmenter() override;

  void Segment(const std::string& text,
               std::vector<std::string>* tokens) const override;

  // False when no word segmenter is registered.
  bool has_segmenter() const { return segmenter_ != nullptr; }

 private:
  std::unique_ptr<nlp_kelp::mobile::WordSegmenterInterface> segmenter_;
};

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_KELP_SLIM_SEGMENTER_H_
