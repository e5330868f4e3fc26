#include "nlp/lm/public/lm_base.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "absl/container/inlined_vector.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"

LMBase::WordBuffer LMBase::NewWordBuffer() const {
  const int stored_max_order = StoredMaxOrder();
  return WordBuffer(stored_max_order > 0 ? stored_max_order + 1 : 1);
}

int LMBase::ResolveHistory(const uint64_t& lm_history,
                           WordBuffer* buffer) const {
  WordBuffer& words = *buffer;
  int nwords = 0;
  CHECK(FindHistory(lm_history, words.data(), &nwords))
      << absl::StrFormat(": history=%x not found", lm_history);
  return nwords;
}

void LMBase::SetDefaultTag(uint32_t tag) {
  LOG(FATAL) << "SetDefaultTag not implemented";
}

void LMBase::SetWeights(const std::vector<float>& weights) {
  LOG(FATAL) << "SetWeights not implemented";
}

void LMBase::SetStupidFactors(const std::vector<float>& factors) {
  LOG(FATAL) << "SetStupidFactors not implemented";
}

uint64_t LMBase::GetHistory(const uint64_t& history, uint32_t word) {
  WordBuffer words = NewWordBuffer();
  int nwords = 0;
  // A rejected history, or one claiming more words than the buffer holds
  // before the new word, is no context at all.
  if (!FindHistory(history, words.data(), &nwords) || nwords < 0 ||
      nwords >= static_cast<int>(words.size())) {
    nwords = 0;
  }
  words[nwords++] = word;
  const int used_max_order = UsedMaxOrder();
  int start = 0;
  if (used_max_order <= 1) {
    start = nwords;
  } else if (nwords >= used_max_order) {
    start = nwords - used_max_order + 1;
  }
  return GetHistoryFromNGram(words.data() + start, nwords - start);
}

void LMBase::LookupNGramNextWords(const uint32_t* words, int nwords,
                                  int max_results, int* num_results,
                                  const uint32_t** next_words,
                                  const float** scores, int* orders) {
  LOG(FATAL) << "LookupNGramNextWords not implemented";
}

void LMBase::DummyLookupNGramNextWords(const uint32_t* words, int nwords,
                                       int max_results) {
  LOG(FATAL) << "DummyLookupNGramNextWords not implemented";
}

void LMBase::StartRawLookupNGram(const uint32_t* words, int nwords,
                                 uint64_t* result, int* nwords_found) {
  LOG(FATAL) << "StartRawLookupNGram not implemented";
}

void LMBase::SetParameter(const std::string& name, const std::string& value) {
  LOG(FATAL) << "Cannot set parameter " << name << " ( " << value << " ) ";
}

void LMBase::GetStats(std::map<std::string, double>* stats) {
  CHECK(stats);
  stats->clear();
}

void LMBase::DeleteLookups() {
  DeleteNGramLookups();
  DeleteVocabLookups();
}

void LMBase::Strings2WordIDs(const std::vector<std::string>& words,
                             std::vector<uint32_t>* ids) {
  if (ids == nullptr) return;
  ids->resize(words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    (*ids)[i] = String2WordID(words[i]);
  }
}

void LMBase::WordIDs2Strings(const std::vector<uint32_t>& ids,
                             std::vector<std::string>* words) {
  if (words == nullptr) return;
  words->resize(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    (*words)[i] = WordID2String(ids[i]);
  }
}

std::string LMBase::HistoryToDebugString(const uint64_t& history) const {
  WordBuffer words = NewWordBuffer();
  int nwords = 0;
  if (FindHistory(history, words.data(), &nwords)) {
    return NGramToDebugString(words.data(), nwords);
  }
  return absl::StrFormat("[*UNKNOWN HISTORY 0x%x*]", history);
}

