// Answers of a loaded package remembered by what was asked. A package's
// files do not change while they are loaded, so an answer stays true as
// long as the state that holds this cache; the rules that ask of the same
// word again and again (a sentence's kind, its readers, the answer check,
// the label composer) look it up once. Bounded: a full table starts again
// empty, so that a long stream of text keeps a few hundred kilobytes at
// most. Safe to use from the decoders of several threads.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LOOKUPCACHE_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LOOKUPCACHE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

class LookupCache {
 public:
  // The number and cost of the source word a key in the package's
  // internal encoding finds by the forgiving look-up: `find()` where it is
  // not known yet.
  template <typename Find>
  std::pair<uint32_t, int> SourceWord(absl::string_view internal, const Find& find) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto known = source_words_.find(internal);
      if (known != source_words_.end()) return known->second;
    }
    const std::pair<uint32_t, int> found = find();
    std::lock_guard<std::mutex> lock(mutex_);
    if (source_words_.size() >= kCapacity) source_words_.clear();
    source_words_.emplace(internal, found);
    return found;
  }

  // The label entry of `marker` and `word` (FindLabelEntry, labels/):
  // `find()` where it is not known yet.
  template <typename Find>
  std::vector<std::string> LabelEntry(absl::string_view marker, absl::string_view word,
                                      const Find& find) {
    std::string key = absl::StrCat(marker, "\x1f", word);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto known = label_entries_.find(key);
      if (known != label_entries_.end()) return known->second;
    }
    std::vector<std::string> entry = find();
    std::lock_guard<std::mutex> lock(mutex_);
    if (label_entries_.size() >= kCapacity) label_entries_.clear();
    label_entries_.emplace(std::move(key), entry);
    return entry;
  }

  // The senses of source word `word` by part of speech (LexiconOfSourceWord,
  // wordlookup.h), shared: `find()` where they are not known yet. The rules
  // of a request ask of the same word's senses again and again.
  using Senses = std::multimap<std::string, std::string>;
  template <typename Find>
  std::shared_ptr<const Senses> SourceWordSenses(uint32_t word, bool traditional,
                                                 const Find& find) {
    const uint64_t key = uint64_t{word} << 1 | (traditional ? 1 : 0);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto known = senses_.find(key);
      if (known != senses_.end()) return known->second;
    }
    auto senses = std::make_shared<const Senses>(find());
    std::lock_guard<std::mutex> lock(mutex_);
    if (senses_.size() >= kCapacity) senses_.clear();
    senses_.emplace(key, senses);
    return senses;
  }

 private:
  static constexpr size_t kCapacity = 4096;

  // A plain mutex: Debian's Abseil checks every lock of its own for
  // deadlocks, which costs more than the look-up it guards.
  std::mutex mutex_;
  absl::flat_hash_map<std::string, std::pair<uint32_t, int>> source_words_;
  absl::flat_hash_map<std::string, std::vector<std::string>> label_entries_;
  absl::flat_hash_map<uint64_t, std::shared_ptr<const Senses>> senses_;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LOOKUPCACHE_H_
