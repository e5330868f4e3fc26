#include "nlp/lm/public/lm_base.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint64_t kScriptedNullHistory = 1000;

// A model over numeric words ("7" is id 7) that records its calls. Its
// history is the context words in base 100 (+1 per digit, so that 0 counts),
// NullHistory() being the empty context; FindHistory rejects any history
// listed in `unknown_histories`, leaving two words and their count behind.
// LookupNGram scores an n-gram by the `scores` of its last word and returns
// the history of the whole n-gram cut to UsedMaxOrder() - 1 words.
class ScriptedLm : public LMBase {
 public:
  std::string LMType() const override { return "ScriptedLm"; }
  uint32_t String2WordID(const std::string& word) override {
    uint32_t id = 0;
    return absl::SimpleAtoi(word, &id) ? id : 99;
  }
  std::string WordID2String(uint32_t id) override { return absl::StrCat(id); }
  int VocSize() const override { return 100; }
  uint32_t MaxTermID() const override { return 99; }
  uint32_t SentenceStartID() const override { return 1; }
  uint32_t SentenceEndID() const override { return 2; }
  uint32_t UnkID() const override { return 99; }
  uint32_t NoneID() const override { return 98; }
  uint32_t UnkNotInTestvocID() const override { return 97; }
  uint64_t NullHistory() const override { return kScriptedNullHistory; }
  uint64_t SentenceStartHistory() const override {
    const uint32_t start = SentenceStartID();
    return EncodeContext(&start, 1);
  }

  float LookupNGram(const uint32_t* words, int nwords, uint64_t* new_history,
                    int* nwords_found) override {
    events.push_back("lookup " + NGramToDebugString(words, nwords));
    if (new_history != nullptr) *new_history = Cut(words, nwords);
    if (nwords_found != nullptr) *nwords_found = nwords;
    const auto it = scores.find(words[nwords - 1]);
    return it == scores.end() ? -1.0f : it->second;
  }
  bool FindHistory(const uint64_t& history, uint32_t* words,
                   int* nwords) const override {
    for (const uint64_t unknown : unknown_histories) {
      if (history != unknown) continue;
      // Rejecting readers may leave what they wrote so far behind.
      words[0] = 4;
      words[1] = 5;
      *nwords = 2;
      return false;
    }
    std::vector<uint32_t> context;
    if (history != kScriptedNullHistory) {
      for (uint64_t rest = history; rest != 0; rest /= 100) {
        context.insert(context.begin(), static_cast<uint32_t>(rest % 100 - 1));
      }
    }
    for (size_t i = 0; i < context.size(); ++i) words[i] = context[i];
    *nwords = static_cast<int>(context.size());
    return true;
  }
  uint64_t GetHistoryFromNGram(const uint32_t* words, int nwords) override {
    history_requests.emplace_back(words, words + nwords);
    return EncodeContext(words, nwords);
  }
  int StoredMaxOrder() const override { return stored_max_order; }
  int UsedMaxOrder() const override { return used_max_order; }
  void SetMaxOrder(int order) override {}

  bool has_dummy_lookup() const override { return batched; }
  bool has_tagged_models() const override { return tagged; }
  void DummyLookupNGram(const uint32_t* words, int nwords,
                        uint64_t* new_history) override {
    events.push_back("announce " + NGramToDebugString(words, nwords));
    if (new_history != nullptr) *new_history = Cut(words, nwords);
  }
  void WaitForLookups() override { events.push_back("wait"); }
  void DeleteNGramLookups() override { events.push_back("delete ngrams"); }
  void DeleteVocabLookups() override { events.push_back("delete vocab"); }

  // The last words of the n-gram that the next lookup keeps as context.
  uint64_t Cut(const uint32_t* words, int nwords) const {
    const int keep = std::min(nwords, std::max(used_max_order - 1, 0));
    return EncodeContext(words + nwords - keep, keep);
  }
  static uint64_t EncodeContext(const uint32_t* words, int nwords) {
    if (nwords == 0) return kScriptedNullHistory;
    uint64_t history = 0;
    for (int i = 0; i < nwords; ++i) history = history * 100 + words[i] + 1;
    return history;
  }

  int stored_max_order = 3;
  int used_max_order = 3;
  bool batched = false;
  bool tagged = false;
  std::map<uint32_t, float> scores;
  std::vector<uint64_t> unknown_histories;
  std::vector<std::string> events;
  std::vector<std::vector<uint32_t>> history_requests;
};

