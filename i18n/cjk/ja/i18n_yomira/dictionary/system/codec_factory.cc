#include "i18n/cjk/ja/i18n_yomira/dictionary/system/codec_factory.h"

#include <atomic>

#include "i18n/cjk/ja/i18n_yomira/dictionary/system/codec.h"

namespace i18n_yomira {
namespace dictionary {
namespace {

std::atomic<SystemDictionaryCodecInterface*> current_codec{nullptr};

}  // namespace

SystemDictionaryCodecInterface* SystemDictionaryCodecFactory::GetCodec() {
  SystemDictionaryCodecInterface* codec = current_codec.load();
  if (codec != nullptr) return codec;
  static InternalSystemDictionaryCodec* const default_codec =
      new InternalSystemDictionaryCodec();
  // Keep a codec set meanwhile by another thread.
  current_codec.compare_exchange_strong(codec, default_codec);
  return current_codec.load();
}

void SystemDictionaryCodecFactory::SetCodec(
    SystemDictionaryCodecInterface* codec) {
  current_codec.store(codec);
}

}  // namespace dictionary
}  // namespace i18n_yomira
