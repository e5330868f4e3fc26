#include "nlp/kelp/mobile/reordering.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/mobile/reordering.pb.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp::mobile {
namespace {

using ::testing::ElementsAre;

Sentence Words(const std::vector<std::string>& words) {
  Sentence sentence;
  for (const std::string& word : words) {
    Token* token = sentence.add_token();
    token->set_word(word);
    token->set_start(0);
    token->set_end(0);
  }
  return sentence;
}

TEST(AddPredictedOrderToSentenceTest, WritesOrderTextAndInverse) {
  Sentence sentence = Words({"a", "b", "c"});
  ASSERT_TRUE(AddPredictedOrderToSentence({2, 0, 1}, &sentence));
  const ReorderingForSentence& reordering =
      sentence.GetExtension(reordering_for_sentence);
  EXPECT_THAT(reordering.predicted_reordered_text(), ElementsAre("c a b"));
  EXPECT_THAT(reordering.reordered_token_index(), ElementsAre(2, 0, 1));
  EXPECT_THAT(reordering.reordered_position(), ElementsAre(1, 2, 0));

  Sentence one = Words({"x"});
  ASSERT_TRUE(AddPredictedOrderToSentence({0}, &one));
  EXPECT_THAT(one.GetExtension(reordering_for_sentence).predicted_reordered_text(),
              ElementsAre("x"));
  EXPECT_THAT(one.GetExtension(reordering_for_sentence).reordered_position(),
              ElementsAre(0));

  // An order that repeats a token leaves the unnamed one at -1.
  Sentence repeated = Words({"a", "b"});
  ASSERT_TRUE(AddPredictedOrderToSentence({1, 1}, &repeated));
  EXPECT_THAT(
      repeated.GetExtension(reordering_for_sentence).reordered_position(),
      ElementsAre(-1, 1));
}

TEST(AddPredictedOrderToSentenceTest, ReplacesOnlyTheOrderFields) {
  Sentence sentence = Words({"a", "b"});
  ReorderingForSentence* old = sentence.MutableExtension(reordering_for_sentence);
  old->add_reordered_position(7);
  old->add_opaque_texts_2("two");
  old->add_predicted_reordered_text("old");
  old->add_predicted_reordered_text("older");
  old->add_reordered_token_index(9);
  old->add_alternative_ordering()->add_opaque_ints_1(5);
  old->add_opaque_texts_6("six");
  old->add_opaque_texts_7("seven");
  ASSERT_TRUE(AddPredictedOrderToSentence({1, 0}, &sentence));
  const ReorderingForSentence& now =
      sentence.GetExtension(reordering_for_sentence);
  EXPECT_THAT(now.reordered_position(), ElementsAre(1, 0));
  EXPECT_THAT(now.predicted_reordered_text(), ElementsAre("b a"));
  EXPECT_THAT(now.reordered_token_index(), ElementsAre(1, 0));
  EXPECT_THAT(now.opaque_texts_2(), ElementsAre("two"));
  EXPECT_EQ(now.alternative_ordering_size(), 1);
  EXPECT_THAT(now.opaque_texts_6(), ElementsAre("six"));
  EXPECT_THAT(now.opaque_texts_7(), ElementsAre("seven"));
}

TEST(AddPredictedOrderToSentenceTest, RefusesOrdersThatDoNotFit) {
  Sentence sentence = Words({"a", "b"});
  EXPECT_FALSE(AddPredictedOrderToSentence({0}, &sentence));
  EXPECT_FALSE(AddPredictedOrderToSentence({0, 2}, &sentence));
  EXPECT_FALSE(AddPredictedOrderToSentence({-1, 0}, &sentence));
  EXPECT_FALSE(sentence.HasExtension(reordering_for_sentence));
}

TEST(ReorderingMessagesTest, ParseThroughTheRegisteredExtension) {
  // Field 120558943 parses into the extension, not into unknown bytes.
  Sentence sentence = Words({"a"});
  sentence.MutableExtension(reordering_for_sentence)
      ->add_reordered_token_index(0);
  const std::string bytes = sentence.SerializeAsString();
  ASSERT_NE(bytes.find("\xfa\xd5\xf2\xcb\x03"), std::string::npos);
  Sentence parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  ASSERT_TRUE(parsed.HasExtension(reordering_for_sentence));
  EXPECT_THAT(parsed.GetExtension(reordering_for_sentence)
                  .reordered_token_index(),
              ElementsAre(0));

  // Any 8 bytes of field 2, and both forms of the repeated ints.
  const std::string eight("\x11\xff\x00\x80\x7f\x01\xfe\x00\x08", 9);
  AlternativeOrdering alternative;
  ASSERT_TRUE(alternative.ParseFromString(eight));
  EXPECT_EQ(alternative.SerializeAsString(), eight);
  ReorderingForSentence packed, unpacked;
  ASSERT_TRUE(packed.ParseFromString(std::string("\x0a\x02\x01\x02", 4)));
  ASSERT_TRUE(unpacked.ParseFromString(std::string("\x08\x01\x08\x02", 4)));
  EXPECT_EQ(packed.SerializeAsString(), unpacked.SerializeAsString());
  EXPECT_EQ(unpacked.SerializeAsString(), std::string("\x08\x01\x08\x02", 4));
}

}  // namespace
}  // namespace nlp_kelp::mobile
