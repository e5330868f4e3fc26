#include "nlp/preproc/upp2/kelp_slim_segmenter.h"

#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_join.h"
#include "util/registration/registerer.h"

namespace nlp {
namespace universal_preprocessor {

KELPSlimSegmenter::KELPSlimSegmenter()
    : KELPSlimSegmenter(nlp_kelp::mobile::NewSegmenterForTranslate()) {}

KELPSlimSegmenter::KELPSlimSegmenter(
    std::unique_ptr<nlp_kelp::mobile::WordSegmenterInterface> segmenter)
    : segmenter_(std::move(segmenter)) {
  if (segmenter_ == nullptr) {
    LOG(ERROR) << "No word segmenter registered ("
               << nlp_kelp::mobile::kSegmenterForTranslateName
               << "): Chinese, Japanese, Korean and Thai text is not cut into "
                  "words";
    return;
  }
  if (!segmenter_->is_valid()) {
    LOG(FATAL) << "Invalid segmenter: most likely, missing / corrupted model "
                  "data; "
               << "see earlier error logs";
  }
}

KELPSlimSegmenter::~KELPSlimSegmenter() = default;

void KELPSlimSegmenter::Segment(const std::string& text,
                                std::vector<std::string>* tokens) const {
  CHECK(tokens != nullptr);
  VLOG(2) << "Using KELP slim segmenter on text: " << text;
  tokens->clear();
  if (segmenter_ == nullptr) return;
  segmenter_->Tokenize(text, tokens);
  VLOG(2) << absl::StrJoin(*tokens, " ");
}

namespace {

SegmenterInterface* GetKELPSlimSegmenter() {
  return Singleton<KELPSlimSegmenter>::get();
}

util_registration::internal::StaticRegistrationToken Register(
    const char* name) {
  return util_registration::internal::RegisterStatically<
      SegmenterInterfaceRegisterer>(name, __FILE__,
                                    NewPermanentCallback(&GetKELPSlimSegmenter));
}

const auto kChinese = Register("CHINESE_KELP_SLIM");
const auto kJapanese = Register("JAPANESE_KELP_SLIM");
const auto kKorean = Register("KOREAN_KELP_SLIM");
const auto kThai = Register("THAI_KELP_SLIM");

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