TEST(LMBaseDebugStringTest, FormatsIdsSignedAndTagsUnsigned) {
  const uint32_t words[] = {3, 0xFFFFFFFF, 7};
  EXPECT_EQ(LMBase::NGramToDebugString(words, 3), "[3 -1 7]");
  EXPECT_EQ(LMBase::NGramToDebugString(nullptr, 0), "[]");
  EXPECT_EQ(LMBase::NGramToDebugString(5, words, 3), "5:[3 -1 7]");
  EXPECT_EQ(LMBase::NGramToDebugString(0xFFFFFFFE, words, 1), "4294967294:[3]");
  EXPECT_EQ(LMBase::NGramToDebugString(0xFFFFFFFF, words, 3), "[3 -1 7]");

  ScriptedLm lm;
  lm.unknown_histories = {0x2a};
  EXPECT_EQ(lm.HistoryToDebugString(0x2a), "[*UNKNOWN HISTORY 0x2a*]");
  EXPECT_EQ(lm.HistoryToDebugString(ScriptedLm::EncodeContext(words, 1)),
            "[3]");
}

TEST(LMBaseGetHistoryTest, KeepsTheLastUsedOrderMinusOneWords) {
  ScriptedLm lm;
  const uint32_t context[] = {4, 5};
  lm.GetHistory(ScriptedLm::EncodeContext(context, 2), 6);
  lm.GetHistory(lm.NullHistory(), 6);
  lm.used_max_order = 4;
  lm.GetHistory(ScriptedLm::EncodeContext(context, 2), 6);
  EXPECT_THAT(
      lm.history_requests,
      ElementsAre(ElementsAre(5, 6), ElementsAre(6), ElementsAre(4, 5, 6)));
}

// A rejected history is no context (the word count must not be left
// unset), and a model that uses at most unigrams keeps no words.
TEST(LMBaseGetHistoryTest, RejectedHistoryAndUnigramModels) {
  ScriptedLm lm;
  lm.unknown_histories = {77};
  lm.GetHistory(77, 6);
  for (const int order : {1, 0, -1}) {
    lm.used_max_order = order;
    const uint32_t context[] = {4, 5};
    lm.GetHistory(ScriptedLm::EncodeContext(context, 2), 6);
  }
  EXPECT_THAT(lm.history_requests,
              ElementsAre(ElementsAre(6), IsEmpty(), IsEmpty(), IsEmpty()));
}

TEST(LMBaseLookupTest, AppendsTheWordToTheHistoryContext) {
  ScriptedLm lm;
  lm.scores = {{6, -2.5f}};
  const uint32_t context[] = {4, 5};
  uint64_t next = 0;
  int found = 0;
  EXPECT_EQ(lm.Lookup(ScriptedLm::EncodeContext(context, 2), 6, &next, &found),
            -2.5f);
  EXPECT_EQ(found, 3);
  EXPECT_EQ(lm.HistoryToDebugString(next), "[5 6]");
  EXPECT_THAT(lm.events, ElementsAre("lookup [4 5 6]"));
}

TEST(LMBaseLookupSequenceTest, ScoresFromTheStartHistoryAndAddsTheEnd) {
  ScriptedLm lm;
  lm.scores = {{2, -0.5f}, {5, -1.0f}, {6, -2.0f}};
  const uint32_t no_words[1] = {0};
  EXPECT_EQ(lm.LookupSequence(no_words, 0, false, false), 0.0f);
  EXPECT_THAT(lm.events, IsEmpty());
  EXPECT_EQ(lm.LookupSequence(no_words, 0, false, true), -0.5f);
  EXPECT_THAT(lm.events, ElementsAre("lookup [2]"));

  lm.events.clear();
  const uint32_t words[] = {5, 6};
  EXPECT_EQ(lm.LookupSequence(words, 2, true, true), -3.5f);
  EXPECT_THAT(lm.events,
              ElementsAre("lookup [1 5]", "lookup [1 5 6]", "lookup [5 6 2]"));
}

// Summed in double precision: in float the 1 would vanish beside 2^24.
TEST(LMBaseLookupSequenceTest, SumsInDoublePrecision) {
  ScriptedLm lm;
  lm.scores = {{5, 16777216.0f}, {6, 1.0f}, {7, -16777216.0f}};
  const uint32_t words[] = {5, 6, 7};
  EXPECT_EQ(lm.LookupSequence(words, 3, false, false), 1.0f);
}

