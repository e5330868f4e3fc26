#include "nlp/corvin/nlp/rule.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace corvin_nlp {
namespace {

using Token = Rule::Token;
using Yield = Rule::Yield;

Token T(const char* text) { return Token(text, RulePB::TERMINAL); }
Token X(const char* text = Rule::kNonterminalSymbol) {
  return Token(text, RulePB::NONTERMINAL);
}

// Tokens as "text/T" or "text/X".
std::string Show(const Yield& yield) {
  std::string shown;
  for (const Token& token : yield) {
    if (!shown.empty()) shown += ' ';
    shown += token.text + (token.type == RulePB::TERMINAL ? "/T" : "/X");
  }
  return shown;
}

TEST(RuleTest, ApplyFillsSlotsInOrder) {
  const Rule house(Yield{X(), T("house")});
  EXPECT_EQ(house.Arity(), 1);
  EXPECT_EQ(Show(house.Apply({Yield{T("the")}})), "the/T house/T");
  EXPECT_EQ(house.yield().AsString(" "), "<X> house");

  const Rule of(Yield{X(), T("of"), X()});
  EXPECT_EQ(of.Arity(), 2);
  EXPECT_EQ(of.Apply({Yield{T("the"), T("roof")}, Yield{T("the"), T("house")}})
                .AsString(" "),
            "the roof of the house");

  // Whatever the antecedents hold is copied, slots included.
  EXPECT_EQ(Show(of.Apply({Yield{X()}, Yield{}})), "<X>/X of/T");
  EXPECT_EQ(Show(Rule(Yield{T("a"), T("b")}).Apply({})), "a/T b/T");
  EXPECT_TRUE(Rule().Apply({}).empty());
}

TEST(RuleTest, SingleTokenRules) {
  EXPECT_EQ(Rule("w", RulePB::TERMINAL).Arity(), 0);
  const Rule slot(Rule::kNonterminalSymbol, RulePB::NONTERMINAL);
  EXPECT_EQ(slot.Arity(), 1);
  EXPECT_EQ(Show(slot.yield()), "<X>/X");
  EXPECT_EQ(Rule().Arity(), 0);
}

TEST(RuleTest, AsStringSeparatesNonEmptyTokens) {
  struct Case {
    Yield yield;
    const char* text;
  };
  const Case kCases[] = {
      {Yield{T("a"), T(""), T("b")}, "a b"},
      {Yield{T(""), T("a")}, "a"},
      {Yield{}, ""},
      // A slot renders as "<X>" whatever its own text; with an empty own
      // text no separator goes before it.
      {Yield{T("a"), X("slot")}, "a <X>"},
      {Yield{T("a"), X("")}, "a<X>"},
      {Yield{X(""), T("b")}, "<X> b"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.yield.AsString(" "), c.text) << Show(c.yield);
  }
  EXPECT_EQ((Yield{T("a"), T("b")}).AsString("--"), "a--b");
  EXPECT_EQ((Yield{T("a"), X(), X("")}).Arity(), 2);
}

TEST(RuleTest, SavedFormKeepsTokensAndCountsArity) {
  const Rule rule(Yield{X(), T(""), T("of"), X()});
  RulePB pb;
  pb.set_arity(9);
  rule.Serialize(&pb);
  ASSERT_EQ(pb.token_size(), 4);
  EXPECT_EQ(pb.arity(), 2);
  EXPECT_TRUE(pb.token(1).has_text());
  EXPECT_TRUE(pb.token(1).has_type());
  EXPECT_EQ(pb.token(1).type(), RulePB::TERMINAL);

  Rule back("stale", RulePB::NONTERMINAL);
  back.Deserialize(pb);
  EXPECT_EQ(Show(back.yield()), Show(rule.yield()));
  EXPECT_EQ(back.Arity(), 2);

  pb.set_arity(7);
  pb.mutable_token(1)->set_type(RulePB::NONTERMINAL);
  back.Deserialize(pb);
  EXPECT_EQ(back.Arity(), 3);
  back.Deserialize(RulePB());
  EXPECT_TRUE(back.yield().empty());
  EXPECT_EQ(back.Arity(), 0);
}

TEST(RuleDeathTest, AntecedentsMustMatchTheSlots) {
  const Rule rule(Yield{X(), T("house")});
  EXPECT_DEATH(rule.Apply({Yield{T("a")}, Yield{T("b")}}), "it == ants.end\\(\\)");
  EXPECT_DEATH(rule.Apply({}), "more slots than antecedent yields");
}

}  // namespace
}  // namespace corvin_nlp
