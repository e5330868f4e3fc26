#include "nlp/sweet/translit/api/translit_model_front.h"

#include <map>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "nlp/sweet/translit/api/translit_model_interface.h"
#include "translating/offline/stashbox/file_handle.h"
#include "util/registration/registerer.h"

namespace translit {
namespace api {
namespace {

using LanguageTable = std::map<std::string, std::string, std::less<>>;

const LanguageTable& LangIdToEngine() {
  static const LanguageTable* const kLangIdToEngine = new LanguageTable{
      {"ar", "FSTTransliterateModel"},    {"bg", kICUEngineName},
      {"bn", "FSTTransliterateModel"},    {"el", "FSTTransliterateModel"},
      {"gu", "FSTTransliterateModel"},    {"hi", "FSTTransliterateModel"},
      {"ja", "YomiraTransliterateModel"}, {"ka", kICUEngineName},
      {"kk", kICUEngineName},             {"kn", "FSTTransliterateModel"},
      {"ko", "HMMTransliterateModel"},    {"ky", kICUEngineName},
      {"mn", kICUEngineName},             {"mr", "FSTTransliterateModel"},
      {"ru", kICUEngineName},             {"sr", kICUEngineName},
      {"ta", "FSTTransliterateModel"},    {"te", "FSTTransliterateModel"},
      {"th", "FSTTransliterateModel"},    {"uk", kICUEngineName},
      {"ur", "FSTTransliterateModel"},    {"zh", "HMMTransliterateModel"},
  };
  return *kLangIdToEngine;
}

const LanguageTable& LangIdToICUId() {
  static const LanguageTable* const kLangIdToICUId = new LanguageTable{
      {"bg", "Bulgarian-Latin/BGN; Any-Latin"},
      {"ka", "Georgian-Latin/BGN; Any-Latin"},
      {"kk", "Kazakh-Latin/BGN; Any-Latin"},
      {"ky", "Kirghiz-Latin/BGN; Any-Latin"},
      {"mn", "Mongolian-Latin/BGN; Any-Latin"},
      {"ru", "Russian-Latin/BGN; Any-Latin"},
      {"sr", "Serbian-Latin/BGN; Any-Latin"},
      {"uk", "Ukrainian-Latin/BGN; Any-Latin"},
  };
  return *kLangIdToICUId;
}

const std::string* Find(const LanguageTable& table,
                        absl::string_view language) {
  auto it = table.find(language);
  return it == table.end() ? nullptr : &it->second;
}

util_registration::internal::Registry* EngineRegistry() {
  return util_registration::internal::GetRegistry<
      TranslitModelInterfaceRegisterer::Creator>();
}

// Steps 1 and 2 of creation: the language's engine must be known and
// linked.
bool CanCreate(const std::string& language) {
  const std::string* engine = FindTranslitEngineName(language);
  if (engine == nullptr) {
    LOG(WARNING) << "Language: " << language << " is not supported.";
    return false;
  }
  if (!EngineRegistry()->Contains(*engine)) {
    LOG(WARNING) << "Transliteration model: " << *engine
                 << " is not supported. Check if the library is linked.";
    return false;
  }
  return true;
}

absl::StatusOr<std::unique_ptr<TranslitModel>> Finish(
    std::unique_ptr<TranslitModel> front, const absl::Status& engine_status) {
  if (!engine_status.ok()) {
    LOG(ERROR) << engine_status.message();
    return engine_status;
  }
  return front;
}

absl::Status LanguageNotSupported(const std::string& language) {
  return absl::NotFoundError(
      absl::StrCat("no transliteration model for the language ", language));
}

}  // namespace

const std::string* FindTranslitEngineName(absl::string_view language) {
  return Find(LangIdToEngine(), language);
}

const std::string* FindTranslitICUId(absl::string_view language) {
  return Find(LangIdToICUId(), language);
}

absl::StatusOr<std::unique_ptr<TranslitModel>>
TranslitModelFront::CreateFromDirectory(const std::string& language,
                                        const std::string& model_directory,
                                        const std::string& rules) {
  if (!CanCreate(language)) return LanguageNotSupported(language);
  absl::Status engine_status;
  std::unique_ptr<TranslitModel> front(
      new TranslitModelFront(language, model_directory, rules, &engine_status));
  return Finish(std::move(front), engine_status);
}

absl::StatusOr<std::unique_ptr<TranslitModel>>
TranslitModelFront::CreateFromFiles(const std::string& language,
                                    FileMap files, const std::string& rules) {
  if (!CanCreate(language)) return LanguageNotSupported(language);
  absl::Status engine_status;
  std::unique_ptr<TranslitModel> front(
      new TranslitModelFront(language, files, rules, &engine_status));
  return Finish(std::move(front), engine_status);
}

TranslitModelFront::TranslitModelFront(const std::string& language,
                                       const std::string& model_directory,
                                       const std::string& rules,
                                       absl::Status* engine_status)
    : TranslitModelFront(language, /*from_files=*/false, model_directory,
                         FileMap(), rules, engine_status) {}

TranslitModelFront::TranslitModelFront(const std::string& language,
                                       const FileMap& files,
                                       const std::string& rules,
                                       absl::Status* engine_status)
    : TranslitModelFront(language, /*from_files=*/true, "", files, rules,
                         engine_status) {}

TranslitModelFront::TranslitModelFront(const std::string& language,
                                       bool from_files,
                                       absl::string_view model_directory,
                                       const FileMap& files,
                                       absl::string_view rules,
                                       absl::Status* engine_status)
    : lang_id_(language) {
  const std::string* engine = FindTranslitEngineName(lang_id_);
  CHECK(engine != nullptr)
      << "Failed to find transliteration engine for the language "
      << lang_id_;
  // The spec outlives the creator's call; a std::string keeps the ICU ID
  // NUL-terminated.
  std::string model_spec;
  TranslitModelConfig config;
  if (*engine == kICUEngineName) {
    const std::string* icu_id = FindTranslitICUId(lang_id_);
    CHECK(icu_id != nullptr)
        << "Failed to find ICU translit id for the language " << lang_id_;
    model_spec = *icu_id;
  } else if (!from_files) {
    model_spec = std::string(model_directory);
  } else {
    for (const auto& [name, handle] : files) {
      config.model_files.emplace(name, handle);
    }
  }
  config.model_spec = model_spec;
  auto* creator = static_cast<TranslitModelInterfaceRegisterer::Creator*>(
      EngineRegistry()->Lookup(*engine).object);
  auto model = creator->Run(lang_id_, config, rules);
  if (model.ok()) {
    model_ = std::move(model).value();
  } else if (engine_status != nullptr) {
    *engine_status = model.status();
  }
}

TranslitModelFront::~TranslitModelFront() = default;

std::string TranslitModelFront::GetTransliteration(const std::string& text) {
  // Korean alone is post-processed; Chinese shares its engine but not this.
  return model_->GetTransliteration(text, /*post_process=*/lang_id_ == "ko");
}

std::unique_ptr<TranslitModel> TranslitModel::Create(
    const std::string& language) {
  const std::string* engine = FindTranslitEngineName(language);
  if (engine == nullptr || *engine != kICUEngineName) {
    LOG(WARNING) << "Language: '" << language << "' is not supported by ICU";
    return nullptr;
  }
  return Create(language, std::string(), std::string());
}

namespace {

const bool kFrontRegistered = [] {
  TranslitModelProvider provider;
  provider.create_from_directory = &TranslitModelFront::CreateFromDirectory;
  provider.create_from_files = [](const std::string& language,
                                  TranslitModel::FileMap files,
                                  const std::string& rules) {
    return TranslitModelFront::CreateFromFiles(language, std::move(files),
                                               rules);
  };
  provider.is_language_supported = [](const std::string& language) {
    return FindTranslitEngineName(language) != nullptr;
  };
  provider.is_model_files_needed = [](const std::string& language) {
    const std::string* engine = FindTranslitEngineName(language);
    return engine == nullptr || *engine != kICUEngineName;
  };
  RegisterTranslitModelProvider(std::move(provider));
  return true;
}();

}  // namespace
}  // namespace api
}  // namespace translit
