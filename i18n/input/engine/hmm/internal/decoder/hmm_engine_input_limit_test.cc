// The longest input the engine takes, whatever its decoder setting allows.
#include <memory>
#include <string>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/engine_model_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_factory.h"
#include "i18n/input/engine/hmm/internal/decoder/scheme_utils.h"
#include "i18n/input/engine/lib/internal/temp_dir_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

constexpr char kLimitTestUser[] = "u";

class HmmEngineInputLimitTest : public engine_testing::EngineTempDirTest {};

TEST_F(HmmEngineInputLimitTest, SettingsBeyondTheLongestInputAreCut) {
  engine_model_testing::EngineModelOptions options;
  options.max_input_length = 32767;
  // No Viterbi pass: only the input's length matters here.
  options.viterbi_nodes_per_vertex = 0;
  ASSERT_TRUE(engine_model_testing::WriteEngineModel(dir_, options));
  HmmEngineFactory factory;
  ASSERT_TRUE(EnrollDataSchemeFromFile(
      dir_ + "/" + engine_model_testing::kDataSchemeFile, AUTOMATIC_SCHEME_FILE,
      dir_, &factory));
  ASSERT_TRUE(EnrollSettingSchemeFromFile(
      dir_ + "/" + engine_model_testing::kSettingSchemeFile,
      AUTOMATIC_SCHEME_FILE, "", kLimitTestUser, &factory));
  absl::CaptureLogSink capture;
  const std::unique_ptr<HmmEngineInterface> engine =
      factory.CreateEngine(engine_model_testing::kEngineId, kLimitTestUser);
  ASSERT_NE(engine, nullptr);
  EXPECT_THAT(capture.Messages(),
              Contains(HasSubstr("allows inputs of 32767 steps; the engine "
                                 "takes 4096 at most")));

  ScoredInput step;
  step.text = "a";
  engine->Reset();
  for (int vertex = 1; vertex <= HmmEngine::kLongestInput; ++vertex) {
    ASSERT_EQ(engine->Append({step}, 0), vertex);
  }
  EXPECT_EQ(engine->Append({step}, 0), -1);
  EXPECT_EQ(engine->GetDecodingRange().end, HmmEngine::kLongestInput);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
