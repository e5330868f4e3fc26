// The process-wide current system dictionary codec.
#ifndef I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_CODEC_FACTORY_H_
#define I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_CODEC_FACTORY_H_

namespace i18n_yomira {
namespace dictionary {

class SystemDictionaryCodecInterface;

class SystemDictionaryCodecFactory {
 public:
  // The codec last set, or else an InternalSystemDictionaryCodec made on
  // first use (which then becomes the current one).
  static SystemDictionaryCodecInterface* GetCodec();
  // `codec` is not owned; set it before concurrent use.
  static void SetCodec(SystemDictionaryCodecInterface* codec);
};

}  // namespace dictionary
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_CODEC_FACTORY_H_
