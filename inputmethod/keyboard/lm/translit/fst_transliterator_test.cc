#include "inputmethod/keyboard/lm/translit/fst_transliterator.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "inputmethod/keyboard/lm/translit/translit_util.h"

namespace nlp_fst_grammar {
namespace {

using fst::StdArc;
using fst::StdVectorFst;
using keyboard::transliteration::AddPaths;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const std::string kEow = kDefaultEndOfWordSymbol;

// A transducer from (script, transliteration, cost) segments: each segment
// is one cycle through a final start state.
std::unique_ptr<StdVectorFst> SegmentModel(
    const std::vector<std::tuple<std::string, std::string, double>>& segments) {
  auto model = std::make_unique<StdVectorFst>();
  model->SetStart(model->AddState());
  model->SetFinal(model->Start(), StdArc::Weight::One());
  for (const auto& [script, romanised, cost] : segments) {
    AddPaths(script, romanised, cost, model.get(), 0);
  }
  return model;
}

// "x" is "ks", "y" is "i" (or, dearly, "ee") and "xy" together "z".
std::unique_ptr<StdVectorFst> XyModel() {
  return SegmentModel(
      {{"x", "ks", 1.0}, {"y", "i", 1.0}, {"y", "ee", 3.0}, {"xy", "z", 1.5}});
}

std::unique_ptr<FstTransliterator> XyTransliterator(bool pass_through) {
  return FstTransliterator::Create(XyModel(), kDefaultEndOfWordSymbol,
                                   kDefaultOOVSymbol, false, pass_through);
}

std::vector<std::string> Texts(
    const std::vector<WeightedTransliteration>& results) {
  std::vector<std::string> texts;
  for (const auto& result : results) texts.push_back(result.transliteration);
  return texts;
}

bool LoggedWith(const absl::CaptureLogSink& capture, const std::string& text) {
  for (const std::string& message : capture.Messages()) {
    if (message.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(FstTransliteratorTest, BestPathOfOneWord) {
  auto transliterator = XyTransliterator(false);
  WeightedTransliteration result;
  ASSERT_TRUE(transliterator->TransliterateString("xy", &result));
  EXPECT_EQ(result.transliteration, "z");
  EXPECT_DOUBLE_EQ(result.weight, 1.5);
  ASSERT_TRUE(transliterator->TransliterateString("yx", &result, 0.0));
  EXPECT_EQ(result.transliteration, "iks");
  EXPECT_DOUBLE_EQ(result.weight, 2.0);
}

TEST(FstTransliteratorTest, WordsComeBackSeparatedByOneSpace) {
  auto transliterator = XyTransliterator(false);
  for (const std::string text : {"xy\tx", "xy   x", " xy \n x "}) {
    WeightedTransliteration result;
    ASSERT_TRUE(transliterator->TransliterateString(text, &result)) << text;
    EXPECT_EQ(result.transliteration, "z ks") << text;
    EXPECT_DOUBLE_EQ(result.weight, 2.5);
  }
  WeightedTransliteration untouched{"kept", 7};
  EXPECT_FALSE(transliterator->TransliterateString(" \t", &untouched));
  EXPECT_EQ(untouched.transliteration, "kept");
}

TEST(FstTransliteratorTest, TextHoldingEndOfWordSymbol) {
  auto transliterator = XyTransliterator(true);
  absl::CaptureLogSink capture;
  WeightedTransliteration result;
  EXPECT_FALSE(transliterator->TransliterateString("x" + kEow, &result));
  EXPECT_TRUE(LoggedWith(capture, "cannot transliterate: input [x" + kEow +
                                      "] because it contains the end-of-word "
                                      "character " +
                                      kEow + "."));
}

TEST(FstTransliteratorTest, UncoveredWord) {
  auto strict = XyTransliterator(false);
  auto passing = XyTransliterator(true);
  for (const std::string text : {"xy q", "q xy", "x q y"}) {
    EXPECT_THAT(strict->TransliterateStringNBest(text, 1, true, 0, -1, 1),
                IsEmpty())
        << text;
    const WeightedTransliteration fallback =
        strict->TransliterateStringWithDefault(text, "dflt", 0, -1, 1);
    EXPECT_EQ(fallback.transliteration, "dflt");
    EXPECT_EQ(fallback.weight, 1.7976931348623157e308);
  }
  WeightedTransliteration result;
  ASSERT_TRUE(passing->TransliterateString("xy q", &result));
  EXPECT_EQ(result.transliteration, "z q");
  ASSERT_TRUE(passing->TransliterateString("x q y", &result));
  EXPECT_EQ(result.transliteration, "ks q i");
  ASSERT_TRUE(passing->TransliterateString("q", &result));
  EXPECT_EQ(result.transliteration, "q");
}

TEST(FstTransliteratorTest, NBestWithThresholdAndThreads) {
  auto transliterator = XyTransliterator(false);
  EXPECT_THAT(
      Texts(transliterator->TransliterateStringNBest("xy", 3, true, 0, -1, 1)),
      ::testing::UnorderedElementsAre("z", "ksi", "ksee"));
  for (int threads : {1, 4}) {
    const std::vector<WeightedTransliteration> pruned =
        transliterator->TransliterateStringNBest("xy", 3, true, 1.0, -1,
                                                 threads);
    EXPECT_THAT(Texts(pruned), ::testing::UnorderedElementsAre("z", "ksi"))
        << threads;
    for (const auto& result : pruned) EXPECT_LE(result.weight, 1.5 + 1.0);
  }
  // Per-word n-best keeps the best candidates of each word.
  EXPECT_THAT(Texts(transliterator->TransliterateStringNBest("xy y", 5, true,
                                                             0, 1, 1)),
              ElementsAre("z i"));
  for (const std::string text : {"xy x", "y xy yx"}) {
    EXPECT_EQ(
        Texts(transliterator->TransliterateStringNBest(text, 4, true, 2.0, 2,
                                                       4)),
        Texts(transliterator->TransliterateStringNBest(text, 4, true, 2.0, 2,
                                                       1)))
        << text;
  }
}

TEST(FstTransliteratorTest, UnknownWordLabels) {
  EXPECT_THAT(XyTransliterator(false)->oov_labels(), IsEmpty());

  // A language model without symbol tables: the symbol's code points.
  auto bare_lm = std::make_unique<StdVectorFst>();
  bare_lm->SetStart(bare_lm->AddState());
  bare_lm->SetFinal(0, StdArc::Weight::One());
  auto with_bare_lm = FstTransliterator::CreateWithLanguageModel(
      XyModel(), std::move(bare_lm), kEow, kDefaultOOVSymbol, false, false);
  EXPECT_THAT(with_bare_lm->oov_labels(),
              ElementsAre('<', 'U', 'N', 'K', '>', 0xFFFB));

  // A model whose input symbols lack the symbol: none.
  auto labelled_lm = std::make_unique<StdVectorFst>();
  labelled_lm->SetStart(labelled_lm->AddState());
  labelled_lm->SetFinal(0, StdArc::Weight::One());
  fst::SymbolTable words("words");
  words.AddSymbol("<epsilon>");
  words.AddSymbol("ksi");
  labelled_lm->SetInputSymbols(&words);
  auto with_labelled_lm = FstTransliterator::CreateWithLanguageModel(
      XyModel(), std::move(labelled_lm), kEow, kDefaultOOVSymbol, false,
      false);
  EXPECT_THAT(with_labelled_lm->oov_labels(), IsEmpty());
}

// The output labels of the best path of `machine`.
std::vector<int> BestOutput(const StdVectorFst& machine) {
  StdVectorFst path;
  fst::ShortestPath(machine, &path);
  std::vector<int> labels;
  for (auto state = path.Start();
       state != fst::kNoStateId && path.NumArcs(state) > 0;) {
    const StdArc& arc = fst::ArcIterator<StdVectorFst>(path, state).Value();
    if (arc.olabel != 0) labels.push_back(arc.olabel);
    state = arc.nextstate;
  }
  return labels;
}

// A linear acceptor of the labels.
StdVectorFst LabelAcceptor(const std::vector<int>& labels) {
  StdVectorFst machine;
  machine.SetStart(machine.AddState());
  for (int label : labels) {
    const auto next = machine.AddState();
    machine.AddArc(next - 1, StdArc(label, label, 0, next));
  }
  machine.SetFinal(machine.NumStates() - 1, StdArc::Weight::One());
  return machine;
}

TEST(FstTransliteratorTest, LabelledWordList) {
  fst::SymbolTable table("words");
  table.AddSymbol("<epsilon>", 0);
  table.AddSymbol("cat", 3);
  const std::unique_ptr<StdVectorFst> wordlist =
      FstTransliterator::MakeWordlistFst(table, /*labelled=*/true, kEow);
  StdVectorFst once;
  fst::Compose(LabelAcceptor({3}), *wordlist, &once);
  EXPECT_THAT(BestOutput(once), ElementsAre('c', 'a', 't', 0xFFFB));
  StdVectorFst twice;
  fst::Compose(LabelAcceptor({3, 3}), *wordlist, &twice);
  EXPECT_THAT(BestOutput(twice), ElementsAre('c', 'a', 't', 0xFFFB, 'c', 'a',
                                             't', 0xFFFB));
  StdVectorFst epsilon_key;
  fst::Compose(LabelAcceptor({1}), *wordlist, &epsilon_key);
  EXPECT_EQ(epsilon_key.NumStates(), 0);
}

TEST(FstTransliteratorTest, WordListWithEndOfWordSymbolAndPruning) {
  absl::CaptureLogSink capture;
  auto wordlist = FstTransliterator::MakeWordlistFst(
      absl::flat_hash_set<std::string>{"ab", "x" + kEow}, kEow);
  EXPECT_TRUE(LoggedWith(capture, "cannot add 'x" + kEow +
                                      "' to wordlist because itcontains the "
                                      "end-of-word character " +
                                      kEow + "."));
  StdVectorFst refused;
  fst::Compose(LabelAcceptor({'x', 0xFFFB}), *wordlist, &refused);
  EXPECT_EQ(refused.NumStates(), 0);
  StdVectorFst kept;
  fst::Compose(LabelAcceptor({'a', 'b', 0xFFFB}), *wordlist, &kept);
  EXPECT_GT(kept.NumStates(), 0);

  // A transducer that never writes "b": only the empty sequence is left.
  auto transliterator = FstTransliterator::CreateWithWordlist(
      SegmentModel({{"p", "a", 1.0}}), std::move(wordlist), kEow,
      kDefaultOOVSymbol, false, false);
  const StdVectorFst& pruned = *transliterator->wordlist_fst();
  ASSERT_EQ(pruned.NumStates(), 1);
  EXPECT_EQ(pruned.NumArcs(pruned.Start()), 0);
  EXPECT_EQ(pruned.Final(pruned.Start()), StdArc::Weight::One());
  WeightedTransliteration result;
  EXPECT_FALSE(transliterator->TransliterateString("p", &result));
}

TEST(FstTransliteratorTest, WordListRestrictsOutput) {
  // "xy" alone prefers "z", but only "ksi" is a word.
  auto transliterator = FstTransliterator::CreateWithWordlist(
      XyModel(),
      FstTransliterator::MakeWordlistFst(
          absl::flat_hash_set<std::string>{"ksi", "ks"}, kEow),
      kEow, kDefaultOOVSymbol, false, false);
  for (double threshold : {0.0, 1.0, 0.2}) {
    WeightedTransliteration result;
    ASSERT_TRUE(transliterator->TransliterateString(
        std::string("xy x"), &result, threshold, -1, 1))
        << threshold;
    EXPECT_EQ(result.transliteration, "ksi ks") << threshold;
  }
}

TEST(FstTransliteratorTest, LanguageModelPutsInputWordForUnknown) {
  // The model reads code points and writes its words; its words also form
  // the word list. "xy" has no listed transliteration: it becomes "<UNK>",
  // which the model reads as the unknown word.
  fst::SymbolTable words("words");
  words.AddSymbol("<epsilon>");
  auto lm = std::make_unique<StdVectorFst>();
  lm->SetStart(lm->AddState());
  lm->SetFinal(0, StdArc::Weight::One());
  for (const std::string word : {"ks", kDefaultOOVSymbol}) {
    const int label = words.AddSymbol(word);
    auto state = lm->Start();
    for (char c : word) {
      const auto next = lm->AddState();
      lm->AddArc(state, StdArc(c, 0, 0, next));
      state = next;
    }
    lm->AddArc(state, StdArc(0xFFFB, label, 0, lm->Start()));
  }
  lm->SetOutputSymbols(&words);
  auto transliterator = FstTransliterator::CreateWithLanguageModel(
      XyModel(), std::move(lm), kEow, kDefaultOOVSymbol, false, false);
  WeightedTransliteration result;
  ASSERT_TRUE(transliterator->TransliterateString("x xy", &result));
  EXPECT_EQ(result.transliteration, "ks xy");
}

TEST(FstTransliteratorTest, CreateFromFileWithInvert) {
  const std::string path = ::testing::TempDir() + "/inverted_model.fst";
  StdVectorFst inverted = *XyModel();
  fst::Invert(&inverted);
  ASSERT_TRUE(inverted.Write(path));
  auto from_file =
      FstTransliterator::Create(path, /*invert=*/true, kEow,
                                kDefaultOOVSymbol, false, false);
  ASSERT_NE(from_file, nullptr);
  auto direct = XyTransliterator(false);
  for (const std::string text : {"xy", "x y", "yxy"}) {
    const auto expected = direct->TransliterateStringNBest(text, 3, true, 0,
                                                           -1, 1);
    const auto actual = from_file->TransliterateStringNBest(text, 3, true, 0,
                                                            -1, 1);
    EXPECT_EQ(Texts(actual), Texts(expected)) << text;
  }
  EXPECT_EQ(FstTransliterator::Create(::testing::TempDir() + "/missing.fst",
                                      kEow, kDefaultOOVSymbol, false, false),
            nullptr);
}

TEST(FstTransliteratorTest, RandomTransliteration) {
  auto transliterator = XyTransliterator(false);
  for (int i = 0; i < 5; ++i) {
    std::string output;
    ASSERT_TRUE(transliterator->RandomTransliteration("xy", &output, ""));
    EXPECT_THAT(output, ::testing::AnyOf("z", "ksi", "ksee"));
  }
  std::string output;
  EXPECT_TRUE(transliterator->RandomTransliteration("q", &output, "x"));
  EXPECT_EQ(output, "x");
  std::string unchanged = "before";
  EXPECT_FALSE(transliterator->RandomTransliteration("q", &unchanged, ""));
  EXPECT_EQ(unchanged, "before");
}

TEST(FstTransliteratorTest, Alignment) {
  auto transliterator = FstTransliterator::Create(
      SegmentModel({{"क", "k", 1.0}, {"ि", "i", 1.0}, {"ह", "", 1.0}}), kEow,
      kDefaultOOVSymbol, false, false);
  using Type = FstTransliterator::TransliterationType;
  for (Type type : {FstTransliterator::kShortestPath,
                    FstTransliterator::kRandomPath}) {
    std::string output;
    ASSERT_TRUE(transliterator->TransliterateToAlignment("कि", &output, "",
                                                         type));
    EXPECT_EQ(output, "क;k ि;i");
  }
  std::string silent;
  ASSERT_TRUE(transliterator->TransliterateToAlignment(
      "ह", &silent, "", FstTransliterator::kShortestPath));
  EXPECT_EQ(silent, "ह;#");
  std::string empty;
  ASSERT_TRUE(transliterator->TransliterateToAlignment(
      "", &empty, "", FstTransliterator::kShortestPath));
  EXPECT_EQ(empty, "");
  {
    absl::CaptureLogSink capture;
    std::string output;
    EXPECT_FALSE(transliterator->TransliterateToAlignment(
        "कि", &output, "", static_cast<Type>(2)));
    EXPECT_TRUE(LoggedWith(capture, "path_type not recognized"));
  }
  std::string fallback;
  ASSERT_TRUE(transliterator->TransliterateToAlignment(
      "q", &fallback, "d", FstTransliterator::kShortestPath));
  EXPECT_EQ(fallback, "q;d");
}

}  // namespace
}  // namespace nlp_fst_grammar
