// A source of model files by name, for models whose bytes are already in
// memory (a package's mapped files). The bytes a provider hands out must
// stay valid and unchanged for as long as the provider lives.
#ifndef I18N_INPUT_TRANSLITERATION_API_CONTENT_PROVIDER_INTERFACE_H_
#define I18N_INPUT_TRANSLITERATION_API_CONTENT_PROVIDER_INTERFACE_H_

#include <string>

#include "absl/strings/string_view.h"

namespace i18n_input {
namespace transliteration {
namespace proto {
class HmmDecoderOptions;
}  // namespace proto

class ContentProviderInterface {
 public:
  virtual ~ContentProviderInterface() = default;

  // The bytes of the file `name`; empty when it is unknown.
  virtual absl::string_view GetContent(absl::string_view name) const = 0;
  // Stores the bytes of a file. Providers that store nothing keep the
  // default, which stops the process.
  virtual void SetContent(const std::string& name, const std::string& content);
  // Reads the data scheme, every data file it lists and the setting scheme
  // of an HMM model from `options.data_dir` through the file library and
  // stores each with SetContent under its name; a data path that starts
  // with "/" is read below the directory too. False when a file cannot be
  // read, the data scheme does not parse or a data path leaves the
  // directory.
  virtual bool SetHmmDecoderData(const proto::HmmDecoderOptions& options);
};

}  // namespace transliteration
}  // namespace i18n_input

#endif  // I18N_INPUT_TRANSLITERATION_API_CONTENT_PROVIDER_INTERFACE_H_
