// The label composer over an entry table built from the input, as a damaged
// or third-party package may hold it. The input is a language byte (even
// English, odd German), the label up to a line feed, then lines
// "<key><TAB><answer words>": a key "<marker> <word>" is a label entry
// ("_noun_ barn<TAB>_f_ Scheune Scheunen scheune"), "=<word>" a whole-input
// answer, "+<word>" parts of speech ("vn") and "?<part> <word>" the
// dictionary's senses, apart by "; ". Whatever the entries hold, composing
// never reads past an entry nor aborts; a composed label is valid UTF-8, not
// empty, and every word it reports kept is written with a capital or is a
// kept token's stand-in, stands in the label and comes out as written.
// Lines that are no valid UTF-8 are left out: a package's words are valid
// whatever its bytes. The label is
// also read as a negated message ("Cannot open the barn"), whose frame and
// verb come from the "_neg_" entries and whose article from the "_noun_"
// entry: a frame composed of any entries is valid UTF-8 for a valid label.
// So is it read as a passive status ("The barn was painted"), whose
// participle comes from the "_pas_" entries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "fuzz/fuzz_input.h"
#include "translating/native_app/dictionary/keptstandins.h"
#include "translating/native_app/dictionary/labels/compose_label.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "unicode/uchar.h"
#include "unicode/utf8.h"
#include "util/utf8/internal/unilib.h"
#include "translating/native_app/dictionary/negation/negation_frames.h"
#include "translating/native_app/dictionary/negation/negation_words.h"

namespace {

namespace md = ::translating::native_app::mergeddict;

class TableEntries : public md::LabelEntries {
 public:
  explicit TableEntries(absl::string_view lines) {
    for (absl::string_view line : absl::StrSplit(lines, '\n')) {
      // A package's words are valid UTF-8 whatever its bytes, as its
      // encoding writes them.
      const size_t tab = line.find('\t');
      if (tab == absl::string_view::npos || tab == 0 ||
          !UniLib::IsStructurallyValid(line)) {
        continue;
      }
      const absl::string_view key = line.substr(0, tab);
      const absl::string_view answer = line.substr(tab + 1);
      std::map<std::string, std::string>* table = &entries_;
      absl::string_view words = key;
      if (key[0] == '=' || key[0] == '+' || key[0] == '?') {
        table = key[0] == '=' ? &answers_ : key[0] == '+' ? &parts_ : &senses_;
        words = key.substr(1);
      }
      table->emplace(std::string(words), std::string(answer));
      for (absl::string_view word : absl::StrSplit(words, ' ')) {
        longest_word_ = std::max(longest_word_, Characters(word));
      }
    }
  }

  std::vector<std::string> Find(absl::string_view marker,
                                absl::string_view word) const override {
    const auto found = entries_.find(absl::StrCat(marker, " ", word));
    if (found == entries_.end()) return {};
    // Each answer word a vector of its own size, so that a sanitizer sees
    // a read past the entry.
    std::vector<std::string> answer = absl::StrSplit(found->second, ' ');
    answer.shrink_to_fit();
    return answer;
  }
  std::string Answer(absl::string_view word) const override {
    const auto found = answers_.find(std::string(word));
    return found == answers_.end() ? "" : found->second;
  }
  std::string PartsOfSpeech(absl::string_view word) const override {
    const auto found = parts_.find(std::string(word));
    return found == parts_.end() ? "" : found->second;
  }
  std::vector<std::string> Senses(absl::string_view word,
                                  absl::string_view part) const override {
    const auto found = senses_.find(absl::StrCat(part, " ", word));
    if (found == senses_.end()) return {};
    return absl::StrSplit(found->second, "; ");
  }
  size_t LongestWord() const override { return longest_word_; }

 private:
  static size_t Characters(absl::string_view word) {
    return std::count_if(word.begin(), word.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
  }

  std::map<std::string, std::string> entries_;
  std::map<std::string, std::string> answers_;
  std::map<std::string, std::string> parts_;
  std::map<std::string, std::string> senses_;
  size_t longest_word_ = 0;
};

// Whether the word opens with a letter that has no other capital form.
bool StartsWithCapital(absl::string_view word) {
  int32_t at = 0;
  UChar32 c = -1;
  if (!word.empty()) {
    U8_NEXT(reinterpret_cast<const uint8_t*>(word.data()), at,
            static_cast<int32_t>(word.size()), c);
  }
  return c >= 0 && u_isalpha(c) && u_toupper(c) == c;
}

// The label as a negated message, its object standing for its own
// translation.
void ComposeNegatedMessage(const TableEntries& entries, const char* language,
                           absl::string_view text) {
  md::IsNegated(text, language);
  md::WithPlainNegations(text, language);
  absl::optional<md::NegatedFrame> frame = md::ParseNegatedFrame(text, language);
  if (!frame.has_value()) return;
  const std::vector<std::string> frame_answer = entries.Find(md::kNegationMarker, frame->frame);
  const std::vector<std::string> verb_answer =
      frame->verb.empty() ? std::vector<std::string>()
                          : entries.Find(md::kNegationMarker, frame->verb);
  std::string object = frame->object;
  if (!frame->bare_object.empty()) {
    const std::string article = md::GermanSubjectArticle(
        frame->article, entries.Find("_noun_", frame->bare_object), frame->bare_object);
    if (!article.empty()) object = absl::StrCat(article, " ", frame->bare_object);
  }
  const absl::optional<std::string> composed =
      md::ComposeNegatedFrame(*frame, language, frame_answer, verb_answer, object);
  if (composed.has_value() && UniLib::IsStructurallyValid(text)) {
    CHECK(UniLib::IsStructurallyValid(*composed)) << text << " -> " << *composed;
  }
}

// The label as a passive status, its subject and tail standing for their
// own translations.
void ComposePassiveMessage(const TableEntries& entries, const char* language,
                           absl::string_view text) {
  const absl::optional<md::PassiveStatus> status =
      md::ParsePassiveStatus(text, language);
  if (!status.has_value()) return;
  CHECK(!status->subject.empty()) << text;
  const std::string subject =
      status->bare_subject.empty()
          ? status->subject
          : md::EnglishSubject(status->article, status->bare_subject);
  const absl::optional<std::string> composed = md::ComposePassiveStatus(
      *status, language, entries.Find(md::kPassiveMarker, status->participle),
      subject.empty() ? status->subject : subject, status->tail);
  if (composed.has_value() && UniLib::IsStructurallyValid(text)) {
    CHECK(UniLib::IsStructurallyValid(*composed)) << text << " -> " << *composed;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  const char* language = input.Byte() % 2 == 0 ? "en" : "de";
  const lw_fuzz::ExactCopy label(input.Until('\n'));
  const TableEntries entries(input.TakeRest());
  ComposeNegatedMessage(entries, language, label.view());
  ComposePassiveMessage(entries, language, label.view());
  md::ComposedLabel composed;
  if (!md::ComposeLabel(entries, language, label.view(), &composed)) return 0;
  CHECK(!composed.text.empty()) << label.view();
  CHECK(UniLib::IsStructurallyValid(composed.text))
      << label.view() << " -> " << composed.text;
  for (const std::string& kept : composed.kept) {
    // A label's private-use character reads as a kept token's stand-in.
    CHECK(StartsWithCapital(kept) || md::IsStandInShaped(kept))
        << label.view() << " keeps " << kept;
    CHECK(absl::StrContains(label.view(), kept))
        << label.view() << " keeps " << kept;
    CHECK(absl::StrContains(composed.text, kept))
        << label.view() << " -> " << composed.text << " keeps " << kept;
  }
  return 0;
}
