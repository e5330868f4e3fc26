#include "nlp/morphology/compound_splitting/internal/compound_splitter.h"

#include <algorithm>
#include <limits>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "i18n/languages/internal/languages.h"
#include "i18n/utf8/letter.h"
#include "i18n/utf8/strutil.h"
#include "nlp/kelp/decompounder/compound_vocabularies.pb.h"
#include "nlp/morphology/compound_splitting/internal/compound_splitter_scorer.h"
#include "nlp/morphology/compound_splitting/internal/word_mapper.h"
#include "util/hash/hash.h"
#include "util/utf8/internal/unilib.h"

namespace {

using i18n::languages::Language;

constexpr double kUnreachable = std::numeric_limits<double>::max();
// The longest part the dynamic program considers, in characters.
constexpr int kMaxPartLength = 50;

bool Reachable(double cost) { return cost < kUnreachable; }

// The best way found so far to reach a character boundary.
struct BackPointer {
  int32_t previous = -1;
  std::string part;
};

Language LanguageFromCodeOrDie(absl::string_view language_code) {
  Language language;
  CHECK(LanguageFromCode(language_code, &language))
      << "Could not get Language enum from code: " << language_code;
  return language;
}

// Gives every part the letter case of the word they come from.
void RestoreLetterCase(absl::string_view word,
                       std::vector<std::string>* parts) {
  switch (GetCapitalizationFromUTF8String(word.data(),
                                          static_cast<int>(word.size()))) {
    case 0:
      for (std::string& part : *parts) part = UniLib::ToLower(part);
      break;
    case 1:
      for (std::string& part : *parts) UTF8UpperString(&part);
      break;
    case 2:
      for (std::string& part : *parts) UTF8UpperFirstChar(&part);
      break;
    case 3:
      if (UTF8IsFirstCharUpper(word.data(), static_cast<int>(word.size()))) {
        for (std::string& part : *parts) UTF8UpperFirstChar(&part);
      } else {
        for (std::string& part : *parts) part = UniLib::ToLower(part);
      }
      break;
    default:
      VLOG(1) << "Keep word " << word << " lowercased";
      break;
  }
}

}  // namespace

CompoundSplitter::CompoundSplitter(Uninitialized)
    : word_mapper_(std::make_unique<nlp::WordMapper>("ALL/lc=yes")) {}

absl::StatusOr<std::unique_ptr<CompoundSplitter>> CompoundSplitter::Create(
    const nlp::CompoundVocabularies& model) {
  std::unique_ptr<CompoundSplitter> splitter(
      new CompoundSplitter(Uninitialized{}));
  for (const nlp::CompoundVocabulary& vocab : model.vocabulary()) {
    const auto language = static_cast<Language>(vocab.language());
    VLOG(1) << "Add vocab for: " << LanguageName(language) << "\t"
            << vocab.hashed_words_size();
    for (const uint64_t fingerprint : vocab.exception_fingerprints()) {
      splitter->exception_hashes_.emplace(language,
                                          static_cast<uint32_t>(fingerprint));
    }
    absl::StatusOr<std::unique_ptr<CompoundSplitterScorer>> scorer =
        CompoundSplitterScorer::Create(vocab, splitter->word_mapper_.get());
    if (!scorer.ok()) return scorer.status();
    if (!splitter->scorers_.emplace(language, *std::move(scorer)).second) {
      return absl::InvalidArgumentError(
          "scorers_ .emplace(language, std::make_unique<CompoundSplitterScorer>"
          "( vocab, word_mapper_.get())) .second");
    }
  }
  return splitter;
}

CompoundSplitter::CompoundSplitter(const nlp::CompoundVocabularies& model)
    : CompoundSplitter(Uninitialized{}) {
  absl::StatusOr<std::unique_ptr<CompoundSplitter>> created = Create(model);
  CHECK(created.ok()) << created.status().message();
  scorers_ = std::move((*created)->scorers_);
  exception_hashes_ = std::move((*created)->exception_hashes_);
  // The scorers point to the word mapper they were built with.
  word_mapper_ = std::move((*created)->word_mapper_);
}

CompoundSplitter::CompoundSplitter() {
  LOG(FATAL) << "Not supported for mobile applications";
}

CompoundSplitter::~CompoundSplitter() {
  // The scorers point to the word mapper: they go first.
  scorers_.clear();
}

