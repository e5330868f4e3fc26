#include "tools/demo_package/demo_package.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/common/internal/wordid_simple_fingerprint_map.h"
#include "nlp/pagelight/decoder/decoder_options.pb.h"
#include "nlp/prodlm/writer/language_model_writer.h"
#include "tools/demo_package/latin1_letters.h"
#include "translating/native_app/dictionary/mergeddictbits.h"
#include "translating/native_app/dictionary/mergeddictencoding.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"
#include "translating/native_app/dictionary/writer/mergeddictwriter.h"
#include "util/random/mt_random.h"

namespace translating::native_app::mergeddict::demo {
namespace {

using writer::NgramRecord;
using writer::PhraseOption;
using writer::PhraseRecord;
using writer::TargetReference;

constexpr size_t kMaxKeyWords = 4;
// Whole-input answers reach no sentence, so longer keys cost no search time.
constexpr size_t kMaxWholeInputKeyWords = 6;
constexpr size_t kMaxTranslationWords = 12;
// Target references keep 23 bits for the number.
constexpr uint32_t kNumberLimit = 1u << 23;
// Candidates cost code / 8 on the phrase-based path: 1, 1.125, ...
constexpr uint32_t kFirstCandidateCode = 8;
constexpr uint32_t kWholeInputDeltaByte = 255;
constexpr int kModelOrder = 3;
constexpr uint32_t kModelSeed = 20220421;

// The internal form of one UTF-8 word, or false when a character is
// malformed, a control character or outside the encoding.
bool ToInternalWord(const EncodingSegment& enc, absl::string_view utf8,
                    std::string* out) {
  out->clear();
  if (utf8.empty()) return false;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    int length = 0;
    int code_point = 0;
    if (lead < 0x80) {
      length = 1;
      code_point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code_point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code_point = lead & 0x0F;
    } else {
      return false;  // four-byte characters are outside the encodings
    }
    if (i + length > utf8.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    if (code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) {
      return false;
    }
    const int code = ToInternal(enc, code_point);
    if (code <= 0 || code > 0xFF) return false;
    out->push_back(static_cast<char>(code));
    i += length;
  }
  return true;
}

bool ToInternalWords(const EncodingSegment& enc, absl::string_view text,
                     std::vector<std::string>* words) {
  words->clear();
  for (absl::string_view word : absl::StrSplit(text, ' ')) {
    std::string internal;
    if (!ToInternalWord(enc, word, &internal)) return false;
    words->push_back(std::move(internal));
  }
  return true;
}

struct InternalSense {
  std::vector<std::string> words;
  std::string tag;  // internal form of "_pos_<name>_"
};

struct InternalHeadword {
  std::vector<std::string> key;
  std::vector<InternalSense> candidates;
  InternalSense answer;
};

bool ToInternalSense(const EncodingSegment& enc, const Sense& sense,
                     InternalSense* out) {
  if (!ToInternalWords(enc, sense.translation, &out->words) ||
      out->words.size() > kMaxTranslationWords) {
    return false;
  }
  // The engine reads "_pos_unknown_pos_" as no part of speech.
  const absl::string_view part = sense.part_of_speech == "unknown"
                                     ? absl::string_view("unknown_pos")
                                     : absl::string_view(sense.part_of_speech);
  return ToInternalWord(enc, absl::StrCat("_pos_", part, "_"), &out->tag);
}

// What a direction carries for the phrase-based path.
struct PhraseData {
  std::string options;  // serialised decoder options
  std::string model;    // language-model block
};

absl::StatusOr<std::string> BuildDirection(
    const std::string& lang_a, const std::string& lang_b,
    const std::vector<Headword>& headwords, uint16_t source_side,
    const EncodingSegment& source_encoding,
    const EncodingSegment& target_encoding, const PhraseData* phrase_data) {
  const uint16_t target_side = source_side ^ 1;
  std::vector<InternalHeadword> kept;
  std::set<std::vector<std::string>> seen_keys;
  // Sorted and deduplicated once at the end: cheaper than sets of strings.
  std::vector<std::string> source_words;
  std::vector<std::string> target_words;
  for (const Headword& headword : headwords) {
    InternalHeadword internal;
    if (!ToInternalWords(source_encoding, headword.key, &internal.key) ||
        internal.key.size() > (headword.whole_input_only
                                   ? kMaxWholeInputKeyWords
                                   : kMaxKeyWords) ||
        !ToInternalSense(target_encoding, headword.answer, &internal.answer) ||
        !seen_keys.insert(internal.key).second) {
      continue;
    }
    std::vector<const Sense*> candidates;
    if (headword.whole_input_only) {
      // The answer alone, under the whole-input code.
    } else if (headword.candidates.empty()) {
      candidates.push_back(&headword.answer);
      for (const Sense& sense : headword.further) candidates.push_back(&sense);
    } else {
      for (const Sense& sense : headword.candidates) candidates.push_back(&sense);
    }
    std::set<std::vector<std::string>> seen_candidates;
    for (const Sense* sense : candidates) {
      InternalSense candidate;
      if (ToInternalSense(target_encoding, *sense, &candidate) &&
          seen_candidates.insert(candidate.words).second) {
        internal.candidates.push_back(std::move(candidate));
      }
    }
    source_words.insert(source_words.end(), internal.key.begin(),
                        internal.key.end());
    target_words.insert(target_words.end(), internal.answer.words.begin(),
                        internal.answer.words.end());
    for (const InternalSense& sense : internal.candidates) {
      target_words.insert(target_words.end(), sense.words.begin(),
                          sense.words.end());
      target_words.push_back(sense.tag);
    }
    kept.push_back(std::move(internal));
  }

  for (std::vector<std::string>* words : {&source_words, &target_words}) {
    std::sort(words->begin(), words->end());
    words->erase(std::unique(words->begin(), words->end()), words->end());
  }
  auto source = writer::WordBody(kSegSourceOnlyWordsLangA + source_side, 2,
                                 source_encoding, std::move(source_words));
  if (!source.ok()) return source.status();
  auto target = writer::WordBody(kSegTargetOnlyWordsLangA + target_side, 2,
                                 target_encoding, std::move(target_words));
  if (!target.ok()) return target.status();

  // Phrases follow the target words, n-gram nodes the phrases.
  const uint32_t phrase_first = target->nextnum;
  std::vector<PhraseRecord> phrases;
  std::map<std::vector<uint32_t>, uint32_t> phrase_of_key;
  // The cost code the target reference of each phrase carries.
  std::vector<uint32_t> first_codes;
  for (const InternalHeadword& headword : kept) {
    PhraseRecord record;
    for (const InternalSense& sense : headword.candidates) {
      PhraseOption option;
      // Delta byte 0 adds 1 to the code: the next candidate costs 1/8 more.
      option.delta_byte = 0;
      for (const std::string& word : sense.words) {
        option.targets.push_back(target->numbers.at(word));
      }
      option.targets.push_back(0);
      option.targets.push_back(target->numbers.at(sense.tag));
      record.options.push_back(std::move(option));
    }
    // The answer serves whole inputs only: its code is the whole-input one,
    // and without a tag the lexicon leaves it out.
    PhraseOption answer;
    answer.delta_byte = kWholeInputDeltaByte;
    for (const std::string& word : headword.answer.words) {
      answer.targets.push_back(target->numbers.at(word));
    }
    record.options.push_back(std::move(answer));
    first_codes.push_back(headword.candidates.empty() ? kNoCost
                                                      : kFirstCandidateCode);
    std::vector<uint32_t> key;
    for (const std::string& word : headword.key) {
      key.push_back(source->numbers.at(word));
    }
    phrase_of_key.emplace(std::move(key),
                          phrase_first + static_cast<uint32_t>(phrases.size()));
    phrases.push_back(std::move(record));
  }
  const uint32_t ngram_first =
      phrase_first + static_cast<uint32_t>(phrases.size());

  // One n-gram node per proper prefix of a key, with its continuations.
  std::map<std::vector<uint32_t>, std::set<uint32_t>> continuations;
  for (const auto& [key, phrase] : phrase_of_key) {
    for (size_t length = 1; length < key.size(); ++length) {
      continuations[{key.begin(), key.begin() + length}].insert(key[length]);
    }
  }
  std::map<std::vector<uint32_t>, uint32_t> node_of_prefix;
  uint32_t next_node = ngram_first;
  for (const auto& [prefix, next_words] : continuations) {
    node_of_prefix[prefix] = next_node;
    next_node += static_cast<uint32_t>(next_words.size()) + 1;
  }
  if (next_node >= kNumberLimit || source->nextnum >= kNumberLimit) {
    return absl::ResourceExhaustedError("too many words for 23-bit numbers");
  }
  // A prefix's node, else the whole-input answer of its key, else 0.
  auto reference_of = [&](const std::vector<uint32_t>& words) -> uint32_t {
    if (auto node = node_of_prefix.find(words); node != node_of_prefix.end()) {
      return node->second;
    }
    if (auto phrase = phrase_of_key.find(words); phrase != phrase_of_key.end()) {
      return TargetReference(phrase->second,
                             first_codes[phrase->second - phrase_first]);
    }
    return 0;
  };
  std::vector<NgramRecord> ngrams;
  for (const auto& [prefix, next_words] : continuations) {
    NgramRecord record;
    if (auto phrase = phrase_of_key.find(prefix); phrase != phrase_of_key.end()) {
      record.default_reference = TargetReference(
          phrase->second, first_codes[phrase->second - phrase_first]);
    }
    for (uint32_t word : next_words) {
      std::vector<uint32_t> longer = prefix;
      longer.push_back(word);
      record.pairs.emplace_back(word, reference_of(longer));
    }
    ngrams.push_back(std::move(record));
  }
  std::vector<uint32_t> references(source->nextnum, 0);
  for (uint32_t number = 2; number < source->nextnum; ++number) {
    references[number] = reference_of({number});
  }

  // The float layout (the fourth slope's upper half is 0): cost = code / 8
  // in every piece.
  const float slopes[4] = {0.125f, 0.125f, 0.125f, 0.0f};
  const float bases[4] = {0, 0, 0, 0};
  writer::PhraseWidths widths;
  widths.w1 = 23;
  auto phrase_segment =
      writer::PhrasesBody(kSegPhrasesLangA + target_side, phrase_first,
                          phrases, widths, writer::FloatCostMap(slopes, bases));
  if (!phrase_segment.ok()) return phrase_segment.status();
  auto ngram_segment =
      writer::NgramsBody(kSegNgramsLangA + target_side, ngram_first, ngrams,
                         23, 23, 9, nullptr);
  if (!ngram_segment.ok()) return ngram_segment.status();
  auto translates = writer::TranslatesBody(kSegTranslatesLangA + source_side,
                                           0, references, 23, 9);
  if (!translates.ok()) return translates.status();

  std::vector<writer::Segment> phrase_segments;
  if (phrase_data != nullptr) {
    // The model must start 8-aligned: right after the file header.
    auto model = writer::LanguageModelBody(
        kSegTargetLangModelLangA + target_side, phrase_data->model, 1, 1);
    if (!model.ok()) return model.status();
    auto options = writer::DecoderOptionsBody(
        kSegDecoderOptionsLangA + source_side, phrase_data->options, 1, 1);
    if (!options.ok()) return options.status();
    phrase_segments = {*std::move(model), *std::move(options)};
  }
  writer::FileWriter file(lang_a, lang_b);
  std::vector<const writer::Segment*> segments = {
      &source->segment, &*translates, &target->segment, &*phrase_segment,
      &*ngram_segment};
  if (!phrase_segments.empty()) {
    segments.insert(segments.begin(), &phrase_segments[0]);
    segments.push_back(&phrase_segments[1]);
  }
  for (const writer::Segment* segment : segments) {
    if (absl::Status status = file.Add(*segment); !status.ok()) return status;
  }
  return file.Finish();
}

// The text mode's options of a direction.
absl::StatusOr<std::string> DecoderOptionsOf(const std::string& source,
                                             const std::string& target) {
  i18n::languages::Language source_language;
  i18n::languages::Language target_language;
  if (!LanguageFromCode(source, &source_language) ||
      !LanguageFromCode(target, &target_language)) {
    return absl::InvalidArgumentError(
        absl::StrCat("no language numbers for ", source, " and ", target));
  }
  pagelight::DecoderOptions message;
  message.set_src_lang(source_language);
  message.set_trg_lang(target_language);
  pagelight::DecoderModeOptions* text = message.add_mode_options();
  text->set_mode(pagelight::TEXT);
  text->set_pt_weight(-3);
  for (float weight : {-1.0f, -0.4f, -5.0f}) text->add_lm_weight(weight);
  text->set_monotone_weight(0);
  text->set_ngram_order(kModelOrder);
  text->set_jump_width(0);
  text->set_beamsize_cardinality(100);
  text->set_beamsize_coverage(100);
  text->set_preproc_todo("upp");
  return message.SerializeAsString();
}

// The phrase-based data of the direction into `target`; null without a
// corpus of that language.
absl::StatusOr<std::unique_ptr<PhraseData>> PhraseDataInto(
    const Corpora& corpora, const std::string& source,
    const std::string& target) {
  const auto corpus = corpora.find(target);
  if (corpus == corpora.end()) return nullptr;
  auto data = std::make_unique<PhraseData>();
  auto options = DecoderOptionsOf(source, target);
  if (!options.ok()) return options.status();
  data->options = *std::move(options);
  auto model = BuildLanguageModel(corpus->second);
  if (!model.ok()) return model.status();
  data->model = *std::move(model);
  return data;
}

// An n-gram of up to three word ids (fewer leave the high slots 0; ids hold
// 31 bits, so 0 slots after a real id cannot be confused with "<s>").
struct NgramKey {
  uint64_t first_two = 0;
  uint32_t third = 0;
  uint8_t length = 0;
  bool operator==(const NgramKey& o) const {
    return first_two == o.first_two && third == o.third && length == o.length;
  }
  template <typename H>
  friend H AbslHashValue(H h, const NgramKey& key) {
    return H::combine(std::move(h), key.first_two, key.third, key.length);
  }
  NgramKey History() const {  // the n-gram without its last word
    NgramKey history;
    history.length = static_cast<uint8_t>(length - 1);
    if (length == 3) {
      history.first_two = first_two;
    } else if (length == 2) {
      history.first_two = first_two >> 32;
    }
    return history;
  }
  // Lexicographic order of Ids(), without building them.
  bool operator<(const NgramKey& o) const {
    const uint32_t mine[3] = {static_cast<uint32_t>(first_two >> 32),
                              static_cast<uint32_t>(first_two), third};
    const uint32_t theirs[3] = {static_cast<uint32_t>(o.first_two >> 32),
                                static_cast<uint32_t>(o.first_two), o.third};
    const int common = std::min(length, o.length);
    for (int i = 0; i < common; ++i) {
      if (mine[i] != theirs[i]) return mine[i] < theirs[i];
    }
    return length < o.length;
  }
  std::vector<uint32_t> Ids() const {
    const uint32_t all[3] = {static_cast<uint32_t>(first_two >> 32),
                             static_cast<uint32_t>(first_two), third};
    if (length == 1) return {all[0]};
    if (length == 2) return {all[0], all[1]};
    return {all[0], all[1], all[2]};
  }
};

NgramKey MakeNgram(const uint32_t* ids, int length) {
  NgramKey key;
  key.length = static_cast<uint8_t>(length);
  key.first_two = uint64_t{ids[0]} << 32;
  if (length >= 2) key.first_two |= ids[1];
  if (length == 3) key.third = ids[2];
  return key;
}

}  // namespace

absl::StatusOr<std::string> BuildLanguageModel(absl::string_view corpus) {
  nlp::LanguageModelOptions options;
  options.nbits.assign(kModelOrder, 8);
  options.fingerprinting_function = "Thumbprint";
  options.implicit_value_table = true;
  options.map.table.type = 0;  // Bloomier filter
  options.map.table.subtype = 2;  // fast, three hash functions
  options.map.table.fingerprint_bits = 16;  // 8-bit codes: 24-bit cells
  options.map.seed = kModelSeed;
  WordIdSimpleFingerprintMap word_ids;
  if (!word_ids.Initialize(nlp::LanguageModelMetadata(options)
                               .fingerprint_vocabinfo())) {
    return absl::InternalError("the word-id configuration does not initialise");
  }
  constexpr uint32_t kSentenceStart = 0;
  constexpr uint32_t kSentenceEnd = 1;
  absl::flat_hash_map<NgramKey, uint32_t> counts;
  std::vector<uint32_t> ids;
  absl::flat_hash_map<std::string, uint32_t> id_of;
  for (absl::string_view line : absl::StrSplit(corpus, '\n')) {
    ids.assign(1, kSentenceStart);
    for (absl::string_view token : absl::StrSplit(line, ' ', absl::SkipEmpty())) {
      auto [it, inserted] = id_of.try_emplace(token, 0);
      if (inserted) it->second = word_ids.WordToId(std::string(token));
      ids.push_back(it->second);
    }
    if (ids.size() == 1) continue;
    ids.push_back(kSentenceEnd);
    for (size_t end = 1; end <= ids.size(); ++end) {
      for (int length = 1; length <= kModelOrder && static_cast<size_t>(length) <= end;
           ++length) {
        if (length == 1 && end == 1) continue;  // the unigram "<s>"
        ++counts[MakeNgram(&ids[end - length], length)];
      }
    }
  }
  // Hash-map order differs between builds: sort for the same bytes (the
  // keys, before they become vectors).
  std::vector<std::pair<NgramKey, uint32_t>> sorted(counts.begin(),
                                                    counts.end());
  // Freed, not only emptied: the largest tables never live side by side.
  absl::flat_hash_map<NgramKey, uint32_t>().swap(counts);
  // What each history is followed by, and all counted unigrams.
  absl::flat_hash_map<NgramKey, uint64_t> followed;
  for (const auto& [ngram, count] : sorted) {
    followed[ngram.History()] += count;
  }
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<nlp::NGramScore> scores;
  scores.reserve(sorted.size());
  options.maxvalue.assign(kModelOrder, 0.0f);
  for (const auto& [ngram, count] : sorted) {
    const double share =
        static_cast<double>(count) / static_cast<double>(followed[ngram.History()]);
    const float score = static_cast<float>(-std::log10(share));
    float& maxvalue = options.maxvalue[ngram.length - 1];
    maxvalue = std::max(maxvalue, score);
    scores.emplace_back(ngram.Ids(), score);
  }
  std::vector<std::pair<NgramKey, uint32_t>>().swap(sorted);
  absl::flat_hash_map<NgramKey, uint64_t>().swap(followed);
  for (float& maxvalue : options.maxvalue) {
    // An order whose n-grams all have probability 1 still needs a range.
    maxvalue = std::max(maxvalue, 1e-3f);
  }
  MTRandom rnd(kModelSeed);
  return nlp::WriteLanguageModel(scores, options, &rnd);
}


absl::StatusOr<WordList> ParseWordList(absl::string_view text) {
  WordList list;
  int line_number = 0;
  for (absl::string_view line : absl::StrSplit(text, '\n')) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    const std::vector<absl::string_view> fields = absl::StrSplit(line, '\t');
    auto error = [&](absl::string_view what) {
      return absl::InvalidArgumentError(
          absl::StrCat("word list line ", line_number, ": ", what));
    };
    if (fields.size() != 5) return error("expected five tab-separated fields");
    if (fields[0] != "en" && fields[0] != "de") {
      return error("the language is neither en nor de");
    }
    if (fields[2].empty() || fields[3].empty() || fields[4].empty()) {
      return error("empty key, part of speech or translation");
    }
    const Sense sense{std::string(fields[3]), std::string(fields[4])};
    std::vector<Headword>& headwords = list[std::string(fields[0])];
    if (fields[1] == "=") {
      headwords.push_back(Headword{std::string(fields[2]), sense, {}});
    } else if (fields[1] == "+" || fields[1] == "~") {
      if (headwords.empty() || headwords.back().key != fields[2]) {
        return error(fields[1] == "+" ? "a further sense without its headword"
                                      : "a candidate without its headword");
      }
      (fields[1] == "+" ? headwords.back().further
                        : headwords.back().candidates)
          .push_back(sense);
    } else {
      return error("the kind is neither =, + nor ~");
    }
  }
  return list;
}

