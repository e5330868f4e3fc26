#include "nlp/kelp/components/segmentation/mobile/word_segmenter.h"

namespace nlp_kelp {
namespace mobile {

std::unique_ptr<WordSegmenterInterface> NewSegmenterForTranslate() {
  auto* registry = util_registration::internal::GetRegistry<
      WordSegmenterRegisterer::Creator>();
  if (!registry->Contains(kSegmenterForTranslateName)) return nullptr;
  auto* creator = static_cast<WordSegmenterRegisterer::Creator*>(
      registry->Lookup(kSegmenterForTranslateName).object);
  return std::unique_ptr<WordSegmenterInterface>(creator->Run());
}

}  // namespace mobile
}  // namespace nlp_kelp
