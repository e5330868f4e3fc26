// Model files of a package, served by name from its mapped file handles.
#ifndef NLP_SWEET_TRANSLIT_API_CONTENT_PROVIDER_BY_FILE_HANDLE_H_
#define NLP_SWEET_TRANSLIT_API_CONTENT_PROVIDER_BY_FILE_HANDLE_H_

#include "absl/strings/string_view.h"
#include "i18n/input/transliteration/api/content_provider_interface.h"
#include "nlp/sweet/translit/api/translit_model_interface.h"

namespace translit {
namespace api {

class ContentProviderByFileHandle
    : public i18n_input::transliteration::ContentProviderInterface {
 public:
  // Shares the handles, so their bytes live as long as the provider.
  explicit ContentProviderByFileHandle(TranslitModelConfig::FileMap files);

  // A view of the handle's bytes; empty for a name without a handle.
  absl::string_view GetContent(absl::string_view name) const override;

 private:
  const TranslitModelConfig::FileMap file_handles_;
};

}  // namespace api
}  // namespace translit

#endif  // NLP_SWEET_TRANSLIT_API_CONTENT_PROVIDER_BY_FILE_HANDLE_H_