namespace {

// A key word as the translator's whole-input look-up finds it among
// `known`: the input folded to lower case finds the word in lower case,
// else the word with only its first letter a capital ("English"); a word
// not found is written in lower case, as the look-up will ask for it.
std::string SpeltAsFound(absl::string_view word,
                         const absl::flat_hash_set<std::string>& known) {
  std::string lower = InLowerCase(word);
  if (known.contains(lower)) return lower;
  std::string capitalised = WithFirstCaseSwapped(lower);
  if (known.contains(capitalised)) return capitalised;
  return lower;
}

// Whether two translations are the same but for their first letter's case.
bool SameButFirstCase(const std::string& a, const std::string& b) {
  return a == b || a == WithFirstCaseSwapped(b);
}

// The senses a headword offers, its answer first.
std::vector<const Sense*> SensesOf(const Headword& headword) {
  std::vector<const Sense*> senses = {&headword.answer};
  for (const auto* list : {&headword.further, &headword.candidates}) {
    for (const Sense& sense : *list) senses.push_back(&sense);
  }
  return senses;
}

// The dictionaries' senses of a headword that sentences read: its
// candidates and further senses, or its answer and further senses where it
// has no candidates. A whole-input answer laid over it (a label's wording,
// "Started") is none of them.
std::vector<const Sense*> SentenceSensesOf(const Headword& headword) {
  if (headword.candidates.empty()) return SensesOf(headword);
  std::vector<const Sense*> senses;
  for (const auto* list : {&headword.candidates, &headword.further}) {
    for (const Sense& sense : *list) senses.push_back(&sense);
  }
  return senses;
}

// The first part of speech the dictionaries give a headword's senses, or ""
// where they give none.
absl::string_view FirstKnownPartOfSpeech(const Headword& headword) {
  for (const Sense* sense : SensesOf(headword)) {
    if (sense->part_of_speech != "unknown") return sense->part_of_speech;
  }
  return "";
}

}  // namespace

