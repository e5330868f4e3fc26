// The Japanese engine, "YomiraTransliterateModel": the reverse converter
// reads the text as hiragana over the model "model.data" (a tokenizer data
// set of a reverse dictionary), and a fixed table romanises the reading.
#ifndef NLP_SWEET_TRANSLIT_API_YOMIRA_TRANSLITERATE_MODEL_H_
#define NLP_SWEET_TRANSLIT_API_YOMIRA_TRANSLITERATE_MODEL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "nlp/sweet/translit/api/translit_model_interface.h"

namespace i18n_yomira {
class JapaneseReverseConverterInterface;
}  // namespace i18n_yomira

namespace translit {
namespace api {

class HiraganaToRomajiTranslitModel;

inline constexpr char kYomiraModelFileName[] = "model.data";
inline constexpr char kYomiraEngineName[] = "YomiraTransliterateModel";

class YomiraTransliterateModel : public TranslitModelInterface {
 public:
  // Loads "model.data" from the directory `config.model_spec`, or from the
  // handle of that name in `config.model_files` when the spec is empty. A
  // model that cannot be loaded leaves model_status() failed, and the
  // engine's creator refuses the engine.
  YomiraTransliterateModel(absl::string_view language,
                           const TranslitModelConfig& config,
                           absl::string_view rules);
  ~YomiraTransliterateModel() override;

  // The romanised reading of the piece; the piece itself when it has no
  // reading (empty, longer than the tokenizer takes).
  std::string ApplyModel(const std::string& piece) const override;

  const absl::Status& model_status() const { return model_status_; }

 private:
  absl::Status InitFromModelDir(absl::string_view directory);
  absl::Status InitFromFileHandle(const TranslitModelConfig::FileMap& files);
  // The converter over `size` bytes at `data`, which outlive it.
  absl::Status InitConverters(const char* data, size_t size);

  // The model's bytes when read from a directory.
  std::vector<uint8_t> model_data_;
  std::unique_ptr<i18n_yomira::JapaneseReverseConverterInterface>
      reverse_converter_;
  std::unique_ptr<HiraganaToRomajiTranslitModel> hiragana_converter_;
  // Keeps the model handle's bytes alive.
  TranslitModelConfig::FileMap model_files_;
  absl::Status model_status_;
};

// The registered creator: the engine, or why it could not be loaded.
absl::StatusOr<std::unique_ptr<TranslitModelInterface>>
CreateYomiraTransliterateModel(absl::string_view language,
                               const TranslitModelConfig& config,
                               absl::string_view rules);

}  // namespace api
}  // namespace translit

#endif  // NLP_SWEET_TRANSLIT_API_YOMIRA_TRANSLITERATE_MODEL_H_
