#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"

#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"
#include "keyboard/decoder/lexicon_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using token_dictionary_testing::BFSOnlyTokenDictionary;
using token_dictionary_testing::TokenBFSIteratorPtr;

TEST(TokenDictionaryInterfaceTest, BFSIteratorWithoutOptionsUsesDefaults) {
  const BFSOnlyTokenDictionary dictionary({{"a", 1}}, 0, kAnyLanguage);
  const TokenDictionaryInterface& interface = dictionary;
  TokenBFSIteratorPtr iterator(interface.GetBFSIterator());
  ASSERT_NE(iterator, nullptr);
  EXPECT_EQ(dictionary.last_record().options,
            &DictionaryIteratorOptions::Defaults());
  EXPECT_EQ(iterator->GetBitwiseProperty(0), 0u);
  EXPECT_EQ(iterator->GetBitwiseProperty(~uint64_t{0}), 0u);

  EXPECT_TRUE(interface.IsTokenStringReversed());
  EXPECT_EQ(interface.GetTokenDictionaryMetaData(), nullptr);
  EXPECT_EQ(interface.GetTraversableLexiconInterface(nullptr), nullptr);
  EXPECT_EQ(interface.GetIterator(), nullptr);
}

TEST(TokenDictionaryInterfaceTest, DefaultsAreOneInstanceAcrossThreads) {
  std::vector<const DictionaryIteratorOptions*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back(
        [&seen, i] { seen[i] = &DictionaryIteratorOptions::Defaults(); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const DictionaryIteratorOptions* options : seen) {
    EXPECT_EQ(options, seen[0]);
  }
  EXPECT_TRUE(seen[0]->allow_epsilon);
  EXPECT_FALSE(seen[0]->allow_duplicate);
}

TEST(TokenDictionaryInterfaceTest, WildcardsMakeQueriesCompatible) {
  struct Case {
    int32_t dictionary_category;
    int32_t dictionary_language;
    int32_t category;
    int32_t language;
    bool compatible;
  };
  const Case cases[] = {
      {3, 9, 3, 9, true},
      {3, 9, 4, 9, false},
      {3, 9, 3, 8, false},
      // A query of any category and language fits every dictionary.
      {3, 9, -1, 26, true},
      {0, 0, -1, 26, true},
      // A dictionary of any category and language takes every query.
      {-1, 26, 5, 3, true},
      {-1, 9, 5, 3, false},
      {3, 26, 5, 3, false},
      // -2 (none) is no wildcard.
      {-2, 9, 3, 9, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCompatibleTokenQuery(c.dictionary_category,
                                     c.dictionary_language, c.category,
                                     c.language),
              c.compatible)
        << c.dictionary_category << "/" << c.dictionary_language << " vs "
        << c.category << "/" << c.language;
  }
}

// A lexicon whose terms end at odd node ids; it leaves IsEndOfTerm to the
// interface.
class OddTermLexicon : public keyboard::decoder::LexiconInterface {
 public:
  keyboard::decoder::LexiconNode GetRootNode() const override { return {}; }
  std::string GetKey(const keyboard::decoder::LexiconNode&) const override {
    return "";
  }
  void GetChildren(const keyboard::decoder::LexiconNode&,
                   std::vector<keyboard::decoder::LexiconNode>*) const override {}
  bool TermLogProb(const keyboard::decoder::LexiconNode& node,
                   float* log_prob) const override {
    *log_prob = -1;
    return node.id % 2 == 1;
  }
  bool PrefixLogProb(const keyboard::decoder::LexiconNode&,
                     float*) const override {
    return false;
  }
  bool HasPrefixProbabilities() const override { return false; }
  bool EncodesCodepoints() const override { return true; }
};

TEST(LexiconInterfaceTest, EndOfTermFollowsTermProbability) {
  const OddTermLexicon lexicon;
  EXPECT_TRUE(lexicon.IsEndOfTerm({0, 3}));
  EXPECT_FALSE(lexicon.IsEndOfTerm({0, 4}));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