absl::Status AddWholeInputAnswers(const WordList& answers, WordList* words) {
  for (const auto& [language, additions] : answers) {
    std::vector<Headword>& headwords = (*words)[language];
    absl::flat_hash_map<std::string, size_t> position_of;
    absl::flat_hash_set<std::string> known;
    for (size_t i = 0; i < headwords.size(); ++i) {
      position_of.emplace(headwords[i].key, i);
      for (absl::string_view word : absl::StrSplit(headwords[i].key, ' ')) {
        known.emplace(word);
      }
    }
    absl::flat_hash_set<std::string> answered;
    const auto lay = [&](std::string key, const Headword& addition) {
      if (!answered.insert(key).second) return;
      auto found = position_of.find(key);
      if (found == position_of.end()) {
        position_of.emplace(key, headwords.size());
        headwords.push_back(Headword{std::move(key), addition.answer, {}, {},
                                     /*whole_input_only=*/true});
        return;
      }
      Headword& headword = headwords[found->second];
      // An answer that interfaces use too stands ("neu" for "new").
      for (const Sense* wording : SensesOf(addition)) {
        if (SameButFirstCase(headword.answer.translation,
                             wording->translation)) {
          return;
        }
      }
      Sense answer = addition.answer;
      // The label's capital goes where a sense of the headword is written
      // in lower case ("öffnen" for "open"); the translator capitalises a
      // capitalised input's answer.
      for (const Sense* sense : SensesOf(headword)) {
        if (StartsInLowerCase(sense->translation) &&
            sense->translation == WithFirstCaseSwapped(answer.translation)) {
          answer.translation = sense->translation;
          break;
        }
      }
      // Sentences keep what they had: without candidates of its own the
      // headword's senses served them.
      if (headword.candidates.empty() && !headword.whole_input_only) {
        headword.candidates.push_back(headword.answer);
        headword.candidates.insert(headword.candidates.end(),
                                   headword.further.begin(),
                                   headword.further.end());
      }
      headword.answer = std::move(answer);
    };
    for (const Headword& addition : additions) {
      if (!addition.candidates.empty()) {
        return absl::InvalidArgumentError(absl::StrCat(
            "whole-input answer \"", addition.key,
            "\" has sentence candidates"));
      }
      std::vector<std::string> spelt;
      for (absl::string_view word : absl::StrSplit(addition.key, ' ')) {
        spelt.push_back(SpeltAsFound(word, known));
      }
      lay(absl::StrJoin(spelt, " "), addition);
    }
  }
  return absl::OkStatus();
}

