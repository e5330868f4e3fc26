#include "nlp/sweet/translit/api/fst_translit_model.h"

#include <exception>
#include <utility>

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "file/path/path.h"
#include "inputmethod/keyboard/lm/translit/fst_transliterator.h"
#include "inputmethod/keyboard/lm/translit/vector_fst_reader.h"
#include "util/registration/registerer.h"
#include "wordferry/device/mt/embedded/file_handle.h"

namespace translit {
namespace api {
namespace {

using nlp_fst_grammar::FstTransliterator;

absl::Status NotInitialized() {
  return absl::InvalidArgumentError("Failed to initialize FST transliterator");
}

}  // namespace

FSTTransliterateModel::FSTTransliterateModel(absl::string_view language,
                                             const TranslitModelConfig& config,
                                             absl::string_view rules)
    : TranslitModelInterface(language, config, rules) {
  // Bad override rules refuse the engine before the model is read.
  if (!init_status().ok()) return;
  model_status_ = config.model_spec.empty()
                      ? InitFromFileHandle(config.model_files)
                      : InitFromModelDir(config.model_spec);
}

FSTTransliterateModel::~FSTTransliterateModel() = default;

absl::StatusOr<std::unique_ptr<TranslitModelInterface>>
FSTTransliterateModel::Create(absl::string_view language,
                              const TranslitModelConfig& config,
                              absl::string_view rules) {
  auto engine = std::make_unique<FSTTransliterateModel>(language, config, rules);
  if (!engine->init_status().ok()) return engine->init_status();
  if (!engine->model_status().ok()) return engine->model_status();
  return std::unique_ptr<TranslitModelInterface>(std::move(engine));
}

absl::Status FSTTransliterateModel::InitFromModelDir(
    absl::string_view directory) {
  const std::string path = file::JoinPath(directory, kFSTModelFileName);
  try {
    fst_transliterator_ = FstTransliterator::Create(
        path, nlp_fst_grammar::kDefaultEndOfWordSymbol,
        nlp_fst_grammar::kDefaultOOVSymbol, /*allow_word_split=*/false,
        /*pass_through_unknown=*/false);
  } catch (const std::exception& e) {
    LOG(ERROR) << "Cannot read " << path << ": " << e.what();
  }
  if (fst_transliterator_ == nullptr) return NotInitialized();
  return absl::OkStatus();
}

absl::Status FSTTransliterateModel::InitFromFileHandle(
    const TranslitModelConfig::FileMap& files) {
  auto it = files.find(kFSTModelFileName);
  if (it == files.end()) {
    return absl::NotFoundError(
        absl::StrCat("Map key not found: ", kFSTModelFileName));
  }
  const std::shared_ptr<const wordferry::device::mt::embedded::FileHandle>&
      handle = it->second;
  std::unique_ptr<fst::StdVectorFst> model;
  if (handle != nullptr) {
    model = nlp_fst_grammar::ReadStdVectorFst(
        absl::string_view(static_cast<const char*>(handle->data()),
                          handle->length()),
        "<unspecified>");
  }
  if (model == nullptr) {
    return absl::InvalidArgumentError(
        "Failed to convert file handle to nlp_fst::StdVectorFst");
  }
  // As the directory form refuses it: its searches would never end.
  if (nlp_fst_grammar::HasNegativeOutputEpsilonCycle(*model)) {
    LOG(ERROR) << "FST model: a cycle that reads nothing has a negative "
                  "weight";
    return NotInitialized();
  }
  try {
    fst_transliterator_ = FstTransliterator::Create(
        std::move(model), nlp_fst_grammar::kDefaultEndOfWordSymbol,
        nlp_fst_grammar::kDefaultOOVSymbol, /*allow_word_split=*/false,
        /*pass_through_unknown=*/false);
  } catch (const std::exception& e) {
    LOG(ERROR) << "Cannot prepare the FST model: " << e.what();
  }
  if (fst_transliterator_ == nullptr) return NotInitialized();
  model_files_.emplace(kFSTModelFileName, handle);
  return absl::OkStatus();
}

std::string FSTTransliterateModel::ApplyModel(const std::string& piece) const {
  nlp_fst_grammar::WeightedTransliteration result;
  bool decoded = false;
  try {
    decoded = fst_transliterator_->TransliterateString(
        piece, &result, /*prune_threshold=*/0.0, /*per_word_nbest=*/-1,
        /*threads=*/1);
  } catch (const std::exception& e) {
    LOG(ERROR) << "FST transliteration failed: " << e.what();
  }
  if (decoded) return result.transliteration;
  VLOG(1) << piece << " doesn't have decoded results for fst model.";
  return piece;
}

namespace {

const util_registration::internal::StaticRegistrationToken
    kFSTEngineRegistration = util_registration::internal::RegisterStatically<
        TranslitModelInterfaceRegisterer>(
        kFSTEngineName, "nlp/sweet/translit/api/fst_translit_model.h",
        NewPermanentCallback(&FSTTransliterateModel::Create));

}  // namespace
}  // namespace api
}  // namespace translit
