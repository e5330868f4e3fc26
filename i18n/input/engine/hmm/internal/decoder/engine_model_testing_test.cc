// The end-to-end model and the test token decoder agree with the engine's
// readers: the model enrols through the scheme files, its token dictionary
// gives the decoder's tokens, and their codes find the model's words.
#include "i18n/input/engine/hmm/internal/decoder/engine_model_testing.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine_factory.h"
#include "i18n/input/engine/hmm/internal/decoder/scheme_utils.h"
#include "i18n/input/engine/hmm/internal/decoder/token_decoder_testing.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"
#include "i18n/input/engine/lib/internal/temp_dir_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using engine_model_testing::EngineModelOptions;
using engine_model_testing::kEngineId;
using engine_model_testing::KeyOf;
using engine_model_testing::TokenIdOf;
using ::testing::ElementsAre;

constexpr char kUser[] = "u";
constexpr uint64_t kUnknownToken = uint64_t{1} << 28;

class EngineModelTest : public engine_testing::EngineTempDirTest {
 protected:
  void Enrol(const EngineModelOptions& options) {
    ASSERT_TRUE(engine_model_testing::WriteEngineModel(dir_, options));
    ASSERT_TRUE(EnrollDataSchemeFromFile(
        PathOf(engine_model_testing::kDataSchemeFile), AUTOMATIC_SCHEME_FILE,
        dir_, &factory_));
    ASSERT_TRUE(EnrollSettingSchemeFromFile(
        PathOf(engine_model_testing::kSettingSchemeFile),
        AUTOMATIC_SCHEME_FILE, "", kUser, &factory_));
  }

  // The words of the system dictionary under the key.
  std::vector<std::string> WordsOf(const std::string& key) {
    GenerationModel model(factory_.GetDataManager(),
                          factory_.GetSettingManager(), kEngineId, kUser,
                          proto::DECODING_DICTIONARY_DATA_SETTING);
    model.RefreshData();
    model.UpdateInterpolationQuota();
    auto iterator = model.GetTokenIterator(DictionaryInterface::kExactMatch);
    std::vector<std::string> words;
    if (iterator == nullptr || !iterator->PushTokenString(-1, key)) {
      return words;
    }
    for (; !iterator->Done(); iterator->Next()) {
      std::string word;
      if (iterator->GetWord(&word)) words.push_back(word);
    }
    return words;
  }

  HmmEngineFactory factory_;
};

TEST_F(EngineModelTest, TestDecoderTokensFindTheModelsWords) {
  EngineModelOptions options;
  options.extra_words = {{{"{", "a", "b", "}"}, "{AB}"}};
  Enrol(options);
  const ReffedBasePtr<TaggedRefcountedPtr<DataModelInterface>,
                      TokenDictionaryInterface>
      tokens(factory_.GetDataManager()->RefAndGetDataModel(
                 engine_model_testing::kTokenDictionaryId),
             engine_model_testing::kTokenDictionaryId);
  ASSERT_NE(tokens, nullptr);

  InputLattice input(8);
  input.AddEdge(InputEdge(-1.0f, 0, 0, "a", 0, 1));
  input.AddEdge(InputEdge(-2.0f, 0, true, 0, "b", "b", 1, 2));
  input.AddEdge(InputEdge(-3.0f, 0, 0, "x", 2, 3));
  LatticeBestPathToEndRecorder recorder(8);
  proto::TokenDecoderSetting setting;
  setting.set_token_decoder_name(decoder_testing::kTestTokenDecoderName);
  auto decoder = CreateTokenDecoder(&input, nullptr, nullptr, &recorder,
                                    setting);
  ASSERT_TRUE(decoder.ok()) << decoder.status();
  (*decoder)->SetTokenDictionary(tokens.get());
  EXPECT_EQ((*decoder)->DecodeFrom(0), 0);

  const TokenLattice& lattice = (*decoder)->token_lattice();
  ASSERT_EQ(lattice.vertex_count(), 4);
  std::vector<TokenEdge> edges;
  for (int16_t vertex = 1; vertex <= 3; ++vertex) {
    ASSERT_NE(lattice.in_edges(vertex), nullptr) << vertex;
    ASSERT_EQ(lattice.in_edges(vertex)->size(), 1u) << vertex;
    edges.push_back(lattice.in_edges(vertex)->elements()[0]);
  }
  EXPECT_EQ(edges[0].token.token_id, TokenIdOf("a"));
  EXPECT_EQ(edges[1].token.token_id, TokenIdOf("b"));
  EXPECT_EQ(edges[2].token.token_id, kUnknownToken);
  EXPECT_EQ(edges[2].token.encoded_string, "x");
  EXPECT_EQ(edges[1].score, -2.0f);
  EXPECT_EQ(edges[1].ranking_score, -2.0f);
  EXPECT_TRUE(edges[1].IsConfident());
  EXPECT_FALSE(edges[0].IsConfident());
  EXPECT_EQ(edges[0].oid.token_id, edges[0].token.token_id);
  EXPECT_EQ(recorder.GetBestScoreToEnd(0), -6.0f);
  // Each token edge walks back over the one input edge it was made from.
  auto path = (*decoder)->GetIterator(edges[1]);
  ASSERT_NE(path.edge(), nullptr);
  EXPECT_EQ(path.edge()->input_string, "b");
  path.Next();
  EXPECT_TRUE(path.Done());

  // The decoder's codes, last token first, are the dictionary's keys.
  EXPECT_THAT(WordsOf(edges[1].token.encoded_string +
                      edges[0].token.encoded_string),
              ElementsAre("AB"));
  EXPECT_THAT(WordsOf(KeyOf({"c"})), ElementsAre("C"));
  EXPECT_THAT(WordsOf(KeyOf({"{", "a", "b", "}"})), ElementsAre("{AB}"));

  // Decoding again from vertex 2 replaces only the edges ending there or
  // later.
  input.ResetFrom(3);
  input.AddEdge(InputEdge(-1.5f, 0, 0, "c", 2, 3));
  EXPECT_EQ((*decoder)->DecodeFrom(2), 2);
  ASSERT_EQ(lattice.vertex_count(), 4);
  EXPECT_EQ(lattice.in_edges(1)->elements()[0].token.token_id, TokenIdOf("a"));
  EXPECT_EQ(lattice.in_edges(3)->elements()[0].token.token_id, TokenIdOf("c"));
  EXPECT_EQ(recorder.GetBestScoreToEnd(0), -4.5f);
}

TEST_F(EngineModelTest, ProductTokenDecoderNameIsNotRegistered) {
  EngineModelOptions options;
  options.token_decoder_name.clear();
  const proto::SettingScheme scheme =
      engine_model_testing::EngineModelSettingScheme(options);
  EXPECT_EQ(scheme.decoder_setting().token_decoder_setting()
                .token_decoder_name(),
            "TokenDecoder");
  InputLattice input(8);
  const auto decoder = CreateTokenDecoder(
      &input, nullptr, nullptr, nullptr,
      scheme.decoder_setting().token_decoder_setting());
  EXPECT_EQ(decoder.status().code(), absl::StatusCode::kNotFound);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
