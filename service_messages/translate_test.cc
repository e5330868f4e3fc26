#include <string>

#include "gtest/gtest.h"
#include "service_messages/translate.pb.h"

namespace translating::offline::service {
namespace {

TEST(TranslateResponseTest, OutOfRangeResultGoesToUnknownFields) {
  // Field 1 "x", field 4 = 12.
  const std::string wire("\x0a\x01x\x20\x0c", 5);
  TranslateResponse response;
  ASSERT_TRUE(response.ParseFromString(wire));
  EXPECT_FALSE(response.has_result());
  EXPECT_EQ(response.result(), RESULT_DEFAULT);
  EXPECT_EQ(response.SerializeAsString(), wire);

  ExecutionInfo info;
  ASSERT_TRUE(info.ParseFromString(std::string("\x08\x07", 2)));
  EXPECT_FALSE(info.has_source());
  EXPECT_EQ(info.SerializeAsString(), std::string("\x08\x07", 2));
}

TEST(TranslateResponseTest, FieldsSerialiseInNumberOrder) {
  TranslateResponse response;
  response.set_source_transliteration("s");
  response.mutable_execution_info()->set_source(SOURCE_MULTIPLE_SENTENCES);
  response.set_result(RESULT_SUCCESS);
  auto* item = response.mutable_lexicon_items()->add_items();
  item->set_part_of_speech("noun");
  item->add_translations("Haus");
  response.set_translation("t");
  response.set_target_transliteration("");
  EXPECT_EQ(response.SerializeAsString(),
            std::string("\x0a\x01t"
                        "\x12\x00"
                        "\x1a\x0e\x0a\x0c\x0a\x04noun\x12\x04Haus"
                        "\x20\x01"
                        "\x2a\x02\x08\x05"
                        "\x32\x01s",
                        30));
  TranslateResponse copy;
  ASSERT_TRUE(copy.ParseFromString(response.SerializeAsString()));
  EXPECT_TRUE(copy.has_target_transliteration());
  EXPECT_EQ(copy.lexicon_items().items(0).translations(0), "Haus");

  TranslateResponse merged;
  merged.MergeFrom(copy);
  merged.MergeFrom(copy);
  EXPECT_EQ(merged.lexicon_items().items_size(), 2);
  EXPECT_EQ(merged.execution_info().source(), SOURCE_MULTIPLE_SENTENCES);
}

TEST(TranslateEnumsTest, NamesAndParsing) {
  EXPECT_EQ(Result_Name(RESULT_ERROR_NOT_READY), "RESULT_ERROR_NOT_READY");
  EXPECT_EQ(Result_Name(static_cast<Result>(10)), "");
  EXPECT_EQ(Source_Name(SOURCE_BRINDOW), "SOURCE_BRINDOW");
  EXPECT_TRUE(Result_IsValid(9));
  EXPECT_FALSE(Result_IsValid(10));
  EXPECT_TRUE(Source_IsValid(6));
  EXPECT_FALSE(Source_IsValid(7));
  EXPECT_FALSE(Source_IsValid(-1));

  Source source = SOURCE_OSSEL;
  EXPECT_FALSE(Source_Parse("source_stt", &source));
  EXPECT_EQ(source, SOURCE_OSSEL);
  EXPECT_TRUE(Source_Parse("SOURCE_STT", &source));
  EXPECT_EQ(source, SOURCE_STT);
  Result result = RESULT_DEFAULT;
  EXPECT_TRUE(Result_Parse("RESULT_ERROR_UNSUPPORTED_DECODER_PROCESS_MODE", &result));
  EXPECT_EQ(result, 9);
}

TEST(TranslateRequestTest, IgnoredOptionSurvivesCopyAndRoundTrip) {
  TranslateRequest request;
  request.set_text("Hallo");
  request.set_ignored_option(true);
  request.set_split_into_sentences(false);
  TranslateRequest copy(request);
  EXPECT_TRUE(copy.has_ignored_option());
  EXPECT_TRUE(copy.ignored_option());
  TranslateRequest parsed;
  ASSERT_TRUE(parsed.ParseFromString(copy.SerializeAsString()));
  EXPECT_TRUE(parsed.ignored_option());
  EXPECT_TRUE(parsed.has_split_into_sentences());
  EXPECT_FALSE(parsed.split_into_sentences());
  EXPECT_FALSE(parsed.has_include_transliteration());
  EXPECT_EQ(parsed.GetTypeName(), "translating.offline.service.TranslateRequest");
  EXPECT_EQ(TranslateResponse::LexiconItem().GetTypeName(),
            "translating.offline.service.TranslateResponse.LexiconItem");
}

}  // namespace
}  // namespace translating::offline::service
