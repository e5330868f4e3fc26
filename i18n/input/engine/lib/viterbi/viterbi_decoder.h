// The Viterbi decoder as its users hold it: an interface whose operations
// reach an owned search, made by Initialize with a positive n-best size.
// Without one every operation does nothing and reports nothing.
#ifndef I18N_INPUT_ENGINE_LIB_VITERBI_VITERBI_DECODER_H_
#define I18N_INPUT_ENGINE_LIB_VITERBI_VITERBI_DECODER_H_

#include <memory>
#include <vector>

#include "i18n/input/engine/lib/viterbi/node.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder_delegate.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder_impl.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder_options.h"

namespace i18n_input {
namespace engine {
namespace lib {
namespace viterbi {

template <typename State>
class ViterbiDecoder {
 public:
  ViterbiDecoder() = default;
  ViterbiDecoder(const ViterbiDecoder&) = delete;
  ViterbiDecoder& operator=(const ViterbiDecoder&) = delete;
  virtual ~ViterbiDecoder() = default;

  // Replaces the search, dropping every node. An n-best size of 0 or less,
  // or no delegate, leaves none. The delegate must outlive the decoder.
  virtual void Initialize(const ViterbiDecoderOptions& options,
                          ViterbiDecoderDelegate<State>* delegate) {
    impl_.reset();
    if (options.n_best_size > 0 && delegate != nullptr) {
      impl_ = std::make_unique<ViterbiDecoderImpl<State>>(options, delegate);
    }
  }
  // Takes the delegate's n-gram order and history mode again.
  virtual void RefreshData() {
    if (impl_ != nullptr) impl_->RefreshData();
  }
  virtual void ResetFrom(int vertex) {
    if (impl_ != nullptr) impl_->ResetFrom(vertex);
  }
  virtual void AddState(int start, int end, const State* state) {
    if (impl_ != nullptr) impl_->AddState(start, end, state);
  }
  virtual void FinishAddState(int vertex) {
    if (impl_ != nullptr) impl_->FinishAddState(vertex);
  }
  // Replaces `paths` by the best paths ending at the vertex.
  virtual void GetBestPaths(int vertex, std::vector<Path<State>>* paths) const {
    paths->clear();
    AppendBestPaths(vertex, paths);
  }
  virtual void AppendBestPaths(int vertex,
                               std::vector<Path<State>>* paths) const {
    if (impl_ != nullptr) impl_->AppendBestPaths(vertex, paths);
  }
  virtual bool HasBestPathEndAt(int vertex) const {
    return impl_ != nullptr && impl_->HasBestPathEndAt(vertex);
  }

 private:
  std::unique_ptr<ViterbiDecoderImpl<State>> impl_;
};

}  // namespace viterbi
}  // namespace lib
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_VITERBI_VITERBI_DECODER_H_
