#include <sstream>
#include <string>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/pagelight/decoder/decoder_options.h"
#include "nlp/pagelight/decoder/decoder_options.pb.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string Segment(const pagelight::DecoderOptions& message,
                    absl::string_view tail = "") {
  const std::string bytes = message.SerializeAsString();
  return absl::StrCat(bytes.size(), ":", bytes, tail);
}

pagelight::DecoderOptions TwoLanguages() {
  pagelight::DecoderOptions message;
  message.set_src_lang(5);
  message.set_trg_lang(7);
  return message;
}

TEST(DecoderOptionsTest, SegmentHeads) {
  const std::string bytes = TwoLanguages().SerializeAsString();
  ASSERT_EQ(bytes.size(), 4u);
  struct Case {
    std::string segment;
    bool parses;
  };
  const Case cases[] = {
      {"4:" + bytes, true},
      {"4:" + bytes + "trailing:bytes", true},
      {"+4:" + bytes, true},
      {" 4:" + bytes, true},
      {"4a:" + bytes, false},
      {"5:" + bytes, false},  // longer than the bytes after the colon
      {"-1:" + bytes, false},
      {"4", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segment);
    DecoderOptions options;
    EXPECT_EQ(options.ParseFromString(c.segment), c.parses);
    if (c.parses) {
      EXPECT_EQ(options.source_language, 5);
      EXPECT_EQ(options.target_language, 7);
    }
  }
}

TEST(DecoderOptionsTest, FailuresAreLogged) {
  absl::CaptureLogSink capture;
  DecoderOptions options;
  EXPECT_FALSE(options.ParseFromString("12a:"));
  EXPECT_FALSE(options.ParseFromString("3:\xff\xff\xff"));
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Could not parse number from '12a'",
                          "Could not parse proto buffer."));
}

TEST(DecoderOptionsTest, EmptyMessageGivesNoModes) {
  DecoderOptions options;
  options.source_language = static_cast<i18n::languages::Language>(3);
  ASSERT_TRUE(options.ParseFromString("0:"));
  EXPECT_EQ(options.source_language, 0);
  EXPECT_EQ(options.target_language, 0);
  EXPECT_THAT(options.mode_options, IsEmpty());
}

TEST(DecoderOptionsTest, EntriesOfOneModeMerge) {
  pagelight::DecoderOptions message;
  auto* first = message.add_mode_options();
  first->set_mode(pagelight::TEXT);
  first->set_jump_width(2);
  first->set_preproc_todo("lc");
  first->add_lm_weight(0.5f);
  auto* second = message.add_mode_options();
  second->set_mode(pagelight::TEXT);
  second->set_jump_width(4);
  second->set_preproc_todo("upp");
  second->add_lm_weight(0.25f);
  second->add_lm_weight(0.125f);
  DecoderOptions options(Segment(message));
  ASSERT_EQ(options.mode_options.size(), 1u);
  const DecoderModeOptions& text = options.mode_options[pagelight::TEXT];
  EXPECT_EQ(text.jump_width, 4u);
  EXPECT_EQ(text.preproc_todo, "upp");
  EXPECT_THAT(text.lm_weight, ElementsAre(0.5f, 0.25f, 0.125f));
}

TEST(DecoderOptionsTest, MissingFieldsReadTheirDefaults) {
  pagelight::DecoderOptions message;
  message.add_mode_options();  // no field at all
  pagelight::DecoderModeOptions camera;
  camera.set_mode(pagelight::CAMERA);
  camera.set_option_flag(true);
  *message.add_mode_options() = camera;
  std::string bytes = message.SerializeAsString();
  // An entry whose mode number 7 is unknown: field 1 = 7.
  bytes += std::string("\x1a\x02\x08\x07", 4);
  DecoderOptions options(absl::StrCat(bytes.size(), ":", bytes));
  ASSERT_EQ(options.mode_options.size(), 2u);
  const DecoderModeOptions& text = options.mode_options[pagelight::TEXT];
  EXPECT_EQ(text.pt_weight, 1.0f);
  EXPECT_EQ(text.beamsize_cardinality, 5u);
  EXPECT_EQ(text.beamsize_coverage, 5u);
  EXPECT_EQ(text.ngram_order, 3);
  EXPECT_EQ(text.monotone_weight, 0.0f);
  EXPECT_FALSE(text.option_flag);
  EXPECT_TRUE(options.mode_options[pagelight::CAMERA].option_flag);
}

TEST(DecoderOptionsTest, PackedLmWeightsAreRead) {
  // Field 3 packed: two floats 0.5 and 2.0.
  const std::string entry("\x1a\x08\x00\x00\x00\x3f\x00\x00\x00\x40", 10);
  const std::string bytes = absl::StrCat("\x1a", std::string(1, entry.size()),
                                         entry);
  DecoderOptions options(absl::StrCat(bytes.size(), ":", bytes));
  EXPECT_THAT(options.mode_options[pagelight::TEXT].lm_weight,
              ElementsAre(0.5f, 2.0f));
}

TEST(DecoderOptionsTest, Printing) {
  DecoderOptions options;
  options.source_language = static_cast<i18n::languages::Language>(5);
  options.target_language = static_cast<i18n::languages::Language>(7);
  DecoderModeOptions& text = options.mode_options[pagelight::TEXT];
  text.pt_weight = 1;
  text.lm_weight = {0.5f, 0.25f};
  text.jump_width = 3;
  text.beamsize_cardinality = 5;
  text.beamsize_coverage = 6;
  text.preproc_todo = "upp:lc";
  options.mode_options[static_cast<pagelight::ProcessMode>(9)];
  std::ostringstream out;
  out << options;
  EXPECT_EQ(out.str(),
            "src_lang: 5\ntrg_lang: 7\n"
            "Mode: TEXT\npt_weight: 1\n"
            "lm_weight: 0.5 lm_weight: 0.25 monotone_weight: 0\n"
            "jump_width: 3\nbeamsize_cardinality: 5\nbeamsize_coverage: 6\n"
            "preproc_todo: upp:lc\n"
            "Mode: SPEECH\npt_weight: 0\nmonotone_weight: 0\njump_width: 0\n"
            "beamsize_cardinality: 0\nbeamsize_coverage: 0\npreproc_todo: \n");
}

TEST(DecoderOptionsTest, RealParserIsRegisteredAtStartUp) {
  bool ok = false;
  DecoderOptions options(Segment(TwoLanguages()), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(options.target_language, 7);

  DecoderOptions failed("x:", &ok);
  EXPECT_FALSE(ok);
  EXPECT_THAT(failed.mode_options, IsEmpty());
}

TEST(DecoderOptionsDeathTest, SingleArgumentConstructorStopsOnBadSegment) {
  EXPECT_DEATH(DecoderOptions("x:"), "ParseFromString\\(segment\\)");
}

TEST(ProcessModeTest, GeneratedHelpers) {
  EXPECT_TRUE(pagelight::ProcessMode_IsValid(2));
  EXPECT_FALSE(pagelight::ProcessMode_IsValid(3));
  EXPECT_FALSE(pagelight::ProcessMode_IsValid(-1));
  EXPECT_EQ(pagelight::ProcessMode_Name(pagelight::SPEECH), "SPEECH");
  pagelight::ProcessMode mode;
  EXPECT_TRUE(pagelight::ProcessMode_Parse("CAMERA", &mode));
  EXPECT_EQ(mode, pagelight::CAMERA);
  EXPECT_FALSE(pagelight::DecoderType_IsValid(2));
  EXPECT_EQ(pagelight::DecoderType_Name(pagelight::SR), "SR");
}

}  // namespace
