#include <string>

#include <vector>

#include "gmock/gmock.h"
#include "google/protobuf/stubs/logging.h"
#include "gtest/gtest.h"
#include "translating/offline/prepostprocessor/prepostprocessor_spec.pb.h"

namespace translating::offline::prepostprocessor {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(PrePostProcessorSpecTest, ZeroBytesParseToAnEmptySpec) {
  PrePostProcessorSpec spec;
  ASSERT_TRUE(spec.ParseFromString(""));
  EXPECT_EQ(spec.configs_size(), 0);
  EXPECT_EQ(spec.ByteSizeLong(), 0u);
  EXPECT_EQ(spec.GetTypeName(),
            "translating.offline.prepostprocessor.PrePostProcessorSpec");
  EXPECT_EQ(PrePostProcessorSpec::Config().GetTypeName(),
            "translating.offline.prepostprocessor.PrePostProcessorSpec.Config");
}

TEST(PrePostProcessorSpecTest, FieldsAndUnknownFieldsRoundTrip) {
  PrePostProcessorSpec spec;
  spec.add_source_languages("de");
  spec.add_target_languages("en");
  spec.add_preproc_components("PreprocTestUpper/up");
  PrePostProcessorSpec::Config* config = spec.add_configs();
  config->set_source_language("de");
  config->set_target_language("en");
  config->add_preproc_source_todos("up");
  config->add_postproc_todos("removeperiod");
  // Fields in number order: 1 "de", 2 "en", 3 the config, 4 the component.
  const std::string known = spec.SerializeAsString();
  ASSERT_EQ(known.substr(0, 8), std::string("\x0a\x02" "de" "\x12\x02" "en"));
  // Unknown varint field 9 at the top and unknown field 7 in the config.
  std::string config_bytes = config->SerializeAsString() + "\x38\x01";
  const std::string bytes = std::string("\x0a\x02" "de" "\x12\x02" "en") +
                            "\x1a" + static_cast<char>(config_bytes.size()) +
                            config_bytes + "\x22\x13PreprocTestUpper/up" +
                            "\x48\x05";
  PrePostProcessorSpec parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_THAT(parsed.preproc_components(), ElementsAre("PreprocTestUpper/up"));
  EXPECT_THAT(parsed.configs(0).postproc_todos(), ElementsAre("removeperiod"));
  EXPECT_EQ(parsed.SerializeAsString(), bytes);
}

TEST(PrePostProcessorSpecTest, InvalidUtf8FailsParsingInEveryStringField) {
  PrePostProcessorSpec top;
  top.add_preproc_components("\xff");
  PrePostProcessorSpec nested;
  nested.add_configs()->set_target_language("e\xc3");
  PrePostProcessorSpec todo;
  todo.add_configs()->add_postproc_todos("\x80");
  for (const PrePostProcessorSpec* spec : {&top, &nested, &todo}) {
    PrePostProcessorSpec parsed;
    EXPECT_FALSE(parsed.ParseFromString(spec->SerializeAsString()));
  }
}

std::vector<std::string>* protobuf_messages = nullptr;

void CaptureProtobufLog(google::protobuf::LogLevel level, const char* filename,
                        int line, const std::string& message) {
  protobuf_messages->push_back(message);
}

TEST(PrePostProcessorSpecTest, SerializingInvalidUtf8LogsTheFieldAndWrites) {
  PrePostProcessorSpec spec;
  spec.add_configs()->set_source_language("\xff");
  std::vector<std::string> messages;
  protobuf_messages = &messages;
  google::protobuf::LogHandler* previous =
      google::protobuf::SetLogHandler(&CaptureProtobufLog);
  const std::string bytes = spec.SerializeAsString();
  google::protobuf::SetLogHandler(previous);
  protobuf_messages = nullptr;
  EXPECT_NE(bytes.find('\xff'), std::string::npos);
  EXPECT_THAT(
      messages,
      Contains(HasSubstr("translating.offline.prepostprocessor."
                         "PrePostProcessorSpec.Config.source_language")));
}

TEST(PrePostProcessorSpecTest, MergeKeepsLanguagesAndAppendsRepeatedFields) {
  PrePostProcessorSpec::Config into;
  into.set_source_language("de");
  into.set_target_language("en");
  into.add_preproc_source_todos("a");
  into.add_postproc_todos("x");
  PrePostProcessorSpec::Config from;
  from.add_preproc_source_todos("b");
  from.add_preproc_source_todos("c");
  from.add_postproc_todos("y");
  into.MergeFrom(from);
  EXPECT_EQ(into.source_language(), "de");
  EXPECT_EQ(into.target_language(), "en");
  EXPECT_THAT(into.preproc_source_todos(), ElementsAre("a", "b", "c"));
  EXPECT_THAT(into.postproc_todos(), ElementsAre("x", "y"));

  from.set_target_language("fr");
  into.MergeFrom(from);
  EXPECT_EQ(into.source_language(), "de");
  EXPECT_EQ(into.target_language(), "fr");

  PrePostProcessorSpec spec;
  spec.add_configs()->set_source_language("de");
  PrePostProcessorSpec more;
  more.add_configs()->set_source_language("fr");
  more.add_preproc_components("c");
  spec.MergeFrom(more);
  ASSERT_EQ(spec.configs_size(), 2);
  EXPECT_EQ(spec.configs(1).source_language(), "fr");
  EXPECT_THAT(spec.preproc_components(), ElementsAre("c"));
}

}  // namespace
}  // namespace translating::offline::prepostprocessor
