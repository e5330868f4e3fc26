#include "translating/native_app/dictionary/mergeddictstate.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "nlp/pagelight/nmt_decoder/offline_batch_decoder.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "translating/native_app/dictionary/mergeddict_testing.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(MergedDictStateTest, ConstructedEmpty) {
  MergedDictState state;
  EXPECT_THAT(state.files, IsEmpty());
  EXPECT_THAT(state.segments, IsEmpty());
  EXPECT_THAT(state.src_word_segments, IsEmpty());
  EXPECT_THAT(state.trg_segments, IsEmpty());
  EXPECT_THAT(state.translates_segments, IsEmpty());
  EXPECT_EQ(state.src_encoding, nullptr);
  EXPECT_EQ(state.trg_encoding, nullptr);
  EXPECT_EQ(state.cost_map, nullptr);
  EXPECT_EQ(state.lm_data, nullptr);
  EXPECT_EQ(state.nmt_graph_data, nullptr);
  EXPECT_EQ(state.patched_translates, nullptr);
  EXPECT_FALSE(state.c2c_converter.has_value());
  EXPECT_FALSE(state.is_pbmt_supported);
  EXPECT_EQ(state.direction, 0u);
  EXPECT_EQ(state.lm, nullptr);
  EXPECT_EQ(state.preprocessor, nullptr);
  for (const auto& decoder : state.decoders) EXPECT_EQ(decoder, nullptr);
  EXPECT_EQ(state.nmt_decoder, nullptr);
  EXPECT_EQ(state.offline_translator, nullptr);
  EXPECT_EQ(state.dictionary, nullptr);
  EXPECT_EQ(state.fallback_to_pb, nullptr);
  EXPECT_EQ(state.src_translit_model, nullptr);
  EXPECT_EQ(state.decoder_options.lm, nullptr);
  EXPECT_THAT(state.decoder_options.mode_options, IsEmpty());
  EXPECT_TRUE(state.pbmt_package.directory_path.empty());
}

TEST(MergedDictStateTest, DestroyingLeavesTheFileBytes) {
  const EncodingSegment latin = writer::LatinOneByteEncoding();
  TestDictionary dict;
  dict.Add(*writer::EncodingBody(latin));
  auto words = writer::WordBody(kSegSharedWordsLangA, 2, latin, {"abc"});
  ASSERT_TRUE(words.ok());
  dict.Add(words->segment);
  std::vector<MemoryArea> files;
  std::string copy;
  {
    auto state = std::make_unique<MergedDictState>();
    dict.Build(state.get());
    state->patched_translates = std::make_unique<uint8_t[]>(64);
    files = state->files;
    copy.assign(reinterpret_cast<const char*>(files[0].data), files[0].length);
  }
  // Still readable (ASan would report a freed buffer) and unchanged.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(files[0].data),
                        files[0].length),
            copy);
}

TEST(MergedDictStateTest, SideAccessors) {
  const EncodingSegment latin = writer::LatinOneByteEncoding();
  const EncodingSegment other = writer::TwoByteEncoding({0x4E});
  TestDictionary dict;
  dict.Add(*writer::EncodingBody(latin));
  dict.Add(*writer::EncodingBody(other));
  auto shared_a = writer::WordBody(kSegSharedWordsLangA, 2, latin, {"ab"});
  auto source_a = writer::WordBody(kSegSourceOnlyWordsLangA, 3, latin, {"cd"});
  auto target_a = writer::WordBody(kSegTargetOnlyWordsLangA, 4, latin, {"ef"});
  auto shared_b = writer::WordBody(kSegSharedWordsLangB, 2, latin, {"gh"});
  auto trans_b = writer::TranslatesBody(kSegTranslatesLangB, 0, {0, 0, 0}, 23, 9);
  ASSERT_TRUE(shared_a.ok() && source_a.ok() && target_a.ok() && shared_b.ok() &&
              trans_b.ok());
  for (const auto* s : {&shared_a->segment, &source_a->segment,
                        &target_a->segment, &shared_b->segment, &*trans_b}) {
    dict.Add(*s);
  }
  MergedDictState state;
  dict.Build(&state);
  std::vector<const GenericSegment*> all;
  for (const SegmentArea& area : state.segments) {
    all.push_back(reinterpret_cast<const GenericSegment*>(area.data));
  }
  // all: Encoding, Encoding, 4, 6, 8, 5, 17, End.
  EXPECT_THAT(GetSrcDefVecAB(state, 0), ElementsAre(all[2], all[3]));
  EXPECT_THAT(GetTargDefVecAB(state, 0), ElementsAre(all[2], all[4]));
  EXPECT_THAT(GetSrcDefVecAB(state, 1), ElementsAre(all[5]));
  EXPECT_EQ(GetEncAB(state, all[2]), state.src_encoding);
  EXPECT_EQ(GetEncBA(state, all[2]), state.trg_encoding);
  EXPECT_EQ(GetEncAB(state, all[5]), state.trg_encoding);
  state.translates_segments = {all[6]};
  EXPECT_EQ(GetTransAB(state, all[5]), all[6]);
  EXPECT_EQ(GetTransAB(state, all[2]), nullptr);
  state.direction = 1;
  EXPECT_EQ(GetEncAB(state, all[2]), state.trg_encoding);
}

TEST(SeamTest, NothingRegisteredGivesErrors) {
  bool ok = true;
  DecoderOptions options("3:abc", &ok);
  EXPECT_FALSE(ok);
  // The real decoder is registered; it refuses options without a text mode.
  EXPECT_EQ(CreatePagelightDecoder(DecoderOptions()).status().code(),
            absl::StatusCode::kInvalidArgument);
  uint64_t used = 0;
  EXPECT_FALSE(OpenOfflineLMApproxMap(nullptr, 0, 1, &used).ok());
  nlp::NMTDecoderOptions nmt_options;
  EXPECT_FALSE(corvin_nmt::CreateOfflineBatchDecoder(
                   corvin_nmt::OfflineBatchDecoderSpec(nmt_options))
                   .ok());
  EXPECT_EQ(translit::api::TranslitModel::Create("ja", "", ""), nullptr);
  EXPECT_FALSE(translit::api::CreateTranslitModel("ja", "", "").ok());
  // The front is always linked: Japanese is in its table, its engine is not.
  EXPECT_TRUE(translit::api::TranslitModel::IsLanguageSupported("ja"));
}

}  // namespace
}  // namespace translating::native_app::mergeddict
