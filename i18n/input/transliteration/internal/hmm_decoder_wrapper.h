// The decoder wrapper of HMM_DECODER models, registered as
// "HmmDecoderWrapper": every model appended to it is enrolled into one input
// engine factory under the engine id "<source>-<target>", from its directory
// or from a content provider's bytes.
#ifndef I18N_INPUT_TRANSLITERATION_INTERNAL_HMM_DECODER_WRAPPER_H_
#define I18N_INPUT_TRANSLITERATION_INTERNAL_HMM_DECODER_WRAPPER_H_

#include <memory>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_factory.h"
#include "i18n/input/transliteration/api/content_provider_interface.h"
#include "i18n/input/transliteration/api/decoder_wrapper_interface.h"
#include "i18n/input/transliteration/api/transliterator_config.pb.h"
#include "i18n/input/transliteration/api/transliterator_interface.h"

namespace i18n_input {
namespace transliteration {

inline constexpr char kHmmDecoderWrapperName[] = "HmmDecoderWrapper";
// Every engine and setting scheme of the wrapper belongs to this user.
inline constexpr char kHmmDecoderUserId[] = "default_user_id";
// The data-scheme format version the input engine reads.
inline constexpr int kHmmEngineDataSchemeVersion = 2;

class HmmDecoderWrapper : public DecoderWrapperInterface {
 public:
  // `content_provider` (not owned, may be null) must outlive the wrapper:
  // data enrolled from it is not copied.
  explicit HmmDecoderWrapper(const ContentProviderInterface* content_provider);

  bool AppendModel(const proto::TransliteratorConfig& config) override;
  // An engine is made even when no model was enrolled for the pair.
  std::unique_ptr<TransliteratorInterface> CreateTransliterator(
      absl::string_view source_language,
      absl::string_view target_language) override;

 private:
  // True without a data scheme; otherwise enrols each data entry over the
  // provider's bytes, going on after a failed entry.
  bool EnrollDataSchemeByContentProvider(
      const proto::HmmDecoderOptions& options);
  bool AppendModelFromContentProvider(const proto::HmmDecoderOptions& options,
                                      const std::string& engine_id);
  bool AppendModelFromDirectory(const proto::HmmDecoderOptions& options,
                                const std::string& engine_id);

  engine::hmm::HmmEngineFactory factory_;
  const ContentProviderInterface* const content_provider_;
};

}  // namespace transliteration
}  // namespace i18n_input

#endif  // I18N_INPUT_TRANSLITERATION_INTERNAL_HMM_DECODER_WRAPPER_H_
