#include "nlp/pagelight/nmt_decoder/vocab.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/status/statusor.h"
#include "absl/strings/numbers.h"
#include "absl/strings/string_view.h"
#include "strings/string_view_utils.h"
#include "util/task/status_builder.h"

namespace corvin_nmt {
namespace {

constexpr absl::string_view kUnkInfix = "_<unk>_";

// Records the id of a special word; a second occurrence is an error.
absl::Status SetSpecialId(int32_t id, int32_t* special, const char* repeated) {
  if (*special != -1) return util::InvalidArgumentErrorBuilder() << repeated;
  *special = id;
  return absl::OkStatus();
}

}  // namespace

absl::StatusOr<std::unique_ptr<Vocab>> Vocab::Create(const char* data,
                                                     size_t size) {
  std::unique_ptr<Vocab> vocab(new Vocab());
  const absl::string_view text(data, size);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == absl::string_view::npos) end = text.size();
    absl::string_view line = text.substr(start, end - start);
    start = end + 1;
    VANTRx_strings::RemoveWhitespaceContext(&line);
    // A blank line (" ", or "\r" of a CRLF file) holds no entry, like an
    // empty one; an entry without text could not be told from an id past
    // the end.
    if (line.empty()) continue;

    absl::string_view word = line;
    absl::string_view score;
    const size_t tab = line.find('\t');
    if (tab != absl::string_view::npos) {
      word = line.substr(0, tab);
      score = line.substr(tab + 1);
    }
    float prior = 0;
    if (!score.empty() && !absl::SimpleAtof(score, &prior)) {
      return util::InvalidArgumentErrorBuilder()
             << "strings::safe_strtof(item.second, &prior)";
    }

    const int32_t id = static_cast<int32_t>(vocab->words_.size());
    absl::Status special = absl::OkStatus();
    if (word == "<s>") {
      special = SetSpecialId(id, &vocab->bos_id_, "-1 == bos_id_");
    } else if (word == "</s>") {
      special = SetSpecialId(id, &vocab->eos_id_, "-1 == eos_id_");
    } else if (word == "<unk>") {
      special = SetSpecialId(id, &vocab->unk_id_, "-1 == unk_id_");
    }
    if (!special.ok()) return special;

    vocab->words_.emplace_back(word);
    vocab->priors_.push_back(prior);
    vocab->word_ids_.emplace(word, id);  // a repeated word keeps its first id
    if (word == "<unk>" ||
        (word.size() >= 9 && word.substr(1, kUnkInfix.size()) == kUnkInfix)) {
      vocab->unknown_form_ids_.insert(id);
    }
  }
  if (vocab->unk_id_ == -1) {
    return util::InvalidArgumentErrorBuilder() << "-1 != unk_id_";
  }
  if (vocab->bos_id_ == -1) {
    return util::InvalidArgumentErrorBuilder() << "-1 != bos_id_";
  }
  if (vocab->eos_id_ == -1) {
    return util::InvalidArgumentErrorBuilder() << "-1 != eos_id_";
  }
  return vocab;
}

std::vector<int32_t> Vocab::WordsToIds(
    const std::vector<std::string>& words) const {
  std::vector<int32_t> ids;
  ids.reserve(words.size());
  for (const std::string& word : words) {
    const auto it = word_ids_.find(word);
    int32_t id = it == word_ids_.end() ? unk_id_ : it->second;
    if (id == unk_id_ && !word.empty()) {
      const auto unknown_form = word_ids_.find(ConvertToUnk(word));
      if (unknown_form != word_ids_.end()) id = unknown_form->second;
    }
    ids.push_back(id);
  }
  return ids;
}

std::string Vocab::IdToWord(int32_t id) const {
  if (id < 0 || static_cast<size_t>(id) >= words_.size()) return "";
  return words_[id];
}

std::string Vocab::ConvertToUnk(absl::string_view w) {
  CHECK(!w.empty());
  std::string unknown_form;
  unknown_form.reserve(kUnkInfix.size() + 2);
  unknown_form.push_back(w.front());
  unknown_form.append(kUnkInfix.data(), kUnkInfix.size());
  unknown_form.push_back(w.back());
  return unknown_form;
}

}  // namespace corvin_nmt
