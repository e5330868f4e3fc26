// The base of every transliteration engine: it cuts text into pieces, lets
// the override rules answer whole pieces, asks the engine for the others and
// joins the results. Engines register a creator under their engine name:
//
//   REGISTER_TRANSLIT_MODEL(MyEngine, "MyTransliterateModel");
#ifndef NLP_SWEET_TRANSLIT_API_TRANSLIT_MODEL_INTERFACE_H_
#define NLP_SWEET_TRANSLIT_API_TRANSLIT_MODEL_INTERFACE_H_

#include <memory>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "base/callback.h"
#include "util/registration/registerer.h"

namespace wordferry::device::mt::embedded {
class FileHandle;
}  // namespace wordferry::device::mt::embedded

namespace translit {
namespace api {

// What the front hands an engine's creator; valid only during the call.
struct TranslitModelConfig {
  using FileMap = absl::flat_hash_map<
      std::string,
      std::shared_ptr<const wordferry::device::mt::embedded::FileHandle>>;

  // The model directory, or the ICU transliterator ID for the ICU engine;
  // empty when the model files come as handles.
  absl::string_view model_spec;
  FileMap model_files;
};

// Exact source-to-target answers for whole pieces.
class TransliterateRapidResponse {
 public:
  // Fails when the bytes do not parse as TransliterateRapidResponseRules
  // (invalid UTF-8 included) or repeat a source.
  static absl::StatusOr<std::unique_ptr<TransliterateRapidResponse>> Create(
      absl::string_view serialized_rules);

  // True, with `*target` set, when a rule's source equals `text`.
  bool ApplyRules(absl::string_view text, std::string* target) const;

 private:
  TransliterateRapidResponse() = default;

  absl::flat_hash_map<std::string, std::string> rules_;
};

class TranslitModelInterface {
 public:
  // `name` is the language code. Rules that cannot be built leave
  // init_status() failed; the engine's creator then refuses the engine.
  TranslitModelInterface(absl::string_view name,
                         const TranslitModelConfig& config,
                         absl::string_view rules);
  TranslitModelInterface(const TranslitModelInterface&) = delete;
  TranslitModelInterface& operator=(const TranslitModelInterface&) = delete;
  virtual ~TranslitModelInterface();

  // Pieces are separated by spaces only; their outputs come back joined by
  // single spaces. `post_process` is set for Korean.
  std::string GetTransliteration(const std::string& text,
                                 bool post_process) const;

  bool ApplyRapidResponse(const std::string& piece, std::string* out) const;
  // Joins an engine output of several space-separated parts into one word,
  // each part losing one trailing "_".
  std::string ApplyPostProcessing(const std::string& text) const;
  // One piece holding no space.
  virtual std::string ApplyModel(const std::string& piece) const = 0;
  // Whether ApplyModel can answer with anything but the piece itself. An
  // engine that cannot is not handed out, so that a caller's own
  // romanisation keeps its place.
  virtual bool CanTransliterate() const { return true; }

  const absl::Status& init_status() const { return init_status_; }

 private:
  std::unique_ptr<TransliterateRapidResponse> transliterate_rr_;
  absl::Status init_status_;
};

// FailedPrecondition: the language's engine cannot transliterate.
absl::Status CannotTransliterate(absl::string_view language);

struct TranslitModelInterfaceRegisterer {
  // Returns an engine the caller owns, or the engine's failure.
  using Creator = ResultCallback3<
      absl::StatusOr<std::unique_ptr<TranslitModelInterface>>,
      absl::string_view, const TranslitModelConfig&, absl::string_view>;
};

// The creator of `Engine`: constructs it and refuses it when its
// init_status() failed or it cannot transliterate.
template <typename Engine>
absl::StatusOr<std::unique_ptr<TranslitModelInterface>> CreateTranslitEngine(
    absl::string_view language, const TranslitModelConfig& config,
    absl::string_view rules) {
  auto engine = std::make_unique<Engine>(language, config, rules);
  if (!engine->init_status().ok()) return engine->init_status();
  if (!engine->CanTransliterate()) return CannotTransliterate(language);
  return std::unique_ptr<TranslitModelInterface>(std::move(engine));
}

}  // namespace api
}  // namespace translit

#define REGISTER_TRANSLIT_MODEL_CONCAT_(a, b) a##b
#define REGISTER_TRANSLIT_MODEL_TOKEN_(line) \
  REGISTER_TRANSLIT_MODEL_CONCAT_(kTranslitModelRegistration, line)
#define REGISTER_TRANSLIT_MODEL(Engine, name)                                \
  static const ::util_registration::internal::StaticRegistrationToken       \
      REGISTER_TRANSLIT_MODEL_TOKEN_(__LINE__) =                             \
          ::util_registration::internal::RegisterStatically<                 \
              ::translit::api::TranslitModelInterfaceRegisterer>(            \
              name, __FILE__,                                                \
              NewPermanentCallback(                                          \
                  &::translit::api::CreateTranslitEngine<Engine>))

#endif  // NLP_SWEET_TRANSLIT_API_TRANSLIT_MODEL_INTERFACE_H_
