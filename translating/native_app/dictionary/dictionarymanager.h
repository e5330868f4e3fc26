// The package engine's entry object: one per translator. It holds the
// loaded package (two when a pair without English is bridged through
// English) and serialises loading and translating with one recursive mutex.
//
//   DictionaryManager manager;
//   if (manager.LoadDictionary(spec) != 0) ...;   // 1 missing, 2 damaged
//   TranslateResponse response = manager.DoTranslate(request);
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_DICTIONARYMANAGER_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_DICTIONARYMANAGER_H_

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "service_messages/dict_spec.pb.h"
#include "service_messages/translate.pb.h"

class ThreadPool;

namespace translating::native_app::mergeddict {

class MergedDictionary;
class ProtectedSpans;
class TextReading;

class DictionaryManager {
 public:
  DictionaryManager();
  DictionaryManager(const DictionaryManager&) = delete;
  DictionaryManager& operator=(const DictionaryManager&) = delete;
  ~DictionaryManager();

  // 0, or the failing package's load result (1 missing, 2 damaged). An
  // equivalent spec keeps the loaded package without reading a file; any
  // failure leaves the manager not loaded.
  int LoadDictionary(const translating::offline::service::DictSpec& spec);
  // Source→English into slot 0, English→target into slot 1; the second is
  // not tried when the first fails.
  int LoadDictionaryBridged(
      const translating::offline::service::DictSpec& to_english,
      const translating::offline::service::DictSpec& from_english);
  // The caller holds the lock.
  int LoadDictionaryUnsafe(const translating::offline::service::DictSpec& spec,
                           int slot);
  int UnloadDictionary();
  int UnloadDictionaryUnsafe(int slot);

  bool FullyLoaded() const { return loaded_.load(); }
  bool FullyLoaded(const std::string& source, const std::string& target) const;

  // Not loaded: only `result` = RESULT_ERROR_NOT_READY. Bridged: a first leg
  // that does not succeed ends the call with its response.
  translating::offline::service::TranslateResponse DoTranslate(
      const translating::offline::service::TranslateRequest& request);
  // "" when not loaded.
  std::string DoTranslate(const std::string& text);
  // False when not loaded or on any error; an empty list is true.
  bool DoTranslate(const std::vector<absl::string_view>& texts,
                   ThreadPool* pool, int num_decoders,
                   std::vector<std::string>* outputs);
  // For callers that serialise themselves: takes no lock and builds its own
  // phrase decoders.
  translating::offline::service::TranslateResponse DoTranslateNoLock(
      const translating::offline::service::TranslateRequest& request);

 private:
  // How one request goes through the engine: whether it builds its own
  // phrase decoders, whether it keeps the caller's transliteration, and the
  // reading of the text it entered with (textreading.h), which every path
  // under the entry reads; null where none was made.
  struct Route {
    bool create_decoders = false;
    bool keep_user_transliteration = false;
    const TextReading* reading = nullptr;
    // For a part of a text translated alone (TranslatePartsAlone): the
    // record of the text it was cut from and where it stands in it, which
    // its own reading is made from.
    const TextReading* cut_from = nullptr;
    size_t cut_at = 0;
  };

  // Where a request enters the engine: its text is read once (unless the
  // route holds the reading of a text it was made from), then
  // TranslateRead, and the answer is checked against the reading.
  translating::offline::service::TranslateResponse TranslateEntered(
      const translating::offline::service::TranslateRequest& request, const Route& route);
  // TranslateBoth over the text with its kept tokens behind stand-ins
  // (keptstandins.h), each put back as written; they count as translated.
  // `named` holds the names of the request's text and its protected spans
  // where the entry found them already, else null.
  translating::offline::service::TranslateResponse TranslateRead(
      const translating::offline::service::TranslateRequest& request, const Route& route,
      const ProtectedSpans* named);
  // The text's parts each through TranslateEntered as texts of their own,
  // joined as the text joins them (PartsTranslatedAlone: labels joined by
  // "|", a list a program parses); none where the text has no such parts
  // or a part fails.
  absl::optional<translating::offline::service::TranslateResponse> TranslatePartsAlone(
      const translating::offline::service::TranslateRequest& request, const Route& route);
  // TranslateWhole, done again with the source's negations said in plainer
  // words where its translation lost them.
  translating::offline::service::TranslateResponse TranslateBoth(
      const translating::offline::service::TranslateRequest& request, const Route& route);
  translating::offline::service::TranslateResponse TranslateWhole(
      const translating::offline::service::TranslateRequest& request, const Route& route);
  // TranslateBoth without the interface pass: the request through the
  // loaded legs.
  translating::offline::service::TranslateResponse TranslateLegs(
      const translating::offline::service::TranslateRequest& request, const Route& route);
  bool TranslateBatch(const std::vector<absl::string_view>& texts,
                      ThreadPool* pool, int num_decoders,
                      std::vector<std::string>* outputs);

  mutable std::recursive_mutex mutex_;
  std::array<std::shared_ptr<MergedDictionary>, 2> slots_;
  // Atomic so that the unlocked FullyLoaded reads them safely.
  std::atomic<bool> bridged_{false};
  std::atomic<bool> loaded_{false};
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_DICTIONARYMANAGER_H_
