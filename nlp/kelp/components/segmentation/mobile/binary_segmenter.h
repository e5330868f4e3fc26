// The toolkit's word segmenter: cuts a text into words one character at a
// time. Before each character a small network decides whether a new word
// starts there; white space always separates words and never belongs to
// one. Its network, features and vocabularies come from the model provider
// named at construction.
#ifndef NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_BINARY_SEGMENTER_H_
#define NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_BINARY_SEGMENTER_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace nlp_kelp {
namespace mobile {

class BinarySegmenterImpl;
class Token;

class SegmenterInterface {
 public:
  virtual ~SegmenterInterface() = default;

  virtual bool is_valid() const = 0;
  // Replaces `*tokens` (deleting what it held) by the words of `text`, as
  // new tokens owned by the caller with `word`, `start` and `end` (byte
  // offsets, inclusive) set.
  virtual void Tokenize(absl::string_view text,
                        std::vector<Token*>* tokens) const = 0;
};

class BinarySegmenter : public SegmenterInterface {
 public:
  // Invalid for good, after an error report, when the provider or its
  // model is missing or does not set up.
  explicit BinarySegmenter(const std::string& provider_name);
  ~BinarySegmenter() override;
  BinarySegmenter(const BinarySegmenter&) = delete;
  BinarySegmenter& operator=(const BinarySegmenter&) = delete;

  bool is_valid() const override;
  // An invalid segmenter warns and gives no tokens; so does text that is
  // not valid UTF-8 by the segmenter's rule. Safe from several threads.
  void Tokenize(absl::string_view text,
                std::vector<Token*>* tokens) const override;

 private:
  const std::unique_ptr<BinarySegmenterImpl> impl_;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_BINARY_SEGMENTER_H_
