// The only file that includes SentencePiece's header, which clashes with
// Abseil: no Abseil header may be included here. Built into a module of its
// own (see sentencepiece_model.cc for why).
#include "platform/sentencepiece/sentencepiece_shim.h"

#include <sentencepiece_processor.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
namespace sentencepiece {
namespace {

using ::sentencepiece::ImmutableSentencePieceText;
using ::sentencepiece::SentencePieceProcessor;

void SetResult(const ::sentencepiece::util::Status& status, Result* result) {
  result->code = status.ok() ? 0 : static_cast<int>(status.code());
  result->message = status.ok() ? "" : status.message();
}

void* Create() { return new SentencePieceProcessor(); }

void Destroy(void* processor) {
  delete static_cast<SentencePieceProcessor*>(processor);
}

void Load(void* processor, const char* data, size_t size, Result* result) {
  SetResult(static_cast<SentencePieceProcessor*>(processor)
                ->LoadFromSerializedProto(std::string_view(data, size)),
            result);
}

void SetEncodeExtraOptions(void* processor, const std::string& options,
                           Result* result) {
  SetResult(static_cast<SentencePieceProcessor*>(processor)
                ->SetEncodeExtraOptions(options),
            result);
}

void Encode(const void* processor, const std::string& text,
            std::vector<EncodedPiece>* pieces, Result* result) {
  pieces->clear();
  ImmutableSentencePieceText spt;
  SetResult(static_cast<const SentencePieceProcessor*>(processor)
                ->Encode(text, spt.mutable_proto()),
            result);
  if (!result->ok()) return;
  pieces->resize(spt.pieces_size());
  for (size_t i = 0; i < spt.pieces_size(); ++i) {
    const auto piece = spt.pieces(static_cast<int>(i));
    (*pieces)[i].surface = piece.surface();
    (*pieces)[i].id = static_cast<int>(piece.id());
    (*pieces)[i].piece = piece.piece();
  }
}

void Decode(const void* processor, const std::vector<int>& ids,
            std::vector<DecodedPiece>* pieces, Result* result) {
  const auto* sp = static_cast<const SentencePieceProcessor*>(processor);
  pieces->clear();
  ImmutableSentencePieceText spt;
  SetResult(sp->Decode(ids, spt.mutable_proto()), result);
  if (!result->ok()) return;
  pieces->resize(spt.pieces_size());
  for (size_t i = 0; i < spt.pieces_size(); ++i) {
    const auto piece = spt.pieces(static_cast<int>(i));
    DecodedPiece& out = (*pieces)[i];
    out.surface = piece.surface();
    out.id = static_cast<int>(piece.id());
    out.is_unknown = sp->IsUnknown(out.id);
  }
}

int EosId(const void* processor) {
  return static_cast<const SentencePieceProcessor*>(processor)->eos_id();
}

constexpr ShimApi kApi = {Create, Destroy, Load, SetEncodeExtraOptions,
                          Encode, Decode,  EosId};

}  // namespace
}  // namespace sentencepiece
}  // namespace platform

extern "C" __attribute__((visibility("default")))
const platform::sentencepiece::ShimApi* LwSentencePieceShimApi() {
  return &platform::sentencepiece::kApi;
}