float LMBase::Lookup(const uint64_t& history, uint32_t word,
                     uint64_t* new_history, int* nwords_found) {
  const uint64_t& old_history = history;
  WordBuffer words = NewWordBuffer();
  int nwords = 0;
  CHECK(FindHistory(old_history, words.data(), &nwords))
      << absl::StrFormat(": history=%x not found", old_history);
  words[nwords] = word;
  return LookupNGram(words.data(), nwords + 1, new_history, nwords_found);
}

void LMBase::DummyLookup(const uint64_t& history, uint32_t word,
                         uint64_t* new_history) {
  if (!has_dummy_lookup()) return;
  WordBuffer words = NewWordBuffer();
  const int nwords = ResolveHistory(history, &words);
  words[nwords] = word;
  DummyLookupNGram(words.data(), nwords + 1, new_history);
}

void LMBase::StartRawLookup(const uint64_t& history, uint32_t word,
                            uint64_t* result, int* nwords_found) {
  CHECK(result);
  CHECK(nwords_found);
  WordBuffer words = NewWordBuffer();
  const int nwords = ResolveHistory(history, &words);
  words[nwords] = word;
  StartRawLookupNGram(words.data(), nwords + 1, result, nwords_found);
}

void LMBase::LookupNextWords(const uint64_t& history, int max_results,
                             int* num_results, const uint32_t** next_words,
                             const float** scores, int* orders) {
  WordBuffer words = NewWordBuffer();
  const int nwords = ResolveHistory(history, &words);
  LookupNGramNextWords(words.data(), nwords, max_results, num_results,
                       next_words, scores, orders);
}

void LMBase::LookupNextWordsContinuedBackoff(const uint64_t& history,
                                             int max_results, int* num_results,
                                             std::vector<uint32_t>* next_words,
                                             std::vector<float>* scores,
                                             std::vector<int>* orders) {
  WordBuffer words = NewWordBuffer();
  const int nwords = ResolveHistory(history, &words);
  LookupNGramNextWordsContinuedBackoff(words.data(), nwords, max_results,
                                       num_results, next_words, scores, orders);
}

void LMBase::LookupNGramNextWordsContinuedBackoff(
    const uint32_t* words, int nwords, int max_results, int* num_results,
    std::vector<uint32_t>* next_words, std::vector<float>* scores,
    std::vector<int>* orders) {
  LOG(FATAL) << "LookupNGramNextWordsContinuedBackoff not implemented.";
}

void LMBase::DummyLookupNextWords(const uint64_t& history, int max_results) {
  if (!has_dummy_lookup()) return;
  WordBuffer words = NewWordBuffer();
  const int nwords = ResolveHistory(history, &words);
  DummyLookupNGramNextWords(words.data(), nwords, max_results);
}

void LMBase::DummyLookupSequence(const uint32_t* words, int nwords,
                                 bool sentence_start, bool sentence_end) {
  if (!has_dummy_lookup()) return;
  uint64_t history = sentence_start ? SentenceStartHistory() : NullHistory();
  for (int i = 0; i < nwords; ++i) DummyLookup(history, words[i], &history);
  if (sentence_end) DummyLookup(history, SentenceEndID(), nullptr);
}

float LMBase::LookupSequence(const uint32_t* words, int nwords,
                             bool sentence_start, bool sentence_end) {
  CHECK(words);
  CHECK(nwords >= 0);
  uint64_t history = sentence_start ? SentenceStartHistory() : NullHistory();
  double total = 0.0;
  for (int i = 0; i < nwords; ++i) {
    total += Lookup(history, words[i], &history, nullptr);
  }
  if (sentence_end) total += Lookup(history, SentenceEndID(), nullptr, nullptr);
  return static_cast<float>(total);
}

