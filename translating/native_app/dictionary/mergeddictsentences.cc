// The neural sentence paths, the sentence dispatch and the text entry of a
// translation state.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "i18n/cjk/c2c/c2c_converter.h"
#include "nlp/nmt/data/public/language_util.h"
#include "nlp/pagelight/decoder/offline_decoder_base.h"
#include "nlp/pagelight/nmt_decoder/offline_batch_decoder.h"
#include "nlp/pagelight/util/language_utils.h"
#include "service_messages/translate.pb.h"
#include "translating/native_app/dictionary/bitstring.h"
#include "translating/native_app/dictionary/kinds/sentence_kinds.h"
#include "translating/native_app/dictionary/labels/label_path.h"
#include "translating/native_app/dictionary/labels/label_text.h"
#include "translating/native_app/dictionary/labels/state_labels.h"
#include "translating/native_app/dictionary/lookupcache.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/native_app/dictionary/names/name_reading.h"
#include "translating/native_app/dictionary/labels/state_pair_senses.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/tenses/modal_clauses.h"
#include "translating/native_app/dictionary/textreader.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/timephrases.h"
#include "translating/offline/dictionary/dictionary.h"
#include "translating/offline/rapid_response/fallback_to_pb.h"
#include "translating/offline/rapid_response/nmt_rapid_response.h"
#include "translating/offline/translator/base/translate_instance.h"
#include "translating/util/sentence_splitter.h"
#include "util/utf8/internal/unilib.h"

