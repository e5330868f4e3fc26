// The generic n-gram language-model interface: word ids, 64-bit histories,
// n-gram lookups, next-word prediction, whole-sequence scoring and hooks for
// tagged, batched and asynchronous models.
//
// Scores are natural-log probabilities (0 best). An n-gram is `nwords` word
// ids, oldest first; the last is the predicted word. A history stands for
// the context of preceding words and is the reader's own encoding: callers
// start from NullHistory() or SentenceStartHistory() and pass each returned
// history to the next Lookup.
//
//   uint64_t history = lm->SentenceStartHistory();
//   float total = 0;
//   for (uint32_t word : ids) {
//     total += lm->Lookup(history, word, &history, nullptr);
//   }
//
// Most hooks have bodies that stop the process: calling one that a model
// does not implement is a programming error. A loaded model holds no
// per-call state, so one model may be read by several threads at once.
#ifndef NLP_LM_PUBLIC_LM_BASE_H_
#define NLP_LM_PUBLIC_LM_BASE_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "absl/container/inlined_vector.h"
#include "absl/log/check.h"
#include "absl/log/log.h"

class LMBase {
 public:
  virtual ~LMBase() = default;

  virtual std::string LMType() const = 0;
  virtual uint32_t String2WordID(const std::string& word) = 0;
  virtual std::string WordID2String(uint32_t id) = 0;
  virtual int VocSize() const = 0;
  virtual uint32_t MaxTermID() const = 0;
  virtual uint32_t SentenceStartID() const = 0;
  virtual uint32_t SentenceEndID() const = 0;
  virtual uint32_t UnkID() const = 0;
  virtual uint32_t NoneID() const = 0;
  virtual uint32_t UnkNotInTestvocID() const = 0;
  virtual uint64_t NullHistory() const = 0;
  virtual uint64_t SentenceStartHistory() const = 0;

  // The score of the last word given the others. `new_history`, when not
  // null, receives the history that follows the n-gram; `nwords_found`, when
  // not null, how many words at the end of the n-gram the model matched.
  virtual float LookupNGram(const uint32_t* words, int nwords,
                            uint64_t* new_history, int* nwords_found) = 0;
  // The context words of `history` (at most StoredMaxOrder() of them) and
  // their count; false when the history is not one of this model's.
  virtual bool FindHistory(const uint64_t& history, uint32_t* words,
                           int* nwords) const = 0;
  virtual uint64_t GetHistoryFromNGram(const uint32_t* words, int nwords) = 0;
  virtual int StoredMaxOrder() const = 0;
  virtual int UsedMaxOrder() const = 0;
  virtual void SetMaxOrder(int order) = 0;

  virtual void SetDefaultTag(uint32_t tag);
  virtual uint32_t GetDefaultTag() const { return 0xFFFFFFFF; }
  virtual void GetTagsUsed(std::vector<uint32_t>* tags) const {
    CHECK(!has_tagged_models())
        << "LMBase sub-class " << LMType()
        << " has tagged models but did not implement GetTagsUsed()";
  }
  virtual void SetWeights(const std::vector<float>& weights);
  virtual void SetStupidFactors(const std::vector<float>& factors);

  // The history after `history` extended by `word`, keeping the last
  // UsedMaxOrder() - 1 words. A history FindHistory rejects counts as no
  // context; with UsedMaxOrder() of 1 or less the result holds no words.
  virtual uint64_t GetHistory(const uint64_t& history, uint32_t word);

  virtual void LookupNGramNextWords(const uint32_t* words, int nwords,
                                    int max_results, int* num_results,
                                    const uint32_t** next_words,
                                    const float** scores, int* orders);
  // Announces a lookup that a batched model may start early.
  virtual void DummyLookupNGram(const uint32_t* words, int nwords,
                                uint64_t* new_history) {}
  virtual void DummyLookupNGramNextWords(const uint32_t* words, int nwords,
                                         int max_results);
  virtual void StartRawLookupNGram(const uint32_t* words, int nwords,
                                   uint64_t* result, int* nwords_found);
  virtual void FlushLookups() {}
  virtual void WaitForLookups() {}
  virtual void DeleteNGramLookups() {}
  virtual void DeleteVocabLookups() {}
  virtual void SetParameter(const std::string& name, const std::string& value);
  // False, `value` untouched, unless a model knows the parameter.
  virtual bool GetParameter(const std::string& name, std::string* value) const {
    return false;
  }
  virtual void GetStats(std::map<std::string, double>* stats);
  virtual void GetErrorMessages(std::vector<std::string>* messages) const {}

