#include "translating/native_app/dictionary/dictionarymanager.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "service_messages/dict_spec_util.h"
#include "translating/native_app/dictionary/mergeddict.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"

namespace translating::native_app::mergeddict {

using ::translating::offline::service::DictSpec;
using ::translating::offline::service::TranslateRequest;
using ::translating::offline::service::TranslateResponse;

DictionaryManager::DictionaryManager() = default;
DictionaryManager::~DictionaryManager() = default;

int DictionaryManager::LoadDictionaryUnsafe(const DictSpec& spec, int slot) {
  std::shared_ptr<MergedDictionary>& held = slots_[slot];
  if (held != nullptr &&
      translating::offline::service::DictSpecEquivalent(held->spec(), spec)) {
    return 0;
  }
  UnloadDictionaryUnsafe(slot);
  held = std::make_shared<MergedDictionary>(spec);
  const int result = held->LoadExistingFiles();
  if (result != 0) UnloadDictionaryUnsafe(slot);
  return result;
}

int DictionaryManager::LoadDictionary(const DictSpec& spec) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int result = LoadDictionaryUnsafe(spec, 0);
  bridged_ = false;
  loaded_ = result == 0;
  return result;
}

int DictionaryManager::LoadDictionaryBridged(const DictSpec& to_english,
                                             const DictSpec& from_english) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  int result = LoadDictionaryUnsafe(to_english, 0);
  if (result == 0) result = LoadDictionaryUnsafe(from_english, 1);
  // A failed leg has emptied its slot: no translation may reach it.
  bridged_ = result == 0;
  loaded_ = result == 0;
  return result;
}

int DictionaryManager::UnloadDictionaryUnsafe(int slot) {
  slots_[slot].reset();
  return 0;
}

int DictionaryManager::UnloadDictionary() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  UnloadDictionaryUnsafe(0);
  if (bridged_) UnloadDictionaryUnsafe(1);
  loaded_ = false;
  return 0;
}

bool DictionaryManager::FullyLoaded(const std::string& source,
                                    const std::string& target) const {
  // The slots are replaced by loads: reading them needs the lock.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!loaded_) return false;
  if (!bridged_) return slots_[0]->IsFullyLoaded(source, target);
  return slots_[0]->IsFullyLoaded(source, "") &&
         slots_[1]->IsFullyLoaded("", target);
}

TranslateResponse DictionaryManager::TranslateBoth(
    const TranslateRequest& request, bool create_decoders,
    bool keep_user_transliteration) {
  TranslateResponse response;
  if (!loaded_) {
    response.set_result(translating::offline::service::RESULT_ERROR_NOT_READY);
    return response;
  }
  if (!bridged_) return slots_[0]->DoTranslate(request, create_decoders);

  TranslateRequest first = request;
  first.set_include_lexicon_items(false);
  if (!keep_user_transliteration) first.set_include_transliteration(false);
  TranslateResponse to_english = slots_[0]->DoTranslate(first, create_decoders);
  if (to_english.result() != translating::offline::service::RESULT_SUCCESS) {
    return to_english;
  }
  TranslateRequest second = request;
  second.set_include_lexicon_items(false);
  second.set_text(to_english.translation());
  response = slots_[1]->DoTranslate(second, create_decoders);
  // Words the first leg copied through are untranslated in the end too;
  // the second leg lists them again when it meets them unchanged.
  const auto& first_copied = to_english.execution_info().untranslated();
  if (!first_copied.empty()) {
    auto* info = response.mutable_execution_info();
    std::vector<std::string> words(first_copied.begin(), first_copied.end());
    for (const std::string& word : info->untranslated()) {
      if (std::find(words.begin(), words.end(), word) == words.end()) {
        words.push_back(word);
      }
    }
    info->clear_untranslated();
    for (std::string& word : words) info->add_untranslated(std::move(word));
  }
  if (keep_user_transliteration && request.include_transliteration()) {
    *response.mutable_source_transliteration() =
        to_english.source_transliteration();
  }
  return response;
}

TranslateResponse DictionaryManager::DoTranslate(
    const TranslateRequest& request) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return TranslateBoth(request, /*create_decoders=*/false,
                       /*keep_user_transliteration=*/true);
}

TranslateResponse DictionaryManager::DoTranslateNoLock(
    const TranslateRequest& request) {
  return TranslateBoth(request, /*create_decoders=*/true,
                       /*keep_user_transliteration=*/false);
}

std::string DictionaryManager::DoTranslate(const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!loaded_) return "";
  std::string english = slots_[0]->DoTranslate(text);
  if (!bridged_) return english;
  return slots_[1]->DoTranslate(english);
}

bool DictionaryManager::DoTranslate(const std::vector<absl::string_view>& texts,
                                    ThreadPool* pool, int num_decoders,
                                    std::vector<std::string>* outputs) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (texts.empty()) return true;
  CHECK(outputs != nullptr) << "outputs";
  if (!loaded_) return false;
  const DecoderWorkerOption option(pool, false, num_decoders);
  if (!slots_[0]->DoTranslate(texts, option, outputs)) return false;
  if (!bridged_) return true;
  const std::vector<absl::string_view> english(outputs->begin(),
                                               outputs->end());
  std::vector<std::string> translations;
  if (!slots_[1]->DoTranslate(english, option, &translations)) return false;
  *outputs = std::move(translations);
  return true;
}

}  // namespace translating::native_app::mergeddict