namespace {

// The German article forms of a noun of the gender tag ("_m_", "_f_", "_n_",
// "_p_"), definite or not: the cases a sentence may need.
std::vector<absl::string_view> GermanArticles(absl::string_view gender,
                                              bool definite) {
  if (gender == "_m_") {
    return definite ? std::vector<absl::string_view>{"der", "den", "dem"}
                    : std::vector<absl::string_view>{"ein", "einen", "einem"};
  }
  if (gender == "_f_") {
    return definite ? std::vector<absl::string_view>{"die", "der"}
                    : std::vector<absl::string_view>{"eine", "einer"};
  }
  if (gender == "_n_") {
    return definite ? std::vector<absl::string_view>{"das", "dem"}
                    : std::vector<absl::string_view>{"ein", "einem"};
  }
  if (gender == "_p_" && definite) {
    return {"die", "den", "der"};
  }
  return {};
}

// Puts the sense first among the headword's sentence candidates.
void Lead(Headword* headword, const Sense& lead) {
  if (headword->candidates.empty()) {
    headword->candidates.push_back(headword->answer);
    headword->candidates.insert(headword->candidates.end(),
                                headword->further.begin(),
                                headword->further.end());
  }
  headword->candidates.erase(
      std::remove_if(headword->candidates.begin(), headword->candidates.end(),
                     [&](const Sense& candidate) {
                       return candidate.translation == lead.translation;
                     }),
      headword->candidates.end());
  headword->candidates.insert(headword->candidates.begin(), lead);
}

// The sense of the text as the dictionaries spell it among the headword's
// sentence senses, where they list it ("Java"), and with the part of speech
// they give it, which tells a participle from a finite form in its clause
// ("verwendet": "used", "uses").
Sense SpeltAsTheDictionaries(const Headword& headword,
                             const std::string& text) {
  Sense spelt{"unknown", text};
  // 3: the same text with a part of speech, 2: without, 1: a case variant.
  int found = 0;
  for (const Sense* own : SentenceSensesOf(headword)) {
    const int match = own->translation == text
                          ? (own->part_of_speech != "unknown" ? 3 : 2)
                          : (SameButFirstCase(own->translation, text) ? 1 : 0);
    if (match > found) {
      spelt = *own;
      found = match;
    }
  }
  return spelt;
}

// Whether a German article before a noun of the gender tag whose plural is
// spelt as its singular says the plural: "die" before a masculine or neuter
// noun ("die Ordner", "die Fenster"), "der" before a neuter one (the
// genitive plural).
bool ArticleSaysPlural(absl::string_view article, absl::string_view gender) {
  return (article == "die" && (gender == "_m_" || gender == "_n_")) ||
         (article == "der" && gender == "_n_");
}

}  // namespace

