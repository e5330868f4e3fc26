#include <cstdint>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/protos/segment.pb.h"
#include "util/coding/wire_format_testing.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

using ::wire_format_testing::LengthDelimited;
using ::wire_format_testing::Tag;
using ::wire_format_testing::Varint;

const std::string kMinusOne =
    Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});

TEST(SegmentAnnotationTest, IntValuesAreWrittenUnpackedAndReadInBothForms) {
  SegmentAnnotation annotation;
  annotation.set_type(SegmentAnnotation::TYPE);
  annotation.add_int_values(1);
  annotation.add_int_values(-1);
  const std::string unpacked =
      Bytes({0x08, 0x00, 0x20, 0x01, 0x20}) + kMinusOne;
  EXPECT_EQ(annotation.SerializeAsString(), unpacked);

  const std::string packed = Bytes({0x08, 0x00, 0x22, 0x0B, 0x01}) + kMinusOne;
  for (const std::string& wire : {unpacked, packed}) {
    SegmentAnnotation parsed;
    ASSERT_TRUE(parsed.ParseFromString(wire));
    EXPECT_THAT(parsed.int_values(), ElementsAre(1, -1));
    EXPECT_EQ(parsed.SerializeAsString(), unpacked);
  }
}

TEST(TokenAnnotationTest, UndeclaredTypeIsKeptAsUnknownField) {
  // A label with int_value 5, then type 13, which is not declared.
  const std::string label = LengthDelimited(2, Bytes({0x20, 0x05}));
  const std::string type13 = Bytes({0x08, 0x0D});

  TokenAnnotation annotation;
  ASSERT_TRUE(annotation.ParsePartialFromString(label + type13));
  EXPECT_FALSE(annotation.has_type());
  EXPECT_EQ(annotation.type(), TokenAnnotation::REORDERING);
  EXPECT_FALSE(annotation.IsInitialized());
  EXPECT_EQ(annotation.labels(0).int_value(), 5);
  EXPECT_EQ(annotation.SerializePartialAsString(), label + type13);

  // Read first, the unknown type is still written after the labels.
  TokenAnnotation reordered;
  ASSERT_TRUE(reordered.ParsePartialFromString(type13 + label));
  EXPECT_EQ(reordered.SerializePartialAsString(), label + type13);
}

TEST(SegmentTest, ExtensionRangeFieldsRoundTripAfterDeclaredFields) {
  Segment segment;
  Token* token = segment.add_tokens();
  token->set_raw("a");
  token->set_surface("A");
  segment.add_annotations()->set_type(SegmentAnnotation::USER_INPUT);
  const std::string declared = segment.SerializeAsString();

  const std::string extensions = Tag(200, 0) + Varint(7) +
                                 LengthDelimited(4711, "payload") +
                                 Tag(536870911, 0) + Varint(1);
  Segment parsed;
  ASSERT_TRUE(parsed.ParseFromString(declared + extensions));
  EXPECT_EQ(parsed.tokens(0).surface(), "A");
  EXPECT_EQ(parsed.SerializeAsString(), declared + extensions);

  // Copies carry them too.
  Segment copy(parsed);
  EXPECT_EQ(copy.SerializeAsString(), declared + extensions);

  // Read before the declared fields, they are written after them.
  Segment reordered;
  ASSERT_TRUE(reordered.ParseFromString(extensions + declared));
  EXPECT_EQ(reordered.SerializeAsString(), declared + extensions);
}

TEST(SegmentTest, RequiredFieldsDecideInitialisation) {
  Segment segment;
  segment.add_tokens()->set_raw("a");
  EXPECT_FALSE(segment.IsInitialized());
  const std::string wire = segment.SerializePartialAsString();

  Segment parsed;
  EXPECT_FALSE(parsed.ParseFromString(wire));
  EXPECT_TRUE(parsed.ParsePartialFromString(wire));
  EXPECT_EQ(parsed.tokens(0).raw(), "a");

  parsed.mutable_tokens(0)->set_surface("");
  EXPECT_TRUE(parsed.IsInitialized());

  SegmentAnnotation annotation;
  annotation.set_type(SegmentAnnotation::USER_INPUT);
  SegmentAnnotation_Label_Span* span = annotation.add_labels()->add_spans();
  span->set_start(0);
  EXPECT_FALSE(annotation.IsInitialized());
  span->set_end(0);
  EXPECT_TRUE(annotation.IsInitialized());
}

