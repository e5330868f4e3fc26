// The entry points of the SentencePiece shim module, which is loaded at run
// time (see sentencepiece_model.cc). Standard types only.
#ifndef PLATFORM_SENTENCEPIECE_SENTENCEPIECE_SHIM_H_
#define PLATFORM_SENTENCEPIECE_SENTENCEPIECE_SHIM_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/sentencepiece/sentencepiece_model.h"

namespace platform {
namespace sentencepiece {

struct ShimApi {
  void* (*create)();
  void (*destroy)(void* processor);
  void (*load)(void* processor, const char* data, size_t size, Result* result);
  void (*set_encode_extra_options)(void* processor, const std::string& options,
                                   Result* result);
  void (*encode)(const void* processor, const std::string& text,
                 std::vector<EncodedPiece>* pieces, Result* result);
  void (*decode)(const void* processor, const std::vector<int>& ids,
                 std::vector<DecodedPiece>* pieces, Result* result);
  int (*eos_id)(const void* processor);
};

}  // namespace sentencepiece
}  // namespace platform

// The one exported symbol of the module.
extern "C" const platform::sentencepiece::ShimApi* LwSentencePieceShimApi();

#endif  // PLATFORM_SENTENCEPIECE_SENTENCEPIECE_SHIM_H_
