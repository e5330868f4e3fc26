#include "inputmethod/keyboard/lm/translit/translit_util.h"

#include <string>
#include <tuple>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace keyboard {
namespace transliteration {
namespace {

using fst::StdArc;
using fst::StdVectorFst;
using ::testing::ElementsAre;

const char kEow[] = "\xEF\xBF\xBB";  // U+FFFB

// (input, output, weight, target) of every arc of `state`, in order.
std::vector<std::tuple<int, int, float, int>> ArcsOfState(
    const StdVectorFst& machine, int state) {
  std::vector<std::tuple<int, int, float, int>> arcs;
  for (fst::ArcIterator<StdVectorFst> it(machine, state); !it.Done();
       it.Next()) {
    const StdArc& arc = it.Value();
    arcs.emplace_back(arc.ilabel, arc.olabel, arc.weight.Value(),
                      arc.nextstate);
  }
  return arcs;
}

TEST(TranslitUtilTest, CodePoints) {
  EXPECT_EQ(String2UTFVector("नमस्ते", false).size(), 6u);
  const std::vector<int> with_epsilon = String2UTFVector("नमस्ते", true);
  ASSERT_EQ(with_epsilon.size(), 7u);
  EXPECT_EQ(with_epsilon.back(), 0);
  EXPECT_EQ(GetUTF8Code("न"), 0x928);
  EXPECT_EQ(GetUTF8Code('a'), 97);
  // Each byte that starts no valid sequence is one U+FFFD.
  EXPECT_THAT(String2UTFVector("a\xE0\xA4\xFF", false),
              ElementsAre('a', 0xFFFD, 0xFFFD, 0xFFFD));
  EXPECT_EQ(GetUTF8Code('\xFF'), 0xFFFD);
}

TEST(TranslitUtilDeathTest, SymbolOfTwoCodePoints) {
  EXPECT_DEATH(GetUTF8Code("ab"),
               "Symbol ab contains more than one unicode codepoint");
  EXPECT_DEATH(GetUTF8Code(""), "contains more than one unicode codepoint");
}

TEST(TranslitUtilTest, RemoveEndOfWord) {
  struct Case {
    int count;
    std::string text;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {1, std::string("abc") + kEow, "abc"},
           {4, "ab", ""},
           {2, "ab", ""},
           {0, "ab", "ab"},
           {1, "नमस्ते", "नमस्त"},
           {1, "a\xE0\xA4", "a\xE0"},
       }) {
    std::string text = c.text;
    RemoveEndOfWord(c.count, &text);
    EXPECT_EQ(text, c.expected) << c.count << " " << c.text;
  }
}

TEST(TranslitUtilTest, BuildStringFst) {
  const StdVectorFst ab = BuildStringFst("a b");
  ASSERT_EQ(ab.NumStates(), 3);
  EXPECT_EQ(ab.Start(), 0);
  EXPECT_THAT(ArcsOfState(ab, 0), ElementsAre(std::make_tuple(97, 97, 0, 1)));
  EXPECT_THAT(ArcsOfState(ab, 1), ElementsAre(std::make_tuple(98, 98, 0, 2)));
  EXPECT_EQ(ab.Final(2), StdArc::Weight::One());
  EXPECT_EQ(ab.Final(0), StdArc::Weight::Zero());

  const StdVectorFst empty = BuildStringFst("");
  ASSERT_EQ(empty.NumStates(), 1);
  EXPECT_EQ(empty.Start(), 0);
  EXPECT_EQ(empty.Final(0), StdArc::Weight::One());
}

TEST(TranslitUtilTest, GetSymbolFstWithTableAndLabels) {
  fst::SymbolTable symbols("<unspecified>");
  symbols.AddSymbol("<epsilon>");
  absl::flat_hash_set<int> labels;
  const StdVectorFst words = GetSymbolFst(" the\tcat  the ", &symbols, &labels);
  ASSERT_EQ(words.NumStates(), 4);
  EXPECT_THAT(ArcsOfState(words, 0), ElementsAre(std::make_tuple(1, 1, 0, 1)));
  EXPECT_THAT(ArcsOfState(words, 2), ElementsAre(std::make_tuple(1, 1, 0, 3)));
  EXPECT_EQ(labels, (absl::flat_hash_set<int>{1, 2}));
}

// Two final states of cost 0.5 and 1.0 behind a start that is not final.
StdVectorFst TwoFinalStates() {
  StdVectorFst machine;
  for (int i = 0; i < 3; ++i) machine.AddState();
  machine.SetStart(0);
  machine.AddArc(0, StdArc('a', 'a', 0, 1));
  machine.AddArc(0, StdArc('b', 'b', 0, 2));
  machine.SetFinal(1, 0.5);
  machine.SetFinal(2, 1.0);
  return machine;
}

TEST(TranslitUtilTest, AddEndOfWordWithoutLoop) {
  const int eow = 0xFFFB;
  StdVectorFst plain = TwoFinalStates();
  AddEndOfWord(kEow, /*loop=*/false, /*optional=*/false, &plain);
  ASSERT_EQ(plain.NumStates(), 4);
  EXPECT_EQ(plain.Start(), 0);
  EXPECT_EQ(plain.Final(1), StdArc::Weight::Zero());
  EXPECT_EQ(plain.Final(2), StdArc::Weight::Zero());
  EXPECT_EQ(plain.Final(3), StdArc::Weight::One());
  EXPECT_THAT(ArcsOfState(plain, 1),
              ElementsAre(std::make_tuple(eow, eow, 0.5, 3)));
  EXPECT_THAT(ArcsOfState(plain, 2),
              ElementsAre(std::make_tuple(eow, eow, 1.0, 3)));

  StdVectorFst optional = TwoFinalStates();
  AddEndOfWord(kEow, /*loop=*/false, /*optional=*/true, &optional);
  EXPECT_THAT(ArcsOfState(optional, 1),
              ElementsAre(std::make_tuple(eow, eow, 0.5, 3),
                          std::make_tuple(eow, 0, 0.5, 3)));
  EXPECT_THAT(ArcsOfState(optional, 2),
              ElementsAre(std::make_tuple(eow, eow, 1.0, 3),
                          std::make_tuple(eow, 0, 1.0, 3)));
}

TEST(TranslitUtilTest, AddEndOfWordWithLoop) {
  StdVectorFst not_final_start = TwoFinalStates();
  AddEndOfWord(kEow, /*loop=*/true, /*optional=*/false, &not_final_start);
  ASSERT_EQ(not_final_start.NumStates(), 5);
  EXPECT_EQ(not_final_start.Start(), 3);
  EXPECT_EQ(not_final_start.Final(3), StdArc::Weight::Zero());
  EXPECT_THAT(ArcsOfState(not_final_start, 3),
              ElementsAre(std::make_tuple(0, 0, 0, 0)));
  // The end state returns to the old start and is the one final state.
  EXPECT_THAT(ArcsOfState(not_final_start, 4),
              ElementsAre(std::make_tuple(0, 0, 0, 0)));
  EXPECT_EQ(not_final_start.Final(4), StdArc::Weight::One());
  EXPECT_THAT(ArcsOfState(not_final_start, 1),
              ElementsAre(std::make_tuple(0xFFFB, 0xFFFB, 0.5, 4)));

  StdVectorFst final_start = TwoFinalStates();
  final_start.SetFinal(0, 0.25);
  AddEndOfWord(kEow, /*loop=*/true, /*optional=*/false, &final_start);
  EXPECT_EQ(final_start.Final(3), 0.25);
  EXPECT_EQ(final_start.Final(0), StdArc::Weight::Zero());
}

TEST(TranslitUtilTest, AddPaths) {
  StdVectorFst machine;
  machine.SetStart(machine.AddState());
  AddPaths("ab", "xyz", 2.0, /*append_epsilon=*/false, &machine, 0);
  ASSERT_EQ(machine.NumStates(), 3);
  EXPECT_THAT(ArcsOfState(machine, 0),
              ElementsAre(std::make_tuple('x', 'a', 2.0, 1)));
  EXPECT_THAT(ArcsOfState(machine, 1),
              ElementsAre(std::make_tuple('y', 'b', 0, 2)));
  EXPECT_THAT(ArcsOfState(machine, 2),
              ElementsAre(std::make_tuple('z', 0, 0, 0)));

  StdVectorFst labelled;
  labelled.SetStart(labelled.AddState());
  AddPaths("ab", "", 0.0, &labelled, 7);
  ASSERT_EQ(labelled.NumStates(), 2);
  EXPECT_THAT(ArcsOfState(labelled, 0),
              ElementsAre(std::make_tuple(0, 'a', 0, 1)));
  EXPECT_THAT(ArcsOfState(labelled, 1),
              ElementsAre(std::make_tuple(7, 'b', 0, 0)));

  // Nothing to add for two empty texts.
  AddPaths("", "", 1.0, &labelled, 0);
  EXPECT_EQ(labelled.NumStates(), 2);
}

TEST(TranslitUtilTest, ShowErrors) {
  EXPECT_EQ(ShowErrors("the cat", "the bat"), "2 1 0 0 6 1 0 0");
  EXPECT_EQ(ShowErrors("a b", "a"), "2 0 1 0 2 0 1 0");
  EXPECT_EQ(ShowErrors("a", "a b"), "1 0 0 1 1 0 0 1");
  EXPECT_EQ(ShowErrors("", ""), "0 0 0 0 0 0 0 0");
}

}  // namespace
}  // namespace transliteration
}  // namespace keyboard