size_t TakeCatalogueSenses(const WordList& answers, WordList* words) {
  size_t taken = 0;
  for (const auto& [language, additions] : answers) {
    std::vector<Headword>& headwords = (*words)[language];
    absl::flat_hash_map<std::string, size_t> position_of;
    for (size_t i = 0; i < headwords.size(); ++i) {
      position_of.emplace(headwords[i].key, i);
    }
    auto headword_of = [&](const std::string& key) -> Headword* {
      auto found = position_of.find(key);
      if (found == position_of.end() ||
          headwords[found->second].whole_input_only) {
        return nullptr;
      }
      return &headwords[found->second];
    };
    // Phrase headwords made on the way, added once no pointer into the
    // list is held.
    std::vector<Headword> phrases;
    for (const Headword& addition : additions) {
      absl::string_view word = addition.key;
      if (!absl::ConsumePrefix(&word, "_txt_ ") || word.empty()) continue;
      std::vector<std::string> said =
          absl::StrSplit(addition.answer.translation, ' ');
      // A noun's gender tag, noun and, where its German plural is spelt as
      // its singular ("Ordner"), its plural and "_pl_" where the plural
      // leads; or a participle.
      const bool plural_first = said.size() == 4 && said[3] == "_pl_";
      if (plural_first) said.pop_back();
      const bool noun = said.size() >= 2 && absl::StartsWith(said[0], "_");
      if (said.empty() || said.size() > 3 || (said.size() >= 2 && !noun)) {
        continue;
      }
      Headword* headword = headword_of(std::string(word));
      if (headword == nullptr) continue;
      // A noun's sense leads no word the dictionaries read as something
      // else first, nor a participle: "restore" and "modified" stay verbs,
      // not "Wiederherstellung" and "Änderung" as labels name them. Plurals
      // ("folders") carry no part of speech.
      if (noun) {
        const absl::string_view part = FirstKnownPartOfSpeech(*headword);
        if (part.empty() ? language == "en" && absl::EndsWith(word, "ed")
                         : part != "noun") {
          continue;
        }
      }
      Sense lead = SpeltAsTheDictionaries(*headword, said[noun ? 1 : 0]);
      // The catalogues' participles are participles, which their clause
      // tells from a finite form ("wird verwendet", "verwendet Farben").
      if (!noun && lead.part_of_speech == "unknown") {
        lead.part_of_speech = "participle";
      }
      // Either number of a noun that German spells alike leads, the one the
      // labels give first: the sentence tells which it is.
      if (said.size() == 3) {
        const Sense plural = SpeltAsTheDictionaries(*headword, said[2]);
        if (plural_first) {
          Lead(headword, lead);
          Lead(headword, plural);
        } else {
          Lead(headword, plural);
          Lead(headword, lead);
        }
      } else {
        Lead(headword, lead);
      }
      // A German noun, written with its capital, reads as no verb: the
      // dictionaries' verbs of the word in small letters ("zahl": "pay")
      // leave it.
      if (noun && language == "de") {
        headword->candidates.erase(
            std::remove_if(headword->candidates.begin() + 1,
                           headword->candidates.end(),
                           [](const Sense& candidate) {
                             return candidate.part_of_speech == "verb";
                           }),
            headword->candidates.end());
      }
      ++taken;
      if (!noun) continue;
      // The noun with an article reads as the noun does ("the folder": "der
      // Ordner", "die Einstellungen": "the settings"), in the number the
      // article says ("die Ordner": "the folders").
      if (language == "en") {
        for (const auto& [article, definite] :
             {std::pair<absl::string_view, bool>{"the", true},
              {"a", false},
              {"an", false}}) {
          Headword* phrase = headword_of(absl::StrCat(article, " ", word));
          const std::vector<absl::string_view> forms =
              GermanArticles(said[0], definite);
          if (phrase == nullptr || forms.empty()) continue;
          for (auto form = forms.rbegin(); form != forms.rend(); ++form) {
            Lead(phrase, Sense{lead.part_of_speech,
                               absl::StrCat(*form, " ", lead.translation)});
          }
        }
      } else {
        for (absl::string_view article :
             {"der", "die", "das", "den", "dem", "des", "ein", "eine", "einen",
              "einem", "einer", "eines"}) {
          const std::string key = absl::StrCat(article, " ", word);
          const bool plural =
              said.size() == 3 && ArticleSaysPlural(article, said[0]);
          Headword* phrase = headword_of(key);
          // A noun spelt alike in both numbers reads as a plural after an
          // article that says so, where the dictionaries key no phrase of
          // the two ("die Ordner": "the folders").
          if (phrase == nullptr && plural && !position_of.contains(key)) {
            const Sense english = SpeltAsTheDictionaries(*headword, said[2]);
            Sense the{english.part_of_speech,
                      absl::StrCat("the ", english.translation)};
            phrases.push_back(Headword{key, the, {}, {the}});
            continue;
          }
          if (phrase == nullptr) continue;
          const Sense english =
              plural ? SpeltAsTheDictionaries(*headword, said[2]) : lead;
          const bool definite = article[0] == 'd';
          absl::string_view english_article =
              definite
                  ? "the"
                  : (absl::string_view("aeiou").find(english.translation[0]) !=
                             absl::string_view::npos
                         ? "an"
                         : "a");
          Lead(phrase,
               Sense{english.part_of_speech,
                     absl::StrCat(english_article, " ", english.translation)});
        }
      }
    }
    for (Headword& phrase : phrases) {
      if (position_of.emplace(phrase.key, headwords.size()).second) {
        headwords.push_back(std::move(phrase));
      }
    }
  }
  return taken;
}