namespace translating::native_app::mergeddict {
namespace {

using ::translating::offline::DecodeOut;
using ::translating::offline::service::ExecutionInfo;
using ::translating::offline::service::Source;
using ::translating::offline::translator::base::TranslationResult;

constexpr uint32_t kTargetMask = 0x7FFFFF;
// Phrases and n-gram records chain through n-grams; a file whose n-grams
// point at each other must not keep the lexicon lookup going for ever.
constexpr int kMaxNgramHops = 64;

std::vector<std::string> SplitAtBlanksAndTabs(absl::string_view text) {
  return absl::StrSplit(text, absl::ByAnyChar(" \t"), absl::SkipEmpty());
}

// Indices come from the dispatch; one outside the outputs is a programming
// error.
void CheckIndices(const std::vector<absl::string_view>& sentences,
                  const std::vector<int>& indices,
                  const std::vector<std::string>& before,
                  const std::vector<std::string>& after) {
  for (int i : indices) {
    CHECK(i >= 0 && static_cast<size_t>(i) < sentences.size() &&
          static_cast<size_t>(i) < before.size() &&
          static_cast<size_t>(i) < after.size())
        << "sentence index " << i << " outside " << sentences.size()
        << " sentences and " << before.size() << "/" << after.size()
        << " outputs";
  }
}

void SetSources(const std::vector<int>& indices, Source source,
                std::vector<ExecutionInfo>* infos) {
  for (int k : indices) (*infos)[k].set_source(source);
}

std::string JoinAlignment(const DecodeOut& out) {
  std::string text;
  for (size_t j = 0; j < out.tokens.size(); ++j) {
    absl::StrAppend(&text, "\n  ", out.tokens[j], ":");
    for (const std::vector<float>& row : out.align_prob) {
      if (j < row.size()) absl::StrAppend(&text, " ", row[j]);
    }
  }
  return text;
}

// The options of the phrase record of t in a Phrases segment as lexicon
// entries; false (nothing to add) for a record that cannot be read.
bool DecodeLexiconPhrases(const MergedDictState& state,
                          const GenericSegment* segment, uint32_t t,
                          bool traditional, Lexicon* found) {
  GenericSegmentAnchor anchor;
  GenericSegToAnchor(segment, &anchor);
  const SideTableEntry* e = SeekToNum(anchor, t);
  if (e == nullptr) return false;
  uint32_t w0, w1, w2, w3, w4, w5;
  UnpackBitWidths(anchor.bit_widths, &w0, &w1, &w2, &w3, &w4, &w5);
  const uint32_t* block = anchor.data;
  uint32_t pos = e->off + (t - e->num) * e->wid;

  std::vector<std::vector<uint32_t>> options;
  if (e->ex != 0) {
    const uint32_t count = e->ex >> 8;
    // The compact form holds one to four alternatives.
    if (count < 1 || count > 4) return false;
    pos += (count - 1) * w3;  // delta costs play no part here
    for (uint32_t j = 0; j < count; ++j) {
      std::vector<uint32_t>& targets = options.emplace_back();
      const uint32_t n = ((e->ex >> (2 * j)) & 3) + 1;
      for (uint32_t k = 0; k < n; ++k) {
        targets.push_back(GetFieldIncr(block, &pos, w1));
      }
    }
  } else {
    const uint64_t end = uint64_t{pos} + e->wid;
    bool first = true;
    while (pos < end) {
      const uint32_t before = pos;
      if (!first) pos += w3;
      const uint32_t n = GetFieldIncr(block, &pos, w4);
      if (uint64_t{pos} + uint64_t{n} * w1 > end ||
          uint64_t{pos} + uint64_t{n} * w1 > block[0]) {
        return false;
      }
      std::vector<uint32_t>& targets = options.emplace_back();
      for (uint32_t k = 0; k < n; ++k) {
        targets.push_back(GetFieldIncr(block, &pos, w1));
      }
      first = false;
      if (pos == before) break;  // widths of 0 would never move on
    }
  }

  for (const std::vector<uint32_t>& targets : options) {
    std::string phrase;
    bool tags = false;
    for (size_t k = 0; k < targets.size(); ++k) {
      const uint32_t number = targets[k];
      if (k > 0 && number == 0) {
        tags = true;
        continue;
      }
      if (!tags) {
        if (!phrase.empty()) phrase.push_back(' ');
        phrase += TargNumToUTF8(state, number);
        continue;
      }
      std::string entry = phrase;
      if (traditional) {
        CHECK(state.c2c_converter.has_value())
            << "mergeddictstate.c2c_converter";
        state.c2c_converter->ConvertString(&entry, SC2TC);
      }
      found->emplace(StripPos(TargNumToUTF8(state, number)), std::move(entry));
    }
  }
  return true;
}

void LookupLexicon(const MergedDictState& state, absl::string_view target_code,
                   const std::string& input, Lexicon* lexicon) {
  // What a translation copies as written has no senses ("2", "v2").
  if (IsPassThroughToken(input)) return;
  const bool traditional = pagelight::IsChineseTraditional(target_code);
  if (state.dictionary != nullptr) {
    if (traditional && !state.c2c_converter.has_value()) {
      LOG(ERROR) << "Chinese2Chinese requested but c2c_converter is not "
                    "initialized.";
      return;
    }
    auto senses = state.dictionary->Lookup(input);
    if (!senses.ok()) {
      LOG(ERROR) << senses.status();
      return;
    }
    for (const auto& [part_of_speech, targets] : *senses) {
      if (part_of_speech == kSTTPartofSpeech) continue;
      for (std::string target : targets) {
        if (traditional) state.c2c_converter->ConvertString(&target, SC2TC);
        lexicon->emplace(part_of_speech, std::move(target));
      }
    }
    return;
  }

  if (state.src_encoding == nullptr) return;
  if (traditional && !state.c2c_converter.has_value()) {
    LOG(ERROR) << "Chinese2Chinese requested but c2c_converter is not "
                  "initialized.";
    return;
  }
  LexiconOfSourceWord(state, LookupSrcTextWord(state, input), lexicon,
                      traditional);
}

// A sentence that no path translated (no path for it, or a failed neural
// call) is copied into the translation as it is and listed as untranslated:
// joined as an empty string it would vanish from the text.
void CopyThroughFailedSentences(const std::vector<absl::string_view>& sentences,
                                std::vector<std::string>* before,
                                std::vector<std::string>* after,
                                std::vector<ExecutionInfo>* infos) {
  for (size_t i = 0; i < sentences.size() && i < after->size(); ++i) {
    const absl::string_view sentence = absl::StripAsciiWhitespace(sentences[i]);
    if (sentence.empty() || !absl::StripAsciiWhitespace((*after)[i]).empty()) {
      continue;
    }
    (*before)[i] = std::string(sentences[i]);
    (*after)[i] = std::string(sentences[i]);
    (*infos)[i].add_untranslated(std::string(sentence));
  }
}

// The sentences of a text, or the text itself as one sentence.
std::vector<absl::string_view> Sentences(const MergedDictState& state,
                                         absl::string_view input, bool split) {
  std::vector<absl::string_view> sentences;
  if (split) {
    SentenceSplitter::BreakTextWithStringPiece(input, state.src_language,
                                               &sentences);
  } else {
    sentences.push_back(input);
  }
  return sentences;
}

// The translations of sentences [first, end) of one text, joined by what
// stood between those sentences in the text: its own spaces, tabs and line
// breaks are not translated.
std::string JoinAsWritten(const std::vector<absl::string_view>& sentences,
                          const std::vector<std::string>& translations,
                          size_t first, size_t end) {
  std::string joined;
  for (size_t i = first; i < end; ++i) {
    if (i > first) {
      const absl::string_view previous = sentences[i - 1];
      const char* gap = previous.data() + previous.size();
      if (sentences[i].data() >= gap) {
        joined.append(gap, sentences[i].data() - gap);
      } else {
        joined.push_back(' ');
      }
    }
    joined += translations[i];
  }
  return joined;
}

// LexiconOfSourceWord's answer, read from the package.
Lexicon ReadLexiconOfSourceWord(const MergedDictState& state, uint32_t word,
                                bool traditional) {
  Lexicon lexicon;
  uint32_t t = GetTransTarget(state, word) & kTargetMask;
  for (int hop = 0; hop < kMaxNgramHops; ++hop) {
    const GenericSegment* segment =
        FindContainingSegment(state.trg_segments, t);
    if (segment == nullptr) return lexicon;
    const uint16_t kind = segment->segment_type;
    if (kind == kSegNgramsLangA || kind == kSegNgramsLangB) {
      t = GetNgramDefault(segment, t) & kTargetMask;
      continue;
    }
    if (kind == kSegPhrasesLangA || kind == kSegPhrasesLangB) {
      Lexicon found;
      if (DecodeLexiconPhrases(state, segment, t, traditional, &found)) {
        lexicon.insert(found.begin(), found.end());
      }
    }
    return lexicon;
  }
  return lexicon;
}

}  // namespace

void LexiconOfSourceWord(const MergedDictState& state, uint32_t word,
                         Lexicon* lexicon, bool traditional) {
  if (word < 2) return;
  if (state.lookup_cache == nullptr) {
    const Lexicon found = ReadLexiconOfSourceWord(state, word, traditional);
    lexicon->insert(found.begin(), found.end());
    return;
  }
  const std::shared_ptr<const Lexicon> found = state.lookup_cache->SourceWordSenses(
      word, traditional, [&] { return ReadLexiconOfSourceWord(state, word, traditional); });
  lexicon->insert(found->begin(), found->end());
}

void TranslateSentencesWNMTV1(
    const MergedDictState& state, ThreadPool* pool,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices,
    std::vector<std::string>* translations_before_postprocess,
    std::vector<std::string>* translations_after_postprocess) {
  CHECK(translations_before_postprocess != nullptr)
      << "translations_before_postprocess";
  CHECK(translations_after_postprocess != nullptr)
      << "translations_after_postprocess";
  if (indices.empty()) return;
  CHECK(state.nmt_decoder != nullptr) << "merged_dict_state.nmt_decoder";
  CheckIndices(sentences, indices, *translations_before_postprocess,
               *translations_after_postprocess);

  const auto language = static_cast<i18n::languages::Language>(
      state.nmt_decoder_options.source_language());
  std::vector<std::string> processed_inputs;
  processed_inputs.reserve(indices.size());
  for (int i : indices) {
    processed_inputs.push_back(OfflineDecoderBase::Preprocess(
        state.preprocessor.get(), language,
        state.nmt_decoder_options.preproc_todo(), sentences[i]));
  }

  std::vector<std::unique_ptr<DecodeOut>> decode_outs;
  state.nmt_decoder->Decode(processed_inputs, pool, &decode_outs);
  CHECK(decode_outs.size() == processed_inputs.size())
      << "decode_outs.size() == processed_inputs.size()";

  for (size_t k = 0; k < indices.size(); ++k) {
    const int i = indices[k];
    const std::string& processed = processed_inputs[k];
    VLOG(1) << "Sentence #" << i << ": " << sentences[i];
    VLOG(1) << "NMT preproc: " << processed;
    const std::vector<std::string> source_pieces =
        absl::StrSplit(processed, ' ', absl::SkipEmpty());

    std::string& before = translations_before_postprocess->at(i);
    std::vector<std::string> source_words;
    DecodeOut words;
    const DecodeOut empty;
    const absl::Status undone = OfflineDecoderBase::UndoWPMSegmentWithAlign(
        source_pieces, decode_outs[k] != nullptr ? *decode_outs[k] : empty,
        &source_words, &words);
    if (!undone.ok()) {
      LOG(ERROR) << "Malformed NMT decoder output for sentence #" << i << ": "
                 << undone;
      before.clear();
    } else {
      VLOG(1) << "NMT decoder output: " << absl::StrJoin(words.tokens, " ")
              << JoinAlignment(words);
      if (state.nmt_rapid_response != nullptr &&
          state.nmt_rapid_response->ApplyRules(source_words, &words)) {
        VLOG(1) << "NMT rapid response applied: "
                << absl::StrJoin(words.tokens, " ");
      }
      before = absl::StrJoin(words.tokens, " ");
    }
    if (before.empty()) {
      VLOG(1) << "NMT output is empty. Copy the source.";
      before = OfflineDecoderBase::UndoWPMSegment(processed);
    }
    VLOG(1) << "NMT trans before postprocess: " << before;
    std::string& after = translations_after_postprocess->at(i);
    after = OfflineDecoderBase::Postprocess(state.trg_language, sentences[i],
                                            before);
    VLOG(1) << "NMT trans after postprocess: " << after;
  }
}

absl::Status TranslateSentencesWNMTV2(
    const MergedDictState& state,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices,
    std::vector<std::string>* translations_before_postprocess,
    std::vector<std::string>* translations_after_postprocess) {
  CHECK(translations_before_postprocess != nullptr)
      << "translations_before_postprocess";
  CHECK(translations_after_postprocess != nullptr)
      << "translations_after_postprocess";
  if (indices.empty()) return absl::OkStatus();
  CHECK(state.offline_translator != nullptr)
      << "merged_dict_state.offline_translator";
  CheckIndices(sentences, indices, *translations_before_postprocess,
               *translations_after_postprocess);

  std::vector<absl::string_view> selected;
  selected.reserve(indices.size());
  for (int i : indices) selected.push_back(sentences[i]);
  const std::string source_code =
      nlp::nmt::data::NormalizeLanguageCode(absl::string_view(state.src_lang));
  const std::string target_code =
      nlp::nmt::data::NormalizeLanguageCode(absl::string_view(state.trg_lang));

  absl::StatusOr<std::vector<TranslationResult>> results =
      state.offline_translator->Translate(source_code, target_code, selected);
  absl::Status status = results.status();
  if (status.ok() && results->size() != indices.size()) {
    status = absl::InternalError(absl::StrCat("The translator returned ",
                                              results->size(), " results for ",
                                              indices.size(), " sentences"));
  }
  if (!status.ok()) {
    LOG(ERROR) << "NMT translation failed: " << status;
    for (int i : indices) {
      translations_before_postprocess->at(i).clear();
      translations_after_postprocess->at(i).clear();
    }
    return status;
  }

  for (size_t k = 0; k < indices.size(); ++k) {
    const int i = indices[k];
    const TranslationResult& result = (*results)[k];
    std::string& before = translations_before_postprocess->at(i);
    for (const auto& instance : result.translate_instances) {
      if (!before.empty()) before.push_back(' ');
      before += instance.translation_before_postprocess;
    }
    translations_after_postprocess->at(i) = result.full_translation;
    VLOG(1) << "Sentence #" << i << ": " << sentences[i];
    VLOG(1) << result.DebugString();
  }
  return absl::OkStatus();
}

namespace {

// Translates one text whole on its own; false where it fails.
bool TranslateOnItsOwn(const MergedDictState& state,
                       const DecoderWorkerOption& option,
                       absl::string_view text, bool whole_text,
                       const TextReading* reading, std::string* before,
                       std::string* after, ExecutionInfo* info) {
  std::vector<std::string> befores;
  std::vector<std::string> afters;
  std::vector<ExecutionInfo> infos;
  if (!TranslateSentences(state, option, {text}, &befores, &afters, &infos,
                          whole_text, reading)
           .ok() ||
      afters.size() != 1 || befores.size() != 1 || infos.size() != 1) {
    return false;
  }
  *before = std::move(befores[0]);
  *after = std::move(afters[0]);
  *info = std::move(infos[0]);
  return true;
}

// On and off as states ("Off", "Wi-Fi: Off", "Bluetooth on"): the state in
// the target language after the rest of the text, translated whole on its
// own. A bracket that closes the text after the state ("Hotspot: On (3
// devices)") is translated on its own after it. A text cut from a longer
// one holds a state after a colon only. False where the text holds no
// state.
bool TranslateStateLabel(const MergedDictState& state,
                         const DecoderWorkerOption& option,
                         absl::string_view sentence, bool whole_text,
                         const TextReading* reading, std::string* before,
                         std::string* after, ExecutionInfo* info) {
  absl::string_view head = sentence;
  absl::string_view bracket;
  // A bracket whose inside a placeholder cut off ("Music: Off (%d)" as the
  // run "Music: Off (") stays after the state as written.
  absl::string_view opener;
  const size_t open = sentence.rfind(" (");
  if (open != absl::string_view::npos && open > 0 &&
      sentence.find(')', open) == sentence.size() - 1) {
    head = sentence.substr(0, open);
    bracket = sentence.substr(open + 2, sentence.size() - open - 3);
  } else if (open != absl::string_view::npos && open > 0 &&
             open + 2 == sentence.size()) {
    head = sentence.substr(0, open);
    opener = sentence.substr(open);
  }
  const absl::optional<StateLabel> label = FindStateLabel(state, head);
  if (!label.has_value() || !(whole_text || label->after_colon)) return false;
  std::string rest_before;
  std::string rest_after;
  ExecutionInfo rest_info;
  if (!label->rest.empty()) {
    if (!TranslateOnItsOwn(state, option, label->rest, whole_text, reading,
                           &rest_before, &rest_after, &rest_info)) {
      return false;
    }
    // A rest whose translation is its own letters keeps them as written: a
    // name in capitals stays so ("WLAN: Aus": "WLAN: Off", not "Wlan").
    if (absl::EqualsIgnoreCase(rest_after, label->rest)) {
      rest_after = label->rest;
    }
  }
  std::string bracket_before;
  std::string bracket_after;
  ExecutionInfo bracket_info;
  if (!bracket.empty()) {
    if (!TranslateOnItsOwn(state, option, bracket, whole_text, reading,
                           &bracket_before, &bracket_after, &bracket_info)) {
      return false;
    }
    bracket_before = absl::StrCat(" (", bracket_before, ")");
    bracket_after = absl::StrCat(" (", bracket_after, ")");
    for (const std::string& word : bracket_info.untranslated()) {
      rest_info.add_untranslated(word);
    }
  }
  *before = absl::StrCat(rest_before, label->separator, label->state,
                         bracket_before, opener);
  *after = absl::StrCat(rest_after, label->separator, label->state,
                        bracket_after, opener);
  if (label->rest.empty() && bracket.empty()) {
    info->set_source(translating::offline::service::SOURCE_STT);
  } else {
    *info = std::move(rest_info);
    if (label->rest.empty()) info->set_source(bracket_info.source());
  }
  return true;
}

}  // namespace

absl::Status TranslateSentences(
    const MergedDictState& state, const DecoderWorkerOption& option,
    const std::vector<absl::string_view>& sentences,
    std::vector<std::string>* translations_before_postprocess,
    std::vector<std::string>* translations_after_postprocess,
    std::vector<ExecutionInfo>* execution_infos, bool whole_texts,
    const TextReading* reading) {
  CHECK(translations_before_postprocess != nullptr)
      << "translations_before_postprocess";
  CHECK(translations_after_postprocess != nullptr)
      << "translations_after_postprocess";
  CHECK(execution_infos != nullptr) << "execution_infos";
  std::vector<std::string>& before = *translations_before_postprocess;
  std::vector<std::string>& after = *translations_after_postprocess;
  std::vector<ExecutionInfo>& infos = *execution_infos;
  before.clear();
  after.clear();
  infos.clear();
  if (sentences.empty()) return absl::OkStatus();
  before.resize(sentences.size());
  after.resize(sentences.size());
  infos.resize(sentences.size());

  const bool has_nmt =
      state.nmt_decoder != nullptr || state.offline_translator != nullptr;
  std::vector<int> pb;
  std::vector<int> nmt;
  if (has_nmt) {
    VLOG(1) << "The current system has NMT.";
    for (size_t n = 0; n < sentences.size(); ++n) {
      const int i = static_cast<int>(n);
      const absl::string_view sentence = sentences[n];
      VLOG(1) << "Sentence #" << i << ": " << sentence;
      if (sentence == kTimestampQuery) {
        if (state.nmt_decoder != nullptr) {
          before[n] = GetNmtDictTimestamp(state);
          after[n] = before[n];
          VLOG(1) << "Time stamp: " << sentence << " -> " << before[n];
          continue;
        }
        if (state.dictionary != nullptr) {
          absl::StatusOr<std::string> date = state.dictionary->GetBuildDate();
          if (date.ok()) before[n] = *date;
          after[n] = before[n];
          VLOG(1) << "Time stamp: " << sentence << " -> " << before[n];
          continue;
        }
        if (state.is_pbmt_supported) {
          pb.push_back(i);
          VLOG(1) << "Time stamp (fallback to PB).";
          continue;
        }
      }
      if (TranslateOneSentenceSTT(state, sentence, &before[n], &after[n])) {
        infos[n].set_source(translating::offline::service::SOURCE_STT);
        continue;
      }
      if (state.fallback_to_pb != nullptr &&
          state.fallback_to_pb->Match(sentence)) {
        pb.push_back(i);
        VLOG(1) << "To fallback to PB.";
        continue;
      }
      nmt.push_back(i);
      VLOG(1) << "To be translated by NMT.";
    }
  } else {
    VLOG(1) << "The current system does not have NMT.";
    for (size_t n = 0; n < sentences.size(); ++n) {
      VLOG(1) << "Sentence #" << n << ": " << sentences[n];
      if (TranslateStateLabel(state, option, sentences[n], whole_texts, reading,
                              &before[n], &after[n], &infos[n])) {
        continue;
      }
      // Counts and times are read by the sentence path's rules, not word
      // by word.
      const std::vector<std::string> words = TimeAndCountWordsOf(sentences[n]);
      const bool counted =
          HoldsTimeOrCountWord(ReentryCounts(words, state.src_lang, reading));
      if (!counted && !HoldsModalSubjectWithoutVerb(reading, words) &&
          TranslateOneSentenceSTT(state, sentences[n], &before[n], &after[n])) {
        if (whole_texts) StyleLabelAnswer(state, sentences[n], &after[n]);
        infos[n].set_source(translating::offline::service::SOURCE_STT);
        continue;
      }
      // A German label of a command asked with "?" ("Beete
      // speichern?") stays that label, its "?" after it: a question asks
      // with a finite verb, never an infinitive at the end. So does one
      // closed by "." whose verbs are a pair no finite verb can be
      // ("Die Seitenleiste ein-/ausblenden.").
      // A pair of opposite infinitives after its object closes a command
      // ("Die Seitenleiste erlauben oder verweigern."); joined by " / " or
      // "|" ("Seitenleiste sperren | entsperren"), it is composed as the
      // pair joined by "/" is, and its joiner written back into the answer.
      std::string composed(sentences[n]);
      std::string answer_joiner;
      bool closed_by_pair = false;
      if (whole_texts && state.src_lang == "de") {
        absl::string_view text = sentences[n];
        if (!absl::ConsumeSuffix(&text, "?")) absl::ConsumeSuffix(&text, ".");
        const absl::optional<ClosingInfinitivePair> pair = GermanClosingInfinitivePair(&state, text);
        if (pair.has_value() && pair->begin > 0) {
          closed_by_pair = true;
          if (pair->joiner == " / " || pair->joiner == "|") {
            composed = absl::StrCat(pair->joined_by_slash, sentences[n].substr(text.size()));
            answer_joiner = pair->joiner;
          }
        }
      }
      const auto write_joiner_back = [&answer_joiner](std::string* answer) {
        const size_t slash = answer->find('/');
        if (answer_joiner.empty() || slash == std::string::npos ||
            answer->find('/', slash + 1) != std::string::npos) {
          return;
        }
        answer->replace(slash, 1, answer_joiner);
      };
      absl::string_view asked = composed;
      const char* const mark = absl::EndsWith(asked, "?") ? "?" : ".";
      const bool closed = absl::EndsWith(asked, ".") &&
                          (closed_by_pair ||
                           IsGermanPairOfSeparableInfinitives(asked.substr(
                               asked.find_last_of(' ') + 1,
                               asked.size() - 1 - (asked.find_last_of(' ') + 1))));
      if (whole_texts && !counted && state.src_lang == "de" &&
          (absl::ConsumeSuffix(&asked, "?") || (closed && absl::ConsumeSuffix(&asked, "."))) &&
          IsInfinitiveLabelText(asked, state.src_lang) &&
          (TranslateOneLabel(state, asked, LabelOrdinals(reading, asked, state.src_lang),
                             &before[n],
                             &after[n], nullptr) ||
           TranslateOneSentenceSTT(state, asked, &before[n], &after[n]))) {
        absl::StrAppend(&before[n], mark);
        absl::StrAppend(&after[n], mark);
        write_joiner_back(&before[n]);
        write_joiner_back(&after[n]);
        infos[n].set_source(translating::offline::service::SOURCE_PBMT_PRIMARY);
        continue;
      }
      // A label no whole-input answer holds is composed from its words'
      // interface senses; its words keep the phrase-based path's name.
      std::vector<std::string> kept;
      // An English label's word for weight is read as the word it is, not
      // as an acronym joined to its noun; German labels in capitals are
      // worded by the sentence path, which keeps their verb's place.
      const std::string label = state.src_lang == "en"
                                    ? LabelWithEmphasisInSmallLetters(reading, sentences[n])
                                    : composed;
      // A command opening with a phrasal verb that no label verb words
      // (`phrasal_verbs`) is the sentence path's to say ("Shut down the
      // system"), and so is a causative ("Let the music stop").
      if (whole_texts && !counted && PhrasalVerbOpeningLabel(reading, sentences[n]).empty() &&
          !CausativeOpensLabel(reading, sentences[n]) &&
          TranslateOneLabel(state, label, LabelOrdinals(reading, label, state.src_lang),
                            &before[n], &after[n], &kept, LabelReadingOf(reading, sentences[n]),
                            reading)) {
        write_joiner_back(&before[n]);
        write_joiner_back(&after[n]);
        infos[n].set_source(
            translating::offline::service::SOURCE_PBMT_PRIMARY);
        for (std::string& word : kept) infos[n].add_untranslated(std::move(word));
        continue;
      }
      pb.push_back(static_cast<int>(n));
      VLOG(1) << "To be translated by PBMT.";
    }
  }

  absl::Status status;
  if (!pb.empty()) {
    if (state.is_pbmt_supported) {
      UntranslatedWords untranslated(sentences.size());
      TranslateSentencesPB(state, option, sentences, pb, &before, &after,
                           &untranslated, reading);
      SetSources(pb,
                 has_nmt ? translating::offline::service::SOURCE_PBMT_FALLBACK
                         : translating::offline::service::SOURCE_PBMT_PRIMARY,
                 &infos);
      for (int i : pb) {
        for (std::string& word : untranslated[i]) {
          infos[i].add_untranslated(std::move(word));
        }
      }
    } else {
      // Only a state built by hand gets here: the fall-back rules come with
      // phrase-based packages, and a package needs some path.
      LOG(ERROR) << "No translation path for " << pb.size()
                 << " sentences: the state has neither a neural model nor "
                    "phrase-based decoders.";
      status = absl::FailedPreconditionError(
          absl::StrCat("No translation path for ", pb.size(),
                       " sentences: neither a neural model nor phrase-based "
                       "decoders"));
    }
  }
  if (!nmt.empty()) {
    absl::Status neural;
    if (state.nmt_decoder != nullptr) {
      TranslateSentencesWNMTV1(state, option.pool_, sentences, nmt, &before,
                               &after);
      SetSources(nmt, translating::offline::service::SOURCE_OSSEL, &infos);
    } else {
      // A failed call leaves its sentences empty, still marked as the
      // neural path's.
      neural = TranslateSentencesWNMTV2(state, sentences, nmt, &before, &after);
      SetSources(nmt, translating::offline::service::SOURCE_BRINDOW, &infos);
    }
    status.Update(neural);
  }
  return status;
}

absl::Status DoTranslate(const MergedDictState& state, bool create_decoders,
                         absl::string_view source_code,
                         absl::string_view target_code, const std::string& text,
                         bool split, std::string* source_transliteration,
                         std::string* translation,
                         std::string* target_transliteration,
                         ExecutionInfo* info, Lexicon* lexicon,
                         bool whole_text, const TextReading* reading) {
  if (translation == nullptr) return absl::OkStatus();
  translation->clear();
  if (source_transliteration != nullptr) source_transliteration->clear();
  if (target_transliteration != nullptr) target_transliteration->clear();
  if (lexicon != nullptr) lexicon->clear();

  if (!IsValidDictionary(state)) {
    *translation = text;
    return absl::InternalError(
        "The translation state holds no dictionary; the text is returned "
        "untranslated");
  }
  if (text.empty()) return absl::OkStatus();
  if (!UniLib::IsStructurallyValid(text)) {
    return absl::InvalidArgumentError("The text is not valid UTF-8");
  }

  std::string input = text;
  if (pagelight::IsChinese(source_code)) {
    CHECK(state.c2c_converter.has_value()) << "mergeddictstate.c2c_converter";
    state.c2c_converter->ConvertString(&input, TC2SC);
  }
  const std::vector<absl::string_view> sentences =
      Sentences(state, input, split);
  if (sentences.empty()) return absl::OkStatus();
  if (sentences.size() >= 2) {
    VLOG(1) << "The original query is split into " << sentences.size()
            << " sentences.";
  }

  std::vector<std::string> before;
  std::vector<std::string> after;
  std::vector<ExecutionInfo> infos;
  const absl::Status status = TranslateSentences(
      state, DecoderWorkerOption(nullptr, create_decoders, 1), sentences,
      &before, &after, &infos, whole_text, reading);
  CopyThroughFailedSentences(sentences, &before, &after, &infos);

  if (info != nullptr) {
    info->set_source(
        sentences.size() == 1
            ? infos[0].source()
            : translating::offline::service::SOURCE_MULTIPLE_SENTENCES);
    for (const ExecutionInfo& sentence_info : infos) {
      for (const std::string& word : sentence_info.untranslated()) {
        info->add_untranslated(word);
      }
    }
  }

  if (source_transliteration != nullptr &&
      state.src_translit_model != nullptr) {
    const std::string processed =
        state.preprocessor != nullptr
            ? OfflineDecoderBase::Preprocess(state.preprocessor.get(),
                                             state.src_language, "upp", input)
            : input;
    TransliterateWithTranslitModel(state.src_translit_model.get(),
                                   SplitAtBlanksAndTabs(processed),
                                   source_transliteration);
  }
  if (target_transliteration != nullptr) {
    if (state.trg_translit_model != nullptr) {
      const std::string joined = absl::StrJoin(after, " ");
      const std::string processed =
          state.preprocessor != nullptr
              ? OfflineDecoderBase::Preprocess(
                    state.preprocessor.get(), state.trg_language, "upp", joined)
              : joined;
      TransliterateWithTranslitModel(state.trg_translit_model.get(),
                                     SplitAtBlanksAndTabs(processed),
                                     target_transliteration);
    } else {
      TransliterateWithPhrases(state, target_code, before,
                               target_transliteration);
    }
  }

  if (pagelight::IsChineseTraditional(target_code)) {
    CHECK(state.c2c_converter.has_value()) << "mergeddictstate.c2c_converter";
    for (std::string& sentence : after) {
      state.c2c_converter->ConvertString(&sentence, SC2TC);
    }
  }
  *translation = JoinAsWritten(sentences, after, 0, sentences.size());

  if (lexicon != nullptr && input.find(' ') == std::string::npos) {
    LookupLexicon(state, target_code, input, lexicon);
  }
  return status;
}

absl::Status DoTranslate(const MergedDictState& state,
                         const DecoderWorkerOption& option,
                         absl::string_view source_code,
                         absl::string_view target_code, bool split,
                         const std::vector<absl::string_view>& texts,
                         std::vector<std::string>* outputs) {
  CHECK(outputs != nullptr) << "outputs";
  outputs->clear();
  if (texts.empty()) return absl::OkStatus();

  absl::Status status;
  std::vector<bool> valid(texts.size(), true);
  for (size_t t = 0; t < texts.size(); ++t) {
    if (UniLib::IsStructurallyValid(texts[t])) continue;
    valid[t] = false;
    if (status.ok()) {
      status = absl::InvalidArgumentError(
          absl::StrCat("Text ", t, " is not valid UTF-8"));
    }
  }

  std::vector<std::string> converted;
  std::vector<absl::string_view> inputs = texts;
  if (pagelight::IsChinese(source_code)) {
    CHECK(state.c2c_converter.has_value()) << "merged_dict_state.c2c_converter";
    converted.reserve(texts.size());
    for (size_t t = 0; t < texts.size(); ++t) {
      std::string& copy = converted.emplace_back(texts[t]);
      if (valid[t]) state.c2c_converter->ConvertString(&copy, TC2SC);
      inputs[t] = copy;
    }
  }

  std::vector<absl::string_view> sentences;
  std::vector<std::pair<size_t, size_t>> ranges;  // [first, end) per text
  for (size_t t = 0; t < inputs.size(); ++t) {
    const size_t first = sentences.size();
    if (valid[t]) {
      for (absl::string_view s : Sentences(state, inputs[t], split)) {
        sentences.push_back(s);
      }
    }
    ranges.emplace_back(first, sentences.size());
  }

  std::vector<std::string> before;
  std::vector<std::string> after;
  std::vector<ExecutionInfo> infos;
  status.Update(
      TranslateSentences(state, option, sentences, &before, &after, &infos));
  CopyThroughFailedSentences(sentences, &before, &after, &infos);

  if (pagelight::IsChineseTraditional(target_code)) {
    CHECK(state.c2c_converter.has_value()) << "merged_dict_state.c2c_converter";
    for (std::string& sentence : after) {
      state.c2c_converter->ConvertString(&sentence, SC2TC);
    }
  }
  for (const auto& [first, end] : ranges) {
    outputs->push_back(JoinAsWritten(sentences, after, first, end));
  }
  CHECK(outputs->size() == texts.size()) << "outputs->size() == inputs.size()";
  return status;
}

std::string StripPos(const std::string& word) {
  if (word == "_pos_unknown_pos_") return "";
  std::string name = word;
  while (!name.empty() && name.back() == '_') name.pop_back();
  if (name.size() >= 5 && name.compare(0, 5, "_pos_") == 0) name.erase(0, 5);
  return name;
}

uint32_t GetNgramDefault(const GenericSegment* segment, uint32_t target) {
  GenericSegmentAnchor anchor;
  GenericSegToAnchor(segment, &anchor);
  const SideTableEntry* e = SeekToNum(anchor, target);
  if (e == nullptr) return 0;
  uint32_t w0, w1, w2, w3, w4, w5;
  UnpackBitWidths(anchor.bit_widths, &w0, &w1, &w2, &w3, &w4, &w5);
  uint32_t pos = e->off + (target - e->num) * e->wid + w0;
  return GetField(anchor.data, pos, w1 + w2);
}

void NumericTrans::PrintNumeric(FILE* file) const {
  for (size_t c = 0; c < candidates.size(); ++c) {
    if (c == 0) {
      std::fprintf(file, "SRCLANG { %s } TRGLANG { %s } RAWSRC { ",
                   src_lang.c_str(), trg_lang.c_str());
      for (uint32_t number : raw_src) {
        std::fprintf(file, "%d ", static_cast<int>(number));
      }
      std::fprintf(file, " } ");
    } else {
      std::fprintf(file, "%22s", "");
    }
    std::fprintf(file, "RAWTRG { ");
    for (uint32_t number : candidates[c].raw_trg) {
      std::fprintf(file, "%d ", static_cast<int>(number));
    }
    std::fprintf(file, " } COSTS { OFFLINE %5.3f }\n",
                 candidates[c].offline_cost);
  }
}

void NumericTrans::PrintNumericOneLine(FILE* file) const {
  std::fprintf(file, "SRCLANG { %s } TRGLANG { %s } RAWSRC { ",
               src_lang.c_str(), trg_lang.c_str());
  for (uint32_t number : raw_src) {
    std::fprintf(file, "%d ", static_cast<int>(number));
  }
  std::fprintf(file, " } ");
  for (size_t c = 0; c < candidates.size(); ++c) {
    if (c > 0) std::fprintf(file, " || ");
    std::fprintf(file, "RAWTRG { ");
    for (uint32_t number : candidates[c].raw_trg) {
      std::fprintf(file, "%d ", static_cast<int>(number));
    }
    std::fprintf(file, " } COSTS { OFFLINE %5.3f }",
                 candidates[c].offline_cost);
  }
  std::fprintf(file, "\n");
}

void DumpNumericTransVec(FILE* file, absl::string_view label,
                         const std::vector<NumericTrans>& list) {
  (void)label;
  std::fprintf(file, "DumpNumericTransVec\n");
  for (const NumericTrans& trans : list) trans.PrintNumeric(file);
}

}  // namespace translating::native_app::mergeddict
