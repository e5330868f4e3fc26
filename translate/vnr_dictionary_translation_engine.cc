// The production translation engine: one package-engine DictionaryManager
// per translator, registered as the engine factory when the library loads.
// A text to split into sentences (translateText's) is read as the
// command-line translator reads a line, by the same code: a control's text
// or a catalogue entry comes out as lingoweave-translate writes it.
#include <memory>
#include <string>

#include "translate/vnr_translation_engine.h"
#include "translating/native_app/dictionary/dictionarymanager.h"
#include "translating/native_app/dictionary/interfacetext.h"
#include "translating/native_app/dictionary/linetranslator.h"

namespace {

namespace service = ::translating::offline::service;
using ::translating::native_app::mergeddict::InterfaceTextOptions;
using ::translating::native_app::mergeddict::LineTranslator;

class DictionaryTranslationEngine : public VNRTranslationEngine {
 public:
  int LoadDictionary(const service::DictSpec& spec) override {
    source_language_ = spec.source_language();
    return manager_.LoadDictionary(spec);
  }
  int LoadDictionaryBridged(const service::DictSpec& intoEnglish,
                            const service::DictSpec& outOfEnglish) override {
    source_language_ = intoEnglish.source_language();
    return manager_.LoadDictionaryBridged(intoEnglish, outOfEnglish);
  }
  service::TranslateResponse DoTranslate(const service::TranslateRequest& request) override {
    if (!request.split_into_sentences()) return manager_.DoTranslate(request);
    InterfaceTextOptions options;
    options.interface_string = request.interface_string();
    options.format_flags.assign(request.format_flags().begin(), request.format_flags().end());
    options.kept_names.assign(request.kept_names().begin(), request.kept_names().end());
    LineTranslator lines(&manager_, source_language_, /*lexicon=*/false, options);
    LineTranslator::Result line = lines.Translate(request.text());
    service::TranslateResponse response;
    response.set_result(line.failure);
    response.set_translation(std::move(line.text));
    auto* info = response.mutable_execution_info();
    for (std::string& word : line.untranslated) info->add_untranslated(std::move(word));
    for (std::string& word : line.not_utf8) info->add_untranslated(std::move(word));
    for (std::string& note : line.unchecked) info->add_unchecked(std::move(note));
    for (std::string& word : line.kept_undecided) info->add_kept_undecided(std::move(word));
    return response;
  }

 private:
  translating::native_app::mergeddict::DictionaryManager manager_;
  // The language of the loaded texts, which decides where sentences end.
  std::string source_language_;
};

}  // namespace

std::unique_ptr<VNRTranslationEngine> VNRCreateDictionaryTranslationEngine() {
  return std::make_unique<DictionaryTranslationEngine>();
}

namespace {

const bool dictionary_engine_registered = [] {
  VNRRegisterTranslationEngineFactory(VNRCreateDictionaryTranslationEngine);
  return true;
}();

}  // namespace