namespace {

// A wording in small letters with a blank for each character that is no
// letter or digit, a blank before and after: words are found as
// " word ".
std::string WordsOfWording(absl::string_view text) {
  std::string words = " ";
  for (char c : InLowerCase(text)) {
    const auto byte = static_cast<unsigned char>(c);
    words.push_back(absl::ascii_isalnum(byte) || byte >= 0x80 ? c : ' ');
  }
  words.push_back(' ');
  return words;
}

}  // namespace

size_t ChooseVerbSenses(const std::vector<const WordList*>& wordings, WordList* senses) {
  constexpr absl::string_view kMarker = "_verbsense_ ";
  // A shorter stem is found inside words it is no part of.
  constexpr size_t kMinVerbStem = 5;
  const auto english = senses->find("en");
  if (english == senses->end() ||
      std::none_of(english->second.begin(), english->second.end(), [&](const Headword& headword) {
        return absl::StartsWith(headword.key, kMarker);
      })) {
    return 0;
  }
  // The wordings of the keys that hold each word.
  absl::flat_hash_map<std::string, std::vector<const Headword*>> holding;
  for (const WordList* list : wordings) {
    const auto said = list->find("en");
    if (said == list->end()) continue;
    for (const Headword& wording : said->second) {
      if (wording.key.empty() || wording.key[0] == '_') continue;
      for (absl::string_view word : absl::StrSplit(wording.key, ' ')) {
        std::vector<const Headword*>& keys = holding[word];
        if (keys.empty() || keys.back() != &wording) keys.push_back(&wording);
      }
    }
  }
  size_t chosen = 0;
  for (Headword& headword : english->second) {
    absl::string_view key = headword.key;
    if (!absl::ConsumePrefix(&key, kMarker) || key.empty()) continue;
    std::string words;
    const std::string spaced = absl::StrCat(" ", key, " ");
    for (const Headword* wording :
         holding[key.substr(0, key.find(' '))]) {
      if (!absl::StrContains(absl::StrCat(" ", wording->key, " "), spaced)) continue;
      for (const Sense* sense : SensesOf(*wording)) {
        absl::StrAppend(&words, WordsOfWording(sense->translation));
      }
    }
    // The verb as a word of the wordings, written apart or as one ("stumm
    // schalten", "Stummschalten"); else its stem inside one of their words,
    // a noun made of it or a compound ("steuern": "Cursorsteuerung").
    const Sense* said = nullptr;
    const Sense* named = nullptr;
    for (const Sense* sense : SensesOf(headword)) {
      if (words.empty()) break;
      // A reflexive's "sich" the wordings leave out ("Abmelden").
      absl::string_view verb = sense->translation;
      absl::ConsumePrefix(&verb, "sich ");
      const std::string lower = InLowerCase(verb);
      const std::string joined = absl::StrReplaceAll(lower, {{" ", ""}});
      if (absl::StrContains(words, absl::StrCat(" ", lower, " ")) ||
          absl::StrContains(words, absl::StrCat(" ", joined, " "))) {
        said = sense;
        break;
      }
      absl::string_view stem = joined;
      if (!absl::ConsumeSuffix(&stem, "en")) absl::ConsumeSuffix(&stem, "n");
      if (named == nullptr && stem.size() >= kMinVerbStem && absl::StrContains(words, stem)) {
        named = sense;
      }
    }
    const Sense* kept = said != nullptr ? said : named != nullptr ? named : &headword.answer;
    if (said != nullptr || named != nullptr) ++chosen;
    headword.answer = *kept;
    headword.further.clear();
  }
  return chosen;
}