TEST(LMBaseSynchronousLookupTest, SplitsAtSpacesAndScoresEachNGram) {
  ScriptedLm lm;
  lm.scores = {{8, -4.0f}, {9, -5.0f}};
  int found = 0;
  EXPECT_EQ(lm.SynchronousLookupOne("7  8", &found), -4.0f);
  EXPECT_EQ(found, 2);
  EXPECT_THAT(lm.events, ElementsAre("delete ngrams", "delete vocab",
                                     "announce [7 8]", "wait", "lookup [7 8]"));

  std::vector<float> costs;
  std::vector<int> counts;
  lm.SynchronousLookup({" 9", "3 4 8 "}, &costs, &counts);
  EXPECT_THAT(costs, ElementsAre(-5.0f, -4.0f));
  EXPECT_THAT(counts, ElementsAre(1, 3));
  lm.SynchronousLookup({"9"}, &costs, nullptr);
  EXPECT_THAT(costs, ElementsAre(-5.0f));
}

// Batched models hear of every lookup of every tag before the wait.
TEST(LMBaseSynchronousLookupTest, SequencesAnnounceTheirLookupsWhenBatched) {
  ScriptedLm lm;
  lm.scores = {{5, -1.0f}, {2, -2.0f}};
  EXPECT_EQ(lm.SynchronousLookupSequence({"5"}, false, true), -3.0f);
  EXPECT_THAT(lm.events, ElementsAre("delete ngrams", "delete vocab",
                                     "lookup [5]", "lookup [5 2]"));

  lm.events.clear();
  lm.batched = true;
  std::vector<float> costs;
  lm.SynchronousLookupSequence({0xFFFFFFFF}, {"5"}, true, false, &costs);
  EXPECT_THAT(costs, ElementsAre(-1.0f));
  EXPECT_THAT(lm.events, ElementsAre("delete ngrams", "delete vocab",
                                     "announce [1 5]", "wait", "lookup [1 5]"));
}

TEST(LMBaseDefaultsTest, ConversionsAndQuietDefaults) {
  ScriptedLm lm;
  lm.Strings2WordIDs({"4", "5"}, nullptr);
  std::vector<uint32_t> ids = {1, 1, 1, 1};
  lm.Strings2WordIDs({"4", "x", "6"}, &ids);
  EXPECT_THAT(ids, ElementsAre(4, 99, 6));
  std::vector<std::string> words;
  lm.WordIDs2Strings({7, 0}, &words);
  EXPECT_THAT(words, ElementsAre("7", "0"));
  lm.WordIDs2Strings({7}, nullptr);

  EXPECT_EQ(lm.GetDefaultTag(), 0xFFFFFFFF);
  std::string value = "kept";
  EXPECT_FALSE(lm.GetParameter("weight", &value));
  EXPECT_EQ(value, "kept");
  std::map<std::string, double> stats = {{"lookups", 3}};
  lm.GetStats(&stats);
  EXPECT_THAT(stats, IsEmpty());
  std::vector<uint32_t> tags;
  lm.GetTagsUsed(&tags);
  EXPECT_THAT(tags, IsEmpty());
  // Without batching, dummy lookups do nothing.
  lm.DummyLookup(lm.NullHistory(), 5, nullptr);
  lm.DummyLookupNextWords(77, 3);
  EXPECT_THAT(lm.events, IsEmpty());
}

TEST(LMBaseDeathTest, UnimplementedHooksAndMisuseStopTheProcess) {
  ScriptedLm lm;
  EXPECT_DEATH(lm.SetWeights({1.0f}), "SetWeights not implemented");
  EXPECT_DEATH(lm.SetDefaultTag(3), "SetDefaultTag not implemented");
  EXPECT_DEATH(lm.SetParameter("alpha", "0.5"),
               "Cannot set parameter alpha \\( 0.5 \\) ");
  std::vector<uint32_t> next;
  int count = 0;
  EXPECT_DEATH(lm.LookupNextWordsContinuedBackoff(lm.NullHistory(), 3, &count,
                                                  &next, nullptr, nullptr),
               "LookupNGramNextWordsContinuedBackoff not implemented\\.");
  lm.unknown_histories = {0x2a};
  EXPECT_DEATH(lm.Lookup(0x2a, 5, nullptr, nullptr),
               "Check failed: FindHistory\\(old_history, words.data\\(\\), "
               "&nwords\\) : history=2a not found");
  EXPECT_DEATH(lm.SynchronousLookupOne("  ", nullptr),
               "Check failed: words.size\\(\\) > oldsize");
  EXPECT_DEATH(LMBase::NGramToDebugString(nullptr, -1),
               "Check failed: nwords >= 0");
  lm.tagged = true;
  std::vector<uint32_t> tags;
  EXPECT_DEATH(lm.GetTagsUsed(&tags),
               "LMBase sub-class ScriptedLm has tagged models but did not "
               "implement GetTagsUsed\\(\\)");
}

}  // namespace