void LMBase::SynchronousLookupSequence(const std::vector<uint32_t>& tags,
                                       const std::vector<std::string>& words,
                                       bool sentence_start, bool sentence_end,
                                       std::vector<float>* costs) {
  CHECK(costs);
  DeleteLookups();
  const uint32_t saved_tag = GetDefaultTag();
  std::vector<uint32_t> ids;
  if (!has_tagged_vocabulary()) Strings2WordIDs(words, &ids);
  // Switches to the tag, and to its vocabulary where tags have their own.
  auto use_tag = [&](uint32_t tag) {
    if (tag != GetDefaultTag()) SetDefaultTag(tag);
    if (has_tagged_vocabulary()) Strings2WordIDs(words, &ids);
  };
  if (has_dummy_lookup()) {
    for (const uint32_t tag : tags) {
      use_tag(tag);
      DummyLookupSequence(ids.data(), static_cast<int>(ids.size()),
                          sentence_start, sentence_end);
    }
    WaitForLookups();
  }
  costs->resize(tags.size());
  for (size_t i = 0; i < tags.size(); ++i) {
    use_tag(tags[i]);
    (*costs)[i] = LookupSequence(ids.data(), static_cast<int>(ids.size()),
                                 sentence_start, sentence_end);
  }
  if (saved_tag != GetDefaultTag()) SetDefaultTag(saved_tag);
}

float LMBase::SynchronousLookupSequence(const std::vector<std::string>& words,
                                        bool sentence_start,
                                        bool sentence_end) {
  std::vector<float> costs;
  SynchronousLookupSequence({GetDefaultTag()}, words, sentence_start,
                            sentence_end, &costs);
  CHECK(costs.size() == 1);
  return costs[0];
}

void LMBase::SynchronousLookup(const std::vector<std::string>& ngrams,
                               std::vector<float>* costs,
                               std::vector<int>* nwords_found) {
  CHECK(costs);
  costs->resize(ngrams.size());
  if (nwords_found != nullptr) nwords_found->resize(ngrams.size());
  std::vector<std::string> words;
  std::vector<int> lengths;
  lengths.reserve(ngrams.size());
  for (const std::string& ngram : ngrams) {
    const size_t oldsize = words.size();
    for (const absl::string_view piece :
         absl::StrSplit(ngram, ' ', absl::SkipEmpty())) {
      words.emplace_back(piece);
    }
    CHECK(words.size() > oldsize);
    lengths.push_back(static_cast<int>(words.size() - oldsize));
  }
  DeleteLookups();
  std::vector<uint32_t> ids;
  Strings2WordIDs(words, &ids);

  size_t pos = 0;
  for (const int length : lengths) {
    DummyLookupNGram(ids.data() + pos, length, nullptr);
    pos += length;
  }
  CHECK(pos == ids.size());
  WaitForLookups();

  pos = 0;
  for (size_t i = 0; i < lengths.size(); ++i) {
    int found = 0;
    (*costs)[i] = LookupNGram(ids.data() + pos, lengths[i], nullptr, &found);
    if (nwords_found != nullptr) (*nwords_found)[i] = found;
    pos += lengths[i];
  }
  CHECK(pos == ids.size());
}

float LMBase::SynchronousLookupOne(const std::string& ngram,
                                   int* nwords_found) {
  std::vector<float> costs;
  std::vector<int> nwordsfoundlist;
  SynchronousLookup({ngram}, &costs, &nwordsfoundlist);
  CHECK(costs.size() == 1);
  CHECK(nwordsfoundlist.size() == 1);
  if (nwords_found != nullptr) *nwords_found = nwordsfoundlist[0];
  return costs[0];
}

std::string LMBase::NGramToDebugString(const uint32_t* words, int nwords) {
  if (nwords > 0) CHECK(words);
  CHECK(nwords >= 0);
  std::string text = "[";
  for (int i = 0; i < nwords; ++i) {
    if (i > 0) text += " ";
    absl::StrAppendFormat(&text, "%d", static_cast<int32_t>(words[i]));
  }
  text += "]";
  return text;
}

std::string LMBase::NGramToDebugString(uint32_t tag, const uint32_t* words,
                                       int nwords) {
  if (tag == 0xFFFFFFFF) return NGramToDebugString(words, nwords);
  return absl::StrFormat("%u:", tag) + NGramToDebugString(words, nwords);
}