absl::StatusOr<PackageFiles> BuildPackage(const WordList& words) {
  return BuildPackage(words, "de", "en", Corpora());
}

absl::StatusOr<PackageFiles> BuildPackage(const WordList& words,
                                          const std::string& lang_a,
                                          const std::string& lang_b) {
  return BuildPackage(words, lang_a, lang_b, Corpora());
}

absl::StatusOr<PackageFiles> BuildPackage(const WordList& words,
                                          const Corpora& corpora) {
  return BuildPackage(words, "de", "en", corpora);
}

absl::StatusOr<PackageFiles> BuildPackage(const WordList& words,
                                          const std::string& lang_a,
                                          const std::string& lang_b,
                                          const Corpora& corpora,
                                          uint32_t build_date) {
  EncodingSegment german = writer::LatinOneByteEncoding();
  german.builddate = build_date;
  EncodingSegment english = german;
  static const std::vector<Headword> kNone;
  auto headwords_of = [&](const std::string& language)
      -> const std::vector<Headword>& {
    auto it = words.find(language);
    return it == words.end() ? kNone : it->second;
  };

  PackageFiles files;
  writer::FileWriter both(lang_a, lang_b);
  for (const EncodingSegment* encoding : {&german, &english}) {
    auto segment = writer::EncodingBody(*encoding);
    if (!segment.ok()) return segment.status();
    if (absl::Status status = both.Add(*segment); !status.ok()) return status;
  }
  auto both_bytes = both.Finish();
  if (!both_bytes.ok()) return both_bytes.status();
  files.both = *std::move(both_bytes);

  // The two directions share nothing: build them side by side.
  const auto direction = [&](const std::string& source,
                             const std::string& target, uint16_t source_side,
                             const EncodingSegment& source_encoding,
                             const EncodingSegment& target_encoding)
      -> absl::StatusOr<std::string> {
    auto phrase_data = PhraseDataInto(corpora, source, target);
    if (!phrase_data.ok()) return phrase_data.status();
    return BuildDirection(lang_a, lang_b, headwords_of(source), source_side,
                          source_encoding, target_encoding,
                          phrase_data->get());
  };
  absl::StatusOr<std::string> from_de;
  std::thread from_a([&] {
    from_de = direction(lang_a, lang_b, /*source_side=*/0, german, english);
  });
  auto from_en = direction(lang_b, lang_a, /*source_side=*/1, english, german);
  from_a.join();
  if (!from_en.ok()) return from_en.status();
  files.from_en = *std::move(from_en);
  if (!from_de.ok()) return from_de.status();
  files.from_de = *std::move(from_de);
  auto update = writer::FileWriter(lang_a, lang_b).Finish();
  if (!update.ok()) return update.status();
  files.update = *std::move(update);
  return files;
}

absl::Status WritePackage(const PackageFiles& files,
                          const std::string& directory) {
  return WritePackage(files, directory, "de", "en");
}

absl::Status WritePackage(const PackageFiles& files,
                          const std::string& directory,
                          const std::string& lang_a,
                          const std::string& lang_b) {
  const std::string prefix =
      absl::StrCat(directory, "/merged_dict_", lang_a, "_", lang_b, "_25_");
  const std::string from_a = absl::StrCat("from_", lang_a, ".bin");
  const std::string from_b = absl::StrCat("from_", lang_b, ".bin");
  for (const auto& [suffix, bytes] :
       {std::pair<const char*, const std::string*>{"both.bin", &files.both},
        {from_b.c_str(), &files.from_en},
        {from_a.c_str(), &files.from_de},
        {"update.bin", &files.update}}) {
    if (absl::Status status = writer::WriteFileBytes(prefix + suffix, *bytes);
        !status.ok()) {
      return status;
    }
  }
  return absl::OkStatus();
}

}  // namespace translating::native_app::mergeddict::demo