  virtual bool has_tagged_models() const { return false; }
  virtual bool is_online_combined() const { return false; }
  virtual bool has_tagged_vocabulary() const { return false; }
  virtual bool has_dummy_lookup() const { return false; }
  // A model that answers true implements
  // LookupNGramNextWordsContinuedBackoff.
  virtual bool has_lookup_nextwords() const { return false; }
  virtual bool has_raw_lookup() const { return false; }

  virtual void DeleteLookups();
  virtual void Strings2WordIDs(const std::vector<std::string>& words,
                               std::vector<uint32_t>* ids);
  virtual void WordIDs2Strings(const std::vector<uint32_t>& ids,
                               std::vector<std::string>* words);
  virtual std::string HistoryToDebugString(const uint64_t& history) const;

  // The score of `word` after `history`; the history must be one this
  // model produced (an unknown one stops the process).
  virtual float Lookup(const uint64_t& history, uint32_t word,
                       uint64_t* new_history, int* nwords_found);
  virtual void DummyLookup(const uint64_t& history, uint32_t word,
                           uint64_t* new_history);
  virtual void StartRawLookup(const uint64_t& history, uint32_t word,
                              uint64_t* result, int* nwords_found);
  virtual void LookupNextWords(const uint64_t& history, int max_results,
                               int* num_results, const uint32_t** next_words,
                               const float** scores, int* orders);
  virtual void LookupNextWordsContinuedBackoff(
      const uint64_t& history, int max_results, int* num_results,
      std::vector<uint32_t>* next_words, std::vector<float>* scores,
      std::vector<int>* orders);
  // Candidate next words after the context with their scores and, when
  // `orders` is not null, the n-gram order that produced each.
  virtual void LookupNGramNextWordsContinuedBackoff(
      const uint32_t* words, int nwords, int max_results, int* num_results,
      std::vector<uint32_t>* next_words, std::vector<float>* scores,
      std::vector<int>* orders);
  virtual void DummyLookupNextWords(const uint64_t& history, int max_results);
  virtual void DummyLookupSequence(const uint32_t* words, int nwords,
                                   bool sentence_start, bool sentence_end);
  // The summed score of the words, from SentenceStartHistory() when
  // `sentence_start` (else NullHistory()), with the sentence end scored
  // after them when `sentence_end`; summed in double precision.
  virtual float LookupSequence(const uint32_t* words, int nwords,
                               bool sentence_start, bool sentence_end);
  // One score of the words per tag.
  virtual void SynchronousLookupSequence(const std::vector<uint32_t>& tags,
                                         const std::vector<std::string>& words,
                                         bool sentence_start, bool sentence_end,
                                         std::vector<float>* costs);
  virtual float SynchronousLookupSequence(const std::vector<std::string>& words,
                                          bool sentence_start,
                                          bool sentence_end);
  // Each n-gram is text whose words are separated by spaces; an empty one
  // stops the process.
  virtual void SynchronousLookup(const std::vector<std::string>& ngrams,
                                 std::vector<float>* costs,
                                 std::vector<int>* nwords_found);
  virtual float SynchronousLookupOne(const std::string& ngram,
                                     int* nwords_found);
  virtual void ResetStaticCache(int size) {
    LOG(FATAL) << "ResetStaticCache() is not implemented.";
  }

  // "[3 -1 7]": ids as signed 32-bit numbers; "[]" for no words.
  static std::string NGramToDebugString(const uint32_t* words, int nwords);
  // The same, after "<tag>:" unless the tag is 0xFFFFFFFF.
  static std::string NGramToDebugString(uint32_t tag, const uint32_t* words,
                                        int nwords);

 private:
  // Context words and one more; on the stack up to 64 words.
  using WordBuffer = absl::InlinedVector<uint32_t, 64>;

  // StoredMaxOrder() + 1 slots.
  WordBuffer NewWordBuffer() const;
  // The context words of a history this model produced, into `buffer`; an
  // unknown history stops the process.
  int ResolveHistory(const uint64_t& lm_history, WordBuffer* buffer) const;
};

#endif  // NLP_LM_PUBLIC_LM_BASE_H_
