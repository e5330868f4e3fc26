#include <string>

#include "gtest/gtest.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp::mobile {
namespace {

std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(TokenTest, RequiredFieldsOnlyGiveSevenBytes) {
  Token token;
  token.set_word("a");
  token.set_start(0);
  token.set_end(0);
  EXPECT_EQ(token.SerializeAsString(),
            Bytes({0x0A, 0x01, 0x61, 0x10, 0x00, 0x18, 0x00}));
}

TEST(TokenTest, DefaultsAreNotWrittenUntilSet) {
  Token token;
  EXPECT_EQ(token.head(), -1);
  EXPECT_EQ(token.break_level(), Token::SPACE_BREAK);
  EXPECT_EQ(token.SerializePartialAsString(), "");

  // A value equal to the default is written once set; a negative int32
  // takes ten bytes.
  token.set_head(-1);
  token.set_break_level(Token::SPACE_BREAK);
  EXPECT_EQ(token.SerializePartialAsString(),
            Bytes({0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                   0x01, 0x40, 0x01}));

  token.set_start(4);
  token.Clear();
  EXPECT_FALSE(token.has_head());
  EXPECT_EQ(token.head(), -1);
  EXPECT_EQ(token.start(), 0);
  EXPECT_EQ(token.break_level(), Token::SPACE_BREAK);
}

TEST(TokenTest, UnknownBreakLevelIsKeptAsUnknownField) {
  // Field 8 holding 7, before the required fields.
  const std::string wire =
      Bytes({0x40, 0x07, 0x0A, 0x01, 0x61, 0x10, 0x00, 0x18, 0x00});
  Token token;
  ASSERT_TRUE(token.ParseFromString(wire));
  EXPECT_FALSE(token.has_break_level());
  EXPECT_EQ(token.break_level(), Token::SPACE_BREAK);
  EXPECT_EQ(token.SerializeAsString(),
            Bytes({0x0A, 0x01, 0x61, 0x10, 0x00, 0x18, 0x00, 0x40, 0x07}));
}

TEST(TokenTest, UnknownFieldsAndExtensionsComeBackAfterKnownFields) {
  // Field 12 (varint 5), extension-range field 1000 (string "x"), then the
  // required fields.
  const std::string unknown = Bytes({0x60, 0x05});
  const std::string extension = Bytes({0xC2, 0x3E, 0x01, 'x'});
  const std::string known = Bytes({0x0A, 0x01, 0x61, 0x10, 0x01, 0x18, 0x02});
  Token token;
  ASSERT_TRUE(token.ParseFromString(unknown + extension + known));
  EXPECT_EQ(token.end(), 2);
  const std::string written = token.SerializeAsString();
  ASSERT_EQ(written.substr(0, known.size()), known);
  EXPECT_NE(written.find(unknown), std::string::npos);
  EXPECT_NE(written.find(extension), std::string::npos);
  EXPECT_EQ(written.size(), unknown.size() + extension.size() + known.size());
}

TEST(SentenceTest, InitialisedOnlyWithCompleteTokens) {
  Sentence sentence;
  sentence.set_text("a b");
  EXPECT_TRUE(sentence.IsInitialized());
  Token* token = sentence.add_token();
  token->set_word("a");
  token->set_start(0);
  EXPECT_FALSE(token->IsInitialized());
  EXPECT_FALSE(sentence.IsInitialized());
  token->set_end(0);
  EXPECT_TRUE(sentence.IsInitialized());

  TokenMorphology::Attribute* attribute =
      token->mutable_morphology()->add_attribute();
  attribute->set_name("case");
  EXPECT_FALSE(sentence.IsInitialized());
  attribute->set_value("nom");
  EXPECT_TRUE(sentence.IsInitialized());

  // A serialised sentence with an incomplete token does not parse.
  Sentence incomplete;
  incomplete.add_token()->set_word("a");
  Sentence parsed;
  EXPECT_FALSE(parsed.ParseFromString(incomplete.SerializePartialAsString()));
}

TEST(SentenceTest, RoundTripsAndMerges) {
  Sentence sentence;
  sentence.set_opaque_text_1("kept");
  sentence.set_text("ab");
  for (int i = 0; i < 2; ++i) {
    Token* token = sentence.add_token();
    token->set_word(std::string(1, "ab"[i]));
    token->set_start(i);
    token->set_end(i);
    token->set_break_level(i == 0 ? Token::NO_BREAK : Token::LINE_BREAK);
    token->set_opaque_text_10("\xFF not UTF-8");
  }
  Sentence copy;
  ASSERT_TRUE(copy.ParseFromString(sentence.SerializeAsString()));
  EXPECT_EQ(copy.SerializeAsString(), sentence.SerializeAsString());
  EXPECT_EQ(copy.token(1).opaque_text_10(), "\xFF not UTF-8");

  Token with_tag;
  with_tag.set_tag("NN");
  with_tag.mutable_morphology()->add_attribute()->set_name("n");
  Token merged = copy.token(0);
  merged.mutable_morphology()->add_attribute()->set_name("m");
  merged.MergeFrom(with_tag);
  EXPECT_EQ(merged.word(), "a");
  EXPECT_EQ(merged.tag(), "NN");
  ASSERT_EQ(merged.morphology().attribute_size(), 2);
  EXPECT_EQ(merged.morphology().attribute(1).name(), "n");

  copy.MergeFrom(sentence);
  EXPECT_EQ(copy.token_size(), 4);
}

TEST(BreakLevelTest, NamesAndValues) {
  EXPECT_EQ(Token_BreakLevel_Name(Token::SENTENCE_BREAK), "SENTENCE_BREAK");
  EXPECT_EQ(Token_BreakLevel_Name(4), "");
  EXPECT_TRUE(Token_BreakLevel_IsValid(3));
  EXPECT_FALSE(Token_BreakLevel_IsValid(4));
  Token_BreakLevel level = Token::NO_BREAK;
  EXPECT_TRUE(Token_BreakLevel_Parse("LINE_BREAK", &level));
  EXPECT_EQ(level, Token::LINE_BREAK);
  EXPECT_FALSE(Token_BreakLevel_Parse("line_break", &level));
}

TEST(DocumentMessagesTest, TypeNames) {
  EXPECT_EQ(Sentence().GetTypeName(), "nlp_kelp.mobile.Sentence");
  EXPECT_EQ(Token().GetTypeName(), "nlp_kelp.mobile.Token");
  EXPECT_EQ(TokenMorphology().GetTypeName(), "nlp_kelp.mobile.TokenMorphology");
  EXPECT_EQ(TokenMorphology::Attribute().GetTypeName(),
            "nlp_kelp.mobile.TokenMorphology.Attribute");
}

}  // namespace
}  // namespace nlp_kelp::mobile
