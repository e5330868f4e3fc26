#include "nlp/morphology/compound_splitting/internal/compound_splitter_scorer.h"

#include <cmath>
#include <limits>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "i18n/utf8/encodingutils.h"
#include "nlp/kelp/decompounder/compound_vocabularies.pb.h"
#include "nlp/morphology/compound_splitting/internal/word_mapper.h"

namespace {

constexpr double kUnreachable = std::numeric_limits<double>::max();

absl::Status AddUnique(const std::string& entry, std::set<std::string>* set) {
  if (!set->insert(entry).second) {
    return absl::InvalidArgumentError(absl::StrCat("duplicate value: ", entry));
  }
  return absl::OkStatus();
}

template <typename Entries>
absl::Status AddAllUnique(const Entries& entries, std::set<std::string>* set) {
  for (const std::string& entry : entries) {
    if (absl::Status status = AddUnique(entry, set); !status.ok()) {
      return status;
    }
  }
  return absl::OkStatus();
}

// "affix/replacement" or "affix" (the affix is then its own replacement).
template <typename Entries>
absl::Status AddAffixes(const Entries& entries,
                        std::map<std::string, std::string>* affixes) {
  for (const std::string& entry : entries) {
    const size_t slash = entry.find('/');
    std::string affix = entry.substr(0, slash);
    std::string replacement =
        slash == std::string::npos ? affix : entry.substr(slash + 1);
    if (!affixes->emplace(affix, std::move(replacement)).second) {
      return absl::InvalidArgumentError(absl::StrCat("duplicate key: ", affix));
    }
  }
  return absl::OkStatus();
}

}  // namespace

absl::StatusOr<CSMorphology> CSMorphology::Create(
    const nlp::CompoundMorphemes& morphemes) {
  CSMorphology m;
  absl::Status status =
      AddAllUnique(morphemes.joint_morphemes(), &m.joint_morphemes);
  if (status.ok()) {
    status = AddAllUnique(morphemes.end_morphemes(), &m.end_morphemes);
  }
  // "ending/replacement"; text after a second slash is ignored, and an
  // entry without a slash replaces the ending by nothing.
  for (int i = 0; status.ok() && i < morphemes.substitution_morphemes_size();
       ++i) {
    const std::string& entry = morphemes.substitution_morphemes(i);
    const size_t slash = entry.find('/');
    std::string replacement;
    if (slash != std::string::npos) {
      const size_t end = entry.find('/', slash + 1);
      replacement = entry.substr(
          slash + 1, end == std::string::npos ? end : end - slash - 1);
    }
    status = AddUnique(replacement,
                       &m.morpheme_substitutions[entry.substr(0, slash)]);
  }
  if (status.ok()) {
    status = AddAllUnique(morphemes.stemmer_suffixes(), &m.stemmer_suffixes);
  }
  if (status.ok()) {
    status =
        AddAllUnique(morphemes.generation_suffixes(), &m.generation_suffixes);
  }
  if (status.ok()) {
    status = AddAffixes(morphemes.separable_prefixes(), &m.separable_prefixes);
  }
  if (status.ok()) {
    status = AddAffixes(morphemes.separable_suffixes(), &m.separable_suffixes);
  }
  if (!status.ok()) return status;
  return m;
}

CSMorphology::CSMorphology(const nlp::CompoundMorphemes& morphemes) {
  absl::StatusOr<CSMorphology> created = Create(morphemes);
  CHECK(created.ok()) << created.status().message();
  *this = *std::move(created);
}

absl::StatusOr<std::unique_ptr<CompoundSplitterScorer>>
CompoundSplitterScorer::Create(const nlp::CompoundVocabulary& vocabulary,
                               const nlp::WordMapper* word_mapper,
                               int32_t implicit_joint_length) {
  CHECK(word_mapper != nullptr);
  absl::StatusOr<CSMorphology> morphology =
      CSMorphology::Create(vocabulary.morphemes());
  if (!morphology.ok()) return morphology.status();
  return std::unique_ptr<CompoundSplitterScorer>(new CompoundSplitterScorer(
      vocabulary, *std::move(morphology), word_mapper, implicit_joint_length));
}

CompoundSplitterScorer::CompoundSplitterScorer(
    const nlp::CompoundVocabulary& vocabulary,
    const nlp::WordMapper* word_mapper, int32_t implicit_joint_length)
    : CompoundSplitterScorer(vocabulary, CSMorphology(vocabulary.morphemes()),
                             word_mapper, implicit_joint_length) {}

CompoundSplitterScorer::CompoundSplitterScorer(
    const nlp::CompoundVocabulary& vocabulary, CSMorphology morphology,
    const nlp::WordMapper* word_mapper, int32_t implicit_joint_length)
    : language_(static_cast<i18n::languages::Language>(vocabulary.language())),
      morphology_(std::move(morphology)),
      base_cost_(vocabulary.weights().word_cost_offset()),
      joint_morpheme_cost_(vocabulary.weights().joint_morpheme_cost()),
      end_morpheme_penalty_(vocabulary.weights().end_morpheme_cost()),
      substitution_cost_(vocabulary.weights().substitution_cost()),
      implicit_joint_length_(implicit_joint_length) {
  CHECK(word_mapper != nullptr);
  vocabulary_ =
      std::make_unique<HashedVocabulary>(language_, vocabulary, word_mapper);
  minimal_word_length_ = vocabulary_->GetMinimalWordLength();
}

