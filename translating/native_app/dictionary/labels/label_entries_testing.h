// Label entries a test makes up, as a package carries them.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_ENTRIES_TESTING_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_ENTRIES_TESTING_H_

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/labels/label_entries.h"

namespace translating::native_app::mergeddict {

// Entries as a package carries them ("<marker> <word>": answer), of a farm
// planner's labels the test makes up, and the package's whole-input
// answers of words no entry holds.
class FarmEntries : public LabelEntries {
 public:
  FarmEntries(std::map<std::string, std::string> entries,
              std::map<std::string, std::string> answers)
      : entries_(std::move(entries)), answers_(std::move(answers)) {
    for (const auto* keys : {&entries_, &answers_}) {
      for (const auto& [key, answer] : *keys) {
        for (absl::string_view word : absl::StrSplit(key, ' ')) {
          longest_word_ = std::max(longest_word_, Characters(word));
        }
      }
    }
  }

  std::vector<std::string> Find(absl::string_view marker,
                                absl::string_view word) const override {
    const auto found = entries_.find(absl::StrCat(marker, " ", word));
    if (found == entries_.end()) return {};
    return absl::StrSplit(found->second, ' ');
  }
  std::string Answer(absl::string_view word) const override {
    const auto found = answers_.find(std::string(word));
    return found == answers_.end() ? "" : found->second;
  }
  std::string PartsOfSpeech(absl::string_view word) const override {
    return Answer(word).empty() ? "" : "n";
  }
  // The dictionary's senses, as entries "<part> <word>" ("participle
  // gefunden") of senses apart by "; ".
  std::vector<std::string> Senses(absl::string_view word,
                                  absl::string_view part) const override {
    const auto found = entries_.find(absl::StrCat(part, " ", word));
    if (found == entries_.end()) return {};
    return absl::StrSplit(found->second, "; ");
  }
  size_t LongestWord() const override { return longest_word_; }

 private:
  static size_t Characters(absl::string_view word) {
    return std::count_if(word.begin(), word.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
  }

  const std::map<std::string, std::string> entries_;
  const std::map<std::string, std::string> answers_;
  size_t longest_word_ = 0;
};

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_LABEL_ENTRIES_TESTING_H_