const CompoundSplitter& GetSingletonCompoundSplitter() {
  static const CompoundSplitter* const splitter = new CompoundSplitter();
  return *splitter;
}

bool CompoundSplitter::IsSupportedLanguage(Language language) const {
  return scorers_.contains(language);
}

bool CompoundSplitter::IsSupportedLanguage(
    absl::string_view language_code) const {
  return IsSupportedLanguage(LanguageFromCodeOrDie(language_code));
}

const CompoundSplitterScorer& CompoundSplitter::GetScorer(
    Language language) const {
  const auto it = scorers_.find(language);
  CHECK(it != scorers_.end()) << "Map key not found: " << language;
  return *it->second;
}

bool CompoundSplitter::Split(absl::string_view word, Language language,
                             std::vector<std::string>* parts) const {
  std::vector<std::string> normalized_parts;
  return Split(word, language, CompoundSplitterOptions(), parts,
               &normalized_parts, nullptr);
}

bool CompoundSplitter::Split(absl::string_view word,
                             absl::string_view language_code,
                             std::vector<std::string>* parts) const {
  return Split(word, LanguageFromCodeOrDie(language_code), parts);
}

bool CompoundSplitter::Split(absl::string_view word, Language language,
                             const CompoundSplitterOptions& options,
                             std::vector<std::string>* parts,
                             std::vector<std::string>* normalized_parts,
                             std::vector<std::string>* joint_morphemes) const {
  parts->clear();
  if (joint_morphemes != nullptr) joint_morphemes->clear();
  const auto scorer_it = scorers_.find(language);
  if (scorer_it == scorers_.end()) {
    VLOG(1) << "Unsupported language " << LanguageName(language);
    return false;
  }
  const std::string mapped_word = word_mapper_->MapWord(language, word);
  const uint32_t hash = static_cast<uint32_t>(
      FingerprintInterleavedImplementation(mapped_word.data(),
                                           mapped_word.size()));
  VLOG(5) << "HASH: " << mapped_word << "\t" << hash;
  if (exception_hashes_.contains(std::make_pair(language, hash))) {
    VLOG(1) << "Word " << word << " found in exception list";
    return false;
  }

  const CompoundSplitterScorer& scorer = *scorer_it->second;
  absl::string_view rest = word;
  const CompoundSplitterScorer::Affix prefix =
      scorer.GetLongestSeparablePrefix(rest);
  rest.remove_prefix(prefix.first.size());
  const CompoundSplitterScorer::Affix suffix =
      scorer.GetLongestSeparableSuffix(rest);
  rest.remove_suffix(suffix.first.size());
  const std::string remainder = word_mapper_->MapWord(language, rest);
  const bool has_prefix = !prefix.first.empty();
  const bool has_suffix = !suffix.first.empty();
  VLOG(1) << "SEPARABLE PREFIX: " << prefix.first << " " << prefix.second;
  VLOG(1) << "SEPARABLE SUFFIX: " << suffix.first << " " << suffix.second;
  VLOG(1) << "Preprocessed input text: " << remainder;

  const std::vector<absl::string_view> chars =
      absl::StrSplit(remainder, UTF8StringUtils::FixedUTF8Length(1));
  const int n = static_cast<int>(chars.size());
  if (n < 2 * int64_t{scorer.minimal_word_length()} && !has_prefix &&
      !has_suffix) {
    VLOG(1) << "CS WORD TOO SHORT";
    return false;
  }

  std::vector<BackPointer> back(n + 1);
  std::vector<double> costs(n + 1, kUnreachable);
  costs[0] = 0;
  const int max_part_length =
      std::min(scorer.vocabulary().GetMaximalWordLength(), kMaxPartLength);
  CompoundSplitterScorer::Variants variants;
  for (int i = 0; i < n; ++i) {
    if (!Reachable(costs[i])) continue;
    const bool previous_is_joint = scorer.HasJointMorpheme(back[i].part);
    std::string candidate;
    for (int j = i + 1; j <= std::min(i + max_part_length, n); ++j) {
      candidate.append(chars[j - 1].data(), chars[j - 1].size());
      scorer.NormalizeWord(candidate, &variants);
      const bool middle = i != 0 && j != n;
      const bool last = j == n;
      for (const auto& [variant, extra_cost] : variants) {
        double cost = scorer.Costs(variant, middle, last) + extra_cost;
        if (middle && previous_is_joint && scorer.HasJointMorpheme(variant)) {
          cost = kUnreachable;
        }
        bool accepted = Reachable(cost);
        if (last && scorer.HasEndMorpheme(variant)) {
          accepted = accepted && !previous_is_joint;
        }
        if (!accepted || !(costs[i] + cost < costs[j])) continue;
        VLOG(3) << "localcosts: " << cost << " " << variant;
        costs[j] = costs[i] + cost;
        back[j] = {i, variant};
      }
    }
  }

  const int previous = back[n].previous;
  if (previous == -1 && !has_prefix && !has_suffix) {
    VLOG(1) << "CS NOTHING FOUND";
    return false;
  }
  if (previous <= 0) {
    if (!has_prefix && !has_suffix) {
      VLOG(1) << "CS WORD CAN BE EXPLAINED BUT NO SPLITS FOUND";
      return true;
    }
    if (has_prefix && !prefix.second.empty()) parts->push_back(prefix.second);
    if (!remainder.empty()) parts->push_back(remainder);
    if (has_suffix && !suffix.second.empty()) parts->push_back(suffix.second);
    VLOG(1) << "CS WORD CAN BE EXPLAINED WITH SEPARABLE AFFIXES";
    return true;
  }

  VLOG(2) << "Scores for word " << word;
  if (has_suffix && !suffix.second.empty()) parts->push_back(suffix.second);
  for (int k = n; k > 0; k = back[k].previous) {
    VLOG(2) << back[k].part << ":" << costs[k];
    parts->push_back(back[k].part);
  }
  if (has_prefix && !prefix.second.empty()) parts->push_back(prefix.second);
  std::reverse(parts->begin(), parts->end());

  if (parts->size() > 2) {
    bool previous_was_joint = false;
    for (size_t k = 1; k + 1 < parts->size(); ++k) {
      std::string& part = (*parts)[k];
      VLOG(1) << "Compound part: " << part;
      if (scorer.HasJointMorpheme(part)) {
        if (options.attach_joint_morphemes) (*parts)[k - 1] += part;
        if (joint_morphemes != nullptr) joint_morphemes->push_back(part);
        part.clear();
        previous_was_joint = true;
      } else {
        if (joint_morphemes != nullptr && !previous_was_joint) {
          joint_morphemes->emplace_back();
        }
        previous_was_joint = false;
      }
    }
  }
  // Drops the emptied joint morphemes and splits replacements holding
  // spaces.
  *parts = absl::StrSplit(absl::StrJoin(*parts, " "), ' ', absl::SkipEmpty());

  if (normalized_parts != parts) *normalized_parts = *parts;
  if (!normalized_parts->empty()) {
    uint32_t count = 0;
    std::string base_form;
    scorer.HasWordUsingEndMorphemes(parts->back(), &base_form, &count);
    normalized_parts->back() = std::move(base_form);
  }
  RestoreLetterCase(word, parts);
  return true;
}

