#include "platform/sentencepiece/sentencepiece_model.h"

#include <dlfcn.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/sentencepiece/sentencepiece_shim.h"

namespace platform {
namespace sentencepiece {
namespace {

// Debian's libsentencepiece carries its own, older copy of the protobuf
// runtime and exports it under the same symbol names as the system's
// libprotobuf-lite, which the program's own messages use. Linked normally,
// one copy would serve the other's callers and crash. The shim module that
// uses SentencePiece is therefore loaded with its own symbols first and
// kept out of the global scope.
struct Shim {
  const ShimApi* api = nullptr;
  std::string error;
};

const Shim& LoadShim() {
  static const Shim* const shim = [] {
    auto* loaded = new Shim();
#ifdef LW_SENTENCEPIECE_SANITIZER_BUILD
    // The sanitizer runtimes refuse RTLD_DEEPBIND.
    loaded->error = kSentencePieceUnavailable;
#else
    void* module = dlopen(LW_SENTENCEPIECE_SHIM_PATH,
                          RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (module == nullptr) {
      loaded->error = std::string("Cannot load SentencePiece: ") + dlerror();
      return loaded;
    }
    using ApiFunction = const ShimApi* (*)();
    const auto api_function = reinterpret_cast<ApiFunction>(
        dlsym(module, "LwSentencePieceShimApi"));
    if (api_function == nullptr) {
      loaded->error = std::string("Cannot load SentencePiece: ") + dlerror();
      return loaded;
    }
    loaded->api = api_function();
#endif
    return loaded;
  }();
  return *shim;
}

constexpr int kUnavailable = 14;

Result Unavailable() { return Result{kUnavailable, LoadShim().error}; }

}  // namespace

SentencePieceModel::SentencePieceModel()
    : api_(LoadShim().api),
      processor_(api_ == nullptr ? nullptr : api_->create()) {}

SentencePieceModel::~SentencePieceModel() {
  if (processor_ != nullptr) api_->destroy(processor_);
}

Result SentencePieceModel::LoadFromSerializedProto(const char* data,
                                                   size_t size) {
  if (processor_ == nullptr) return Unavailable();
  Result result;
  api_->load(processor_, data, size, &result);
  return result;
}

Result SentencePieceModel::SetEncodeExtraOptions(const std::string& options) {
  if (processor_ == nullptr) return Unavailable();
  Result result;
  api_->set_encode_extra_options(processor_, options, &result);
  return result;
}

Result SentencePieceModel::Encode(const std::string& text,
                                  std::vector<EncodedPiece>* pieces) const {
  pieces->clear();
  if (processor_ == nullptr) return Unavailable();
  Result result;
  api_->encode(processor_, text, pieces, &result);
  return result;
}

Result SentencePieceModel::Decode(const std::vector<int>& ids,
                                  std::vector<DecodedPiece>* pieces) const {
  pieces->clear();
  if (processor_ == nullptr) return Unavailable();
  Result result;
  api_->decode(processor_, ids, pieces, &result);
  return result;
}

int SentencePieceModel::EosId() const {
  return processor_ == nullptr ? -1 : api_->eos_id(processor_);
}

}  // namespace sentencepiece
}  // namespace platform
