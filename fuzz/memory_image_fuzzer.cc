// Toolkit model bytes as a language-pair package carries them. The first
// byte picks the reader: 0 a memory image with its data store and in-memory
// model, 1 a term-frequency map, 2 stored network weights. The rest is
// copied into a heap block of exactly its size, so a sanitizer build sees
// any read past it. Properties: nothing stops the process; every view a
// valid reader serves lies inside the block and an invalid one serves none;
// a map that reads gives at most N terms, frequencies >= 1 that never
// increase, and leaves the terms-only output untouched when it fails;
// weights that pass the network check run a forward pass on in-range
// features without a fatal check.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/numbers.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "nlp/kelp/components/common/mobile/data_store.h"
#include "nlp/kelp/components/common/mobile/embedding_network.h"
#include "nlp/kelp/components/common/mobile/embedding_network.pb.h"
#include "nlp/kelp/components/common/mobile/embedding_network_params_from_proto.h"
#include "nlp/kelp/components/common/mobile/feature_extractor.h"
#include "nlp/kelp/components/common/mobile/feature_types.h"
#include "nlp/kelp/components/common/mobile/in_memory_model.h"
#include "nlp/kelp/components/common/mobile/in_memory_model_data.h"
#include "nlp/kelp/components/common/mobile/memory_image_reader.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"
#include "nlp/kelp/components/common/mobile/term_frequency_map.h"

namespace nlp_kelp::mobile {
namespace {

void CheckInside(const DataBlobView& view, absl::string_view block) {
  if (view.data() == nullptr) {
    CHECK_EQ(view.size(), 0u);
    return;
  }
  const char* start = static_cast<const char*>(view.data());
  CHECK(start >= block.data());
  CHECK_LE(view.size(), block.size());
  CHECK_LE(static_cast<size_t>(start - block.data()),
           block.size() - view.size());
}

void FuzzMemoryImage(absl::string_view block) {
  GeneralMemoryImageReader reader(block.data(), block.size());
  if (!reader.is_valid()) {
    CHECK_EQ(reader.num_data_blobs(), 0);
    CHECK(reader.trimmed_proto_view().data() == nullptr);
  }
  CheckInside(reader.trimmed_proto_view(), block);
  for (int i = 0; i < reader.num_data_blobs(); ++i) {
    CheckInside(reader.data_blob_view(i), block);
  }

  const InMemoryModelData data(block);
  if (data.is_valid()) {
    // The keys, read the way the store reads them.
    memory_image::DataStoreProto store;
    const DataBlobView view = reader.trimmed_proto_view();
    CHECK(store.ParseFromArray(view.data(), static_cast<int>(view.size())));
    for (const auto& entry : store.entries()) {
      CheckInside(data.GetData(entry.first), block);
    }
  } else {
    CHECK(data.GetData(InMemoryModelData::kTaskSpecDataStoreEntryName)
              .data() == nullptr);
  }
  TaskSpec spec;
  if (!data.GetTaskSpec(&spec)) return;
  ScopedInMemoryModel scope("fuzz", block);
  for (const TaskInput& input : spec.input()) {
    CheckInside(GetBytesForInput(&scope, input.name()), block);
  }
}

void FuzzTermFrequencyMap(absl::string_view text) {
  std::vector<std::pair<std::string, int64_t>> terms = {{"sentinel", 1}};
  const bool ok = ReadTermFrequencyMap(text, &terms);
  CHECK_EQ(terms[0].first, "sentinel");
  std::vector<std::string> names = {"sentinel"};
  CHECK_EQ(ReadTermsFromTermFrequencyMap(text, &names), ok);
  if (!ok) {
    CHECK_EQ(names.size(), 1u);
    return;
  }
  const absl::string_view first_line = text.substr(0, text.find('\n'));
  int32_t num_terms = 0;
  CHECK(absl::SimpleAtoi(first_line, &num_terms));
  CHECK_LE(terms.size() - 1, static_cast<size_t>(num_terms));
  CHECK_EQ(names.size(), terms.size());
  for (size_t i = 1; i < terms.size(); ++i) {
    CHECK_GE(terms[i].second, 1);
    if (i > 1) CHECK_LE(terms[i].second, terms[i - 1].second);
    CHECK_EQ(names[i], terms[i].first);
  }
}

void FuzzWeights(absl::string_view bytes) {
  auto proto = std::make_unique<EmbeddingNetworkProto>();
  if (!proto->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    return;
  }
  EmbeddingNetworkParamsFromProto params(std::move(proto));
  if (!params.is_valid()) return;

  // One feature type per configured feature, over every row of its space.
  const int num_spaces = params.embedding_num_features_size();
  std::vector<std::vector<std::unique_ptr<FeatureType>>> owned(num_spaces);
  std::vector<std::vector<const FeatureType*>> types(num_spaces);
  for (int i = 0; i < num_spaces; ++i) {
    const int num_features = params.embedding_num_features(i);
    if (num_features < 0 || num_features > 16) return;
    const int rows = i < params.embeddings_size() ? params.embeddings_num_rows(i)
                                                  : 0;
    for (int t = 0; t < num_features; ++t) {
      owned[i].push_back(std::make_unique<NumericFeatureType>("f", rows));
      owned[i].back()->set_base(t);
      types[i].push_back(owned[i].back().get());
    }
  }
  if (!CheckEmbeddingNetworkModel(params, types).ok()) return;

  EmbeddingNetwork network(&params);
  std::vector<FeatureVector> features(num_spaces);
  for (int i = 0; i < num_spaces; ++i) {
    for (const auto& type : owned[i]) {
      const FeatureValue domain = type->GetDomainSize();
      if (domain > 0) features[i].add(type.get(), domain - 1);
    }
  }
  std::vector<float> scores;
  network.ComputeFinalScores(features, &scores);
  CHECK_EQ(static_cast<int>(scores.size()), params.softmax_bias_num_rows(0));
}

}  // namespace
}  // namespace nlp_kelp::mobile

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const uint8_t reader = data[0] % 3;
  const lw_fuzz::ExactCopy block(
      absl::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const absl::string_view bytes = block.view();
  switch (reader) {
    case 0:
      nlp_kelp::mobile::FuzzMemoryImage(bytes);
      break;
    case 1:
      nlp_kelp::mobile::FuzzTermFrequencyMap(bytes);
      break;
    default:
      nlp_kelp::mobile::FuzzWeights(bytes);
      break;
  }
  return 0;
}
