#include "nlp/prodlm/internal/offline_lm_approx_map.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/log_severity.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/approx_map/writer/approx_testing.h"
#include "nlp/approx_map/writer/approx_writer.h"
#include "nlp/common/internal/quantizer.h"
#include "nlp/prodlm/internal/prodlm_metadata.pb.h"
#include "nlp/prodlm/writer/language_model_writer.h"
#include "util/random/mt_random.h"

namespace nlp {
namespace {

using ::nlp::approx_map_testing::ExactCopy;
using ::testing::HasSubstr;

constexpr uint32_t kA = 101, kB = 102, kC = 103, kX = 201, kY = 202,
                   kZ = 203;
constexpr int kTestTable = 4;

std::vector<NGramScore> Trigrams() {
  return {{{kA}, 0.5f},         {{kB}, 0.7f},     {{kC}, 1.0f},
          {{kB, kC}, 2.0f},     {{kA, kB}, 4.0f}, {{kA, kB, kC}, 3.0f}};
}

LanguageModelOptions Options(int padding_factor, int table_type) {
  LanguageModelOptions options;
  options.padding_factor = padding_factor;
  options.map.table.type = table_type;
  options.map.seed = 3;
  return options;
}

std::string Written(const std::vector<NGramScore>& ngrams,
                    const LanguageModelOptions& options) {
  MTRandom rnd(17);
  absl::StatusOr<std::string> block = WriteLanguageModel(ngrams, options, &rnd);
  EXPECT_TRUE(block.ok()) << block.status();
  return block.ok() ? *block : "";
}

// A model over an aligned copy of the block, which lives with it.
struct Opened {
  std::unique_ptr<AlignedImage> block;
  std::unique_ptr<OfflineLMApproxMap> model;
  bool success = false;
  uint64_t used = 0;
};

Opened Open(const std::string& bytes, int padding_factor) {
  Opened opened;
  opened.block = std::make_unique<AlignedImage>(bytes);
  opened.model = std::make_unique<OfflineLMApproxMap>(
      const_cast<char*>(opened.block->data()), opened.block->size(),
      padding_factor, &opened.success, &opened.used);
  return opened;
}

float Quantized(float score) {
  EqualSizeBinQuantizer quantizer(10.0f, 8);
  return quantizer.Decode(quantizer.Encode(score));
}

TEST(OfflineLMApproxMapTest, BacksOffToTheLongestStoredSuffix) {
  for (int padding_factor : {1, 8}) {
    for (int table_type : {0, kTestTable}) {
      SCOPED_TRACE(testing::Message() << padding_factor << " " << table_type);
      const std::string bytes =
          Written(Trigrams(), Options(padding_factor, table_type));
      Opened lm = Open(bytes, padding_factor);
      ASSERT_TRUE(lm.success);
      EXPECT_EQ(lm.used, bytes.size());
      EXPECT_EQ(lm.model->max_order(), 3);
      EXPECT_EQ(lm.model->metadata().maxorder(), 3);

      const uint32_t xbc[] = {kX, kB, kC};
      int nfound = 0;
      float value = -1;
      EXPECT_TRUE(lm.model->LookupWithBackoff(xbc, 3, &nfound, &value));
      EXPECT_EQ(nfound, 2);
      EXPECT_EQ(value, Quantized(2.0f));
      EXPECT_TRUE(lm.model->LookupWithBackoff(xbc + 2, 1, &nfound, &value));
      EXPECT_EQ(nfound, 1);
      EXPECT_EQ(value, Quantized(1.0f));

      const uint32_t abc[] = {kA, kB, kC};
      EXPECT_TRUE(lm.model->LookupWithBackoff(abc, 3, &nfound, &value));
      EXPECT_EQ(nfound, 3);
      EXPECT_EQ(value, Quantized(3.0f));
      EXPECT_TRUE(lm.model->Lookup(abc, 2, &value));
      EXPECT_EQ(value, Quantized(4.0f));
      uint64_t code = 0;
      EXPECT_TRUE(lm.model->Lookup(abc, 3, &code));
      EXPECT_EQ(code, EqualSizeBinQuantizer(10.0f, 8).Encode(3.0f));

      if (table_type == kTestTable) {  // no false positives
        const uint32_t xyz[] = {kX, kY, kZ};
        nfound = 0;
        value = -1;
        EXPECT_FALSE(lm.model->LookupWithBackoff(xyz, 3, &nfound, &value));
        EXPECT_EQ(nfound, 0);
        EXPECT_EQ(value, -1);
        EXPECT_FALSE(lm.model->Lookup(xbc, 3, &value));
      }
    }
  }
}

StructuredMapImage MapOf(const std::vector<SequenceValue>& codes) {
  StructuredMapOptions options;
  options.map.table.type = kTestTable;
  options.max_key_len = 3;
  options.direction = StructuredParams::Reverse;
  MTRandom rnd(1);
  return *BuildStructuredMap(codes, options, &rnd);
}

std::string Block(const ProdLMMetaData& metadata, int32_t max_order,
                  const StructuredMapImage& map, int padding_factor = 8) {
  std::string bytes;
  ApproxImageWriter writer(&bytes, padding_factor);
  AppendLanguageModelHeader(metadata, max_order, &writer);
  AppendStructuredMap(&writer, map);
  return bytes;
}

TEST(OfflineLMApproxMapTest, ExactLookupNeedsEveryShorterSuffix) {
  // (a, b, c) and (b, c) without (c): the walk stops at its first step.
  const ProdLMMetaData metadata = LanguageModelMetadata(Options(8, kTestTable));
  Opened lm = Open(Block(metadata, 3, MapOf({{{kA, kB, kC}, 5}, {{kB, kC}, 3}})),
                   8);
  ASSERT_TRUE(lm.success);
  const uint32_t abc[] = {kA, kB, kC};
  uint64_t code = 99;
  int nfound = 7;
  EXPECT_FALSE(lm.model->Lookup(abc, 3, &code));
  EXPECT_FALSE(lm.model->LookupWithBackoff(abc, 3, &nfound, &code));
  EXPECT_EQ(nfound, 0);
  EXPECT_EQ(code, 99u);
}

TEST(OfflineLMApproxMapTest, OrdersOutsideTheModelLeaveOutputsAlone) {
  Opened lm = Open(Written(Trigrams(), Options(8, kTestTable)), 8);
  ASSERT_TRUE(lm.success);
  const uint32_t ids[] = {kA, kA, kB, kC};
  for (int n : {0, 4, -1}) {
    uint64_t code = 99;
    float value = -1;
    int nfound = 7;
    EXPECT_FALSE(lm.model->Lookup(ids, n, &code));
    EXPECT_FALSE(lm.model->Lookup(ids, n, &value));
    EXPECT_FALSE(lm.model->LookupWithBackoff(ids, n, &nfound, &code));
    EXPECT_FALSE(lm.model->LookupWithBackoff(ids, n, &nfound, &value));
    EXPECT_EQ(code, 99u);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(nfound, 7);
  }
}

TEST(OfflineLMApproxMapTest, StoredCodesBeyondTheQuantizerAnswerFalse) {
  // Codes 2 and 200 stored under a 2-bit quantiser for order 1.
  LanguageModelOptions options = Options(8, kTestTable);
  options.nbits = {2, 8, 8};
  Opened lm = Open(Block(LanguageModelMetadata(options), 3,
                         MapOf({{{kA}, 2}, {{kB}, 200}})),
                   8);
  ASSERT_TRUE(lm.success);
  uint64_t code = 99;
  float value = -1;
  int nfound = 7;
  const uint32_t a = kA, b = kB;
  EXPECT_TRUE(lm.model->LookupWithBackoff(&a, 1, &nfound, &value));
  EXPECT_EQ(nfound, 1);
  nfound = 7;
  value = -1;
  EXPECT_FALSE(lm.model->Lookup(&b, 1, &code));
  EXPECT_FALSE(lm.model->Lookup(&b, 1, &value));
  EXPECT_FALSE(lm.model->LookupWithBackoff(&b, 1, &nfound, &code));
  EXPECT_FALSE(lm.model->LookupWithBackoff(&b, 1, &nfound, &value));
  EXPECT_EQ(code, 99u);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(nfound, 7);
}

// Metadata of exactly `size` serialized bytes.
ProdLMMetaData MetadataOfSize(size_t size) {
  ProdLMMetaData metadata = LanguageModelMetadata(Options(8, kTestTable));
  metadata.set_opaque_string_28("");
  const size_t base = metadata.ByteSizeLong();
  metadata.set_opaque_string_28(std::string(size - base, 'x'));
  EXPECT_EQ(metadata.ByteSizeLong(), size);
  return metadata;
}

TEST(OfflineLMApproxMapTest, FillerAfterTheMaxOrderFollowsThePaddingFactor) {
  const StructuredMapImage map = MapOf({{{kA}, 1}});
  struct Case {
    size_t metadata_size;
    int padding_factor;
    size_t filler;
  };
  for (const Case& c : {Case{100, 8, 0}, Case{101, 8, 7}, Case{102, 8, 6},
                        Case{101, 1, 0}}) {
    SCOPED_TRACE(c.metadata_size);
    const ProdLMMetaData metadata = MetadataOfSize(c.metadata_size);
    std::string header;
    ApproxImageWriter writer(&header, c.padding_factor);
    AppendLanguageModelHeader(metadata, 3, &writer);
    EXPECT_EQ(header.size(), 28 + c.metadata_size + c.filler);
    const std::string bytes = Block(metadata, 3, map, c.padding_factor);
    Opened lm = Open(bytes, c.padding_factor);
    EXPECT_TRUE(lm.success);
    EXPECT_EQ(lm.used, bytes.size());
  }
}

std::vector<std::string> Errors(const absl::CaptureLogSink& capture) {
  std::vector<std::string> errors;
  for (const absl::CaptureLogSink::Line& line : capture.Lines()) {
    if (line.severity >= absl::LogSeverity::kError) {
      errors.push_back(line.message);
    }
  }
  return errors;
}

TEST(OfflineLMApproxMapTest, FingerprintingNameComesFromTheMetadata) {
  const StructuredMapImage map = MapOf({{{kA}, 1}});
  ProdLMMetaData metadata = LanguageModelMetadata(Options(8, kTestTable));
  {
    Opened lm = Open(Block(metadata, 3, map), 8);
    ASSERT_TRUE(lm.success);
    EXPECT_EQ(lm.model->GetVocabFingerprintingName(), "Thumbprint");
  }
  metadata.clear_fingerprint_vocabinfo();
  {
    Opened lm = Open(Block(metadata, 3, map), 8);
    absl::CaptureLogSink capture;
    EXPECT_EQ(lm.model->GetVocabFingerprintingName(), "");
    EXPECT_TRUE(capture.Lines().empty());
  }
  metadata.set_fingerprint_vocabinfo("\xFF\xFF\xFF");
  {
    Opened lm = Open(Block(metadata, 3, map), 8);
    absl::CaptureLogSink capture;
    EXPECT_EQ(lm.model->GetVocabFingerprintingName(), "");
    ASSERT_EQ(Errors(capture).size(), 1u);
    EXPECT_THAT(Errors(capture)[0],
                HasSubstr("Failed to parse spec string: \xFF\xFF\xFF Only "
                          "serialized string of FingerprintVocabInfoProtocol "
                          "is supported."));
  }
}

void PutWord64(std::string* bytes, size_t offset, uint64_t word) {
  std::memcpy(&(*bytes)[offset], &word, 8);
}

TEST(OfflineLMApproxMapTest, FormatFaultsFailTheLoadWithTheirCheck) {
  const std::vector<SequenceValue> codes = {
      {{kC}, 1}, {{kB, kC}, 2}, {{kA, kB, kC}, 3}};
  struct Case {
    const char* name;
    std::function<void(ProdLMMetaData*, int32_t*, StructuredMapImage*)> change;
    std::function<void(std::string*)> patch;
    const char* error;
  };
  const auto nothing = [](ProdLMMetaData*, int32_t*, StructuredMapImage*) {};
  const auto as_written = [](std::string*) {};
  const Case cases[] = {
      {"file code", nothing, [](std::string* b) { (*b)[7] = '1'; },
       "Check failed: code == kApproxMapLMFileCode LM file does not contain "
       "correct implementation."},
      {"subtype", nothing, [](std::string* b) { PutWord64(b, 8, 0); },
       "Check failed: subtype_code == kDefaultSubTypeCode subtype code error: "
       "0"},
      {"metadata past the block", nothing,
       [](std::string* b) { PutWord64(b, 16, ~uint64_t{0}); },
       "reader->ReadToString(&metadata_string, metadata_size)"},
      {"missing required field",
       [](ProdLMMetaData* m, int32_t*, StructuredMapImage*) {
         m->clear_opaque_fixed32_5();
       },
       as_written, "metadata_.ParseFromString(metadata_string)"},
      {"order mismatch",
       [](ProdLMMetaData*, int32_t* order, StructuredMapImage*) { *order = 2; },
       as_written, "max_order_ == metadata_.maxorder()"},
      {"tagged",
       [](ProdLMMetaData* m, int32_t*, StructuredMapImage*) {
         m->add_tagged_model_id(1);
       },
       as_written, "Offline lm should not be tagged model."},
      {"value type",
       [](ProdLMMetaData* m, int32_t*, StructuredMapImage*) {
         m->set_valuetype(ProdLMMetaData::NegLogProb);
       },
       as_written, "metadata_.valuetype() == ProdLMMetaData::Quantized"},
      {"nbits count",
       [](ProdLMMetaData* m, int32_t*, StructuredMapImage*) {
         m->mutable_nbits()->RemoveLast();
       },
       as_written, "metadata_.nbits_size() == max_order_"},
      {"maxvalue count",
       [](ProdLMMetaData* m, int32_t*, StructuredMapImage*) {
         m->add_maxvalue(1);
       },
       as_written, "metadata_.maxvalue_size() == max_order_"},
      {"negative maxvalue",
       [](ProdLMMetaData* m, int32_t*, StructuredMapImage*) {
         m->set_maxvalue(1, -1);
       },
       as_written, "maxvalue 1: -1"},
      {"maxvalue NaN",
       [](ProdLMMetaData* m, int32_t*, StructuredMapImage*) {
         m->set_maxvalue(0, std::nanf(""));
       },
       as_written, "std::isfinite(maxvalue)"},
      {"nbits 0",
       [](ProdLMMetaData* m, int32_t*, StructuredMapImage*) {
         m->set_nbits(2, 0);
       },
       as_written, "nbits > 0 && nbits <= 32 nbits 2: 0"},
      {"nbits 33",
       [](ProdLMMetaData* m, int32_t*, StructuredMapImage*) {
         m->set_nbits(0, 33);
       },
       as_written, "nbits 0: 33"},
      {"no value table",
       [](ProdLMMetaData*, int32_t*, StructuredMapImage* map) {
         map->num_value_tables = 0;
       },
       as_written, "Check failed: map_"},
      {"more value tables than lengths",
       [](ProdLMMetaData*, int32_t*, StructuredMapImage* map) {
         map->num_value_tables = 4;
       },
       as_written, "Check failed: map_"},
      {"repeated set index",
       [](ProdLMMetaData*, int32_t*, StructuredMapImage* map) {
         map->sets[1].set_index = 0;
       },
       as_written, "Check failed: map_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProdLMMetaData metadata = LanguageModelMetadata(Options(8, kTestTable));
    int32_t max_order = 3;
    StructuredMapImage map = MapOf(codes);
    c.change(&metadata, &max_order, &map);
    std::string bytes = Block(metadata, max_order, map);
    c.patch(&bytes);
    absl::CaptureLogSink capture;
    Opened lm = Open(bytes, 8);
    EXPECT_FALSE(lm.success);
    const std::vector<std::string> errors = Errors(capture);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr(c.error));
    // A model that did not load answers nothing.
    const uint32_t c_only = kC;
    uint64_t code = 0;
    EXPECT_FALSE(lm.model->Lookup(&c_only, 1, &code));
  }
}

TEST(OfflineLMApproxMapTest, EveryTruncationFailsCleanly) {
  for (int padding_factor : {1, 8}) {
    const std::string bytes = Written(Trigrams(), Options(padding_factor, 0));
    for (size_t size = 0; size < bytes.size(); ++size) {
      const ExactCopy copy(bytes.substr(0, size));
      bool success = true;
      uint64_t used = 0;
      OfflineLMApproxMap model(const_cast<char*>(copy.data()), size,
                               padding_factor, &success, &used);
      EXPECT_FALSE(success) << size;
      EXPECT_LE(used, size);
    }
  }
  bool success = true;
  uint64_t used = 9;
  OfflineLMApproxMap model(nullptr, 100, 8, &success, &used);
  EXPECT_FALSE(success);
  EXPECT_EQ(used, 0u);
}

TEST(OfflineLMApproxMapTest, WriterRefusesModelsTheLookupCannotWalk) {
  MTRandom rnd(1);
  const LanguageModelOptions options = Options(8, kTestTable);
  EXPECT_TRUE(WriteLanguageModel({{{kB}, 1}, {{kA, kB}, 1}}, options, &rnd).ok());
  // (a, b) without its suffix (b).
  EXPECT_FALSE(WriteLanguageModel({{{kA}, 1}, {{kA, kB}, 1}}, options, &rnd).ok());
  EXPECT_FALSE(
      WriteLanguageModel({{{kA, kA, kA, kA}, 1}}, options, &rnd).ok());
  EXPECT_FALSE(WriteLanguageModel({{{kA}, 1}, {{kA}, 2}}, options, &rnd).ok());
}

TEST(OfflineLMApproxMapTest, TheRealOpenerIsRegistered) {
  const AlignedImage block(Written(Trigrams(), Options(8, 0)));
  void* data = const_cast<char*>(block.data());
  uint64_t used = 0;
  absl::StatusOr<std::unique_ptr<OfflineLMApproxMap>> lm =
      OpenOfflineLMApproxMap(data, block.size(), 8, &used);
  ASSERT_TRUE(lm.ok()) << lm.status();
  EXPECT_EQ(used, block.size());
  EXPECT_EQ((*lm)->GetVocabFingerprintingName(), "Thumbprint");
  EXPECT_FALSE(OpenOfflineLMApproxMap(data, block.size(), 0, &used).ok());
  EXPECT_FALSE(OpenOfflineLMApproxMap(data, 20, 8, &used).ok());

  RegisterOfflineLMApproxMapOpener(nullptr);
  EXPECT_EQ(OpenOfflineLMApproxMap(data, block.size(), 8, &used).status().code(),
            absl::StatusCode::kFailedPrecondition);
  RegisterOfflineLMApproxMapOpener(OpenApproxMapLanguageModel);
  EXPECT_TRUE(OpenOfflineLMApproxMap(data, block.size(), 8, &used).ok());
}

}  // namespace
}  // namespace nlp