bool CompoundSplitter::SplitAndReplace(Language language,
                                       const CompoundSplitterOptions& options,
                                       std::string* text) const {
  if (!IsSupportedLanguage(language)) return false;
  bool split = false;
  std::vector<std::string> fields = absl::StrSplit(*text, '\t');
  std::vector<std::string> parts;
  std::vector<std::string> normalized_parts;
  for (std::string& field : fields) {
    VLOG(1) << field;
    std::vector<std::string> words;
    for (const absl::string_view piece :
         absl::StrSplit(field, ' ', absl::SkipEmpty())) {
      Split(piece, language, options, &parts, &normalized_parts, nullptr);
      if (parts.empty()) {
        words.emplace_back(piece);
      } else {
        split = true;
        words.insert(words.end(), parts.begin(), parts.end());
      }
    }
    field = absl::StrJoin(words, " ");
  }
  *text = absl::StrJoin(fields, "\t");
  VLOG(1) << *text;
  return split;
}

bool CompoundSplitter::SplitAndReplace(Language language,
                                       std::string* text) const {
  return SplitAndReplace(language, CompoundSplitterOptions(), text);
}

bool CompoundSplitter::SplitAndReplace(absl::string_view language_code,
                                       std::string* text) const {
  return SplitAndReplace(LanguageFromCodeOrDie(language_code), text);
}