TEST(SegmentTest, SpanTagsTakeTwoBytesAndNegativeValuesTen) {
  SegmentAnnotation_Label_Span span;
  span.set_start(3);
  span.set_end(-1);
  EXPECT_EQ(span.SerializeAsString(),
            Bytes({0xA8, 0x01, 0x03, 0xB0, 0x01}) + kMinusOne);

  TokenAnnotation_Label label;
  label.set_int_value(0);
  EXPECT_EQ(label.SerializeAsString(), Bytes({0x20, 0x00}));
  EXPECT_EQ(TokenAnnotation_Label().SerializeAsString(), "");
}

TEST(SegmentTest, TypeNames) {
  EXPECT_EQ(Segment().GetTypeName(), "nlp.Segment");
  EXPECT_EQ(Token().GetTypeName(), "nlp.Token");
  EXPECT_EQ(TokenAnnotation().GetTypeName(), "nlp.TokenAnnotation");
  EXPECT_EQ(TokenAnnotation_Label().GetTypeName(), "nlp.TokenAnnotation.Label");
  EXPECT_EQ(SegmentAnnotation().GetTypeName(), "nlp.SegmentAnnotation");
  EXPECT_EQ(SegmentAnnotation_Label().GetTypeName(),
            "nlp.SegmentAnnotation.Label");
  EXPECT_EQ(SegmentAnnotation_Label_Span().GetTypeName(),
            "nlp.SegmentAnnotation.Label.Span");
}

TEST(AnnotationTypesTest, ValidityNamesAndParsing) {
  for (int v : {13, 14, 26, 27, 28, 29, 31, 35, 39, 43, 49, 56, -1}) {
    EXPECT_FALSE(TokenAnnotation_AnnotationTypes_IsValid(v)) << v;
  }
  for (int v : {0, 12, 15, 25, 30, 40, 42, 50, 55}) {
    EXPECT_TRUE(TokenAnnotation_AnnotationTypes_IsValid(v)) << v;
  }
  for (int v : {3, 4, 8, 13, 14, 18, 19, 27, -1}) {
    EXPECT_FALSE(SegmentAnnotation_AnnotationTypes_IsValid(v)) << v;
  }
  for (int v : {0, 2, 5, 9, 17, 20, 26}) {
    EXPECT_TRUE(SegmentAnnotation_AnnotationTypes_IsValid(v)) << v;
  }

  EXPECT_EQ(TokenAnnotation_AnnotationTypes_Name(30), "BEGIN_AND_END_BYTES");
  EXPECT_EQ(SegmentAnnotation_AnnotationTypes_Name(9), "USER_INPUT");
  EXPECT_EQ(TokenAnnotation_AnnotationTypes_Name(13), "");

  TokenAnnotation_AnnotationTypes token_type = TokenAnnotation::SKIP;
  EXPECT_TRUE(TokenAnnotation_AnnotationTypes_Parse("DUMMY", &token_type));
  EXPECT_EQ(token_type, 9);
  EXPECT_FALSE(TokenAnnotation_AnnotationTypes_Parse("dummy", &token_type));
  EXPECT_FALSE(
      TokenAnnotation_AnnotationTypes_Parse("USER_INPUT", &token_type));
  EXPECT_EQ(token_type, 9);

  SegmentAnnotation_AnnotationTypes segment_type = SegmentAnnotation::TYPE;
  EXPECT_TRUE(SegmentAnnotation_AnnotationTypes_Parse("DUMMY", &segment_type));
  EXPECT_EQ(segment_type, 17);
  EXPECT_FALSE(
      SegmentAnnotation_AnnotationTypes_Parse("META_TOKEN", &segment_type));
}

}  // namespace
}  // namespace nlp