CompoundSplitterScorer::~CompoundSplitterScorer() = default;

double CompoundSplitterScorer::WordCost(absl::string_view text) const {
  uint32_t count = 0;
  if (!HasWord(text, &count)) return kUnreachable;
  return base_cost_ - std::log(static_cast<double>(count));
}

absl::string_view CompoundSplitterScorer::EndMorphemeStem(
    absl::string_view text, const std::string& morpheme) {
  if (!morpheme.empty() && absl::EndsWith(text, morpheme)) {
    text.remove_suffix(morpheme.size());
  }
  return text;
}

double CompoundSplitterScorer::Costs(absl::string_view text, bool middle,
                                     bool last) const {
  if (middle && HasJointMorpheme(text)) return joint_morpheme_cost_;
  double cost = WordCost(text);
  if (!last) return cost;
  for (const std::string& morpheme : morphology_.end_morphemes) {
    uint32_t count = 0;
    if (HasWord(EndMorphemeStem(text, morpheme), &count)) {
      cost = std::min(cost, end_morpheme_penalty_ + base_cost_ -
                                std::log(static_cast<double>(count)));
    }
  }
  return cost;
}

bool CompoundSplitterScorer::HasJointMorpheme(absl::string_view text) const {
  return morphology_.joint_morphemes.count(std::string(text)) > 0 ||
         EncodingUtils::UTF8StrLen(text) <= implicit_joint_length_;
}

bool CompoundSplitterScorer::HasEndMorpheme(absl::string_view text) const {
  return morphology_.end_morphemes.count(std::string(text)) > 0;
}

bool CompoundSplitterScorer::HasWordUsingEndMorphemes(absl::string_view text,
                                                      std::string* base_form,
                                                      uint32_t* count) const {
  base_form->clear();
  uint32_t found_count = 0;
  double reference = kUnreachable;
  if (HasWord(text, &found_count)) {
    base_form->assign(text.data(), text.size());
    reference = base_cost_ - std::log(static_cast<double>(found_count));
  }
  for (const std::string& morpheme : morphology_.end_morphemes) {
    const absl::string_view stem = EndMorphemeStem(text, morpheme);
    uint32_t stem_count = 0;
    if (HasWord(stem, &stem_count) &&
        end_morpheme_penalty_ + base_cost_ -
                std::log(static_cast<double>(stem_count)) <
            reference) {
      base_form->assign(stem.data(), stem.size());
      found_count = stem_count;
    }
  }
  *count = found_count;
  return found_count != 0;
}

void CompoundSplitterScorer::NormalizeWord(absl::string_view text,
                                           Variants* variants) const {
  variants->clear();
  variants->emplace_back(std::string(text), 0.0);
  for (const std::string& suffix : morphology_.stemmer_suffixes) {
    VLOG(1) << "stemmer_suffix: " << suffix;
    if (suffix.size() >= text.size() || !absl::EndsWith(text, suffix)) {
      continue;
    }
    const absl::string_view stem = text.substr(0, text.size() - suffix.size());
    VLOG(1) << "  STEM: " << stem;
    for (const std::string& ending : morphology_.generation_suffixes) {
      std::string form = absl::StrCat(stem, ending);
      VLOG(1) << " GEN: " << form;
      if (static_cast<int64_t>(form.size()) >= minimal_word_length_) {
        variants->emplace_back(std::move(form), 0.0);
      }
    }
  }
  for (const auto& [ending, replacements] :
       morphology_.morpheme_substitutions) {
    if (ending.size() >= text.size() ||
        !(ending.empty() || absl::EndsWith(text, ending))) {
      continue;
    }
    for (const std::string& replacement : replacements) {
      VLOG(1) << "subst morpheme: " << ending << "/" << replacement;
      std::string form = absl::StrCat(
          text.substr(0, text.size() - ending.size()), replacement);
      VLOG(1) << " GEN: " << form;
      if (!form.empty() && form != text) {
        variants->emplace_back(std::move(form), substitution_cost_);
      }
    }
  }
}

CompoundSplitterScorer::Affix CompoundSplitterScorer::GetLongestSeparablePrefix(
    absl::string_view text) const {
  return GetLongestSeaprableAffix(morphology_.separable_prefixes, text, false);
}

CompoundSplitterScorer::Affix CompoundSplitterScorer::GetLongestSeparableSuffix(
    absl::string_view text) const {
  return GetLongestSeaprableAffix(morphology_.separable_suffixes, text, true);
}

CompoundSplitterScorer::Affix CompoundSplitterScorer::GetLongestSeaprableAffix(
    const std::map<std::string, std::string>& affixes, absl::string_view text,
    bool suffix) {
  Affix best;
  for (const auto& [affix, replacement] : affixes) {
    if (affix.size() <= best.first.size()) continue;
    const bool matches = suffix ? absl::EndsWith(text, affix)
                                : absl::StartsWith(text, affix);
    if (matches) best = {affix, replacement};
  }
  return best;
}
