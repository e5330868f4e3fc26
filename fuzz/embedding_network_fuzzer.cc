// Network weights and feature configurations as a language-pair package's
// model would carry them, built from the input's bytes in small shapes.
// The model check either refuses them with a message, or the network built
// over them scores features of every configured type without reaching one
// of its fatal checks, and gives one score per output.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "nlp/kelp/components/common/mobile/embedding_network.h"
#include "nlp/kelp/components/common/mobile/embedding_network_testing.h"
#include "nlp/kelp/components/common/mobile/feature_extractor.h"
#include "nlp/kelp/components/common/mobile/feature_types.h"

namespace nlp_kelp::mobile {
namespace {

using network_testing::HandBuiltMatrix;
using network_testing::HandBuiltParams;

int RowBytes(int cols, int type) {
  switch (type) {
    case UINT8:
      return cols;
    case UINT4:
      return cols / 2;
    case FLOAT16:
      return 2 * cols;
    default:
      return 4 * cols;
  }
}

HandBuiltMatrix Matrix(lw_fuzz::FuzzInput* input, int rows, int cols,
                       int type, bool scales) {
  HandBuiltMatrix m{rows, cols, static_cast<QuantizationType>(type), {}, {}};
  m.bytes.resize(static_cast<size_t>(rows) * RowBytes(cols, type));
  for (auto& b : m.bytes) b = input->Byte();
  if (scales) m.scales.assign(rows, 0x3F80);
  return m;
}

}  // namespace
}  // namespace nlp_kelp::mobile

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nlp_kelp::mobile;  // NOLINT
  lw_fuzz::FuzzInput input(data, size);
  HandBuiltParams params;
  std::vector<std::vector<std::unique_ptr<FeatureType>>> owned_types;
  std::vector<std::vector<const FeatureType*>> types;

  const int num_spaces = input.Below(3);
  const int num_matrices = num_spaces + static_cast<int>(input.Below(3)) - 1;
  for (int i = 0; i < num_matrices; ++i) {
    const int rows = input.Below(6);
    const int cols = input.Below(5);
    const int type = input.Below(5);
    const bool scales = input.Bool();
    params.embeddings.push_back(Matrix(&input, rows, cols, type, scales));
  }
  for (int i = 0; i < num_spaces; ++i) {
    params.num_features.push_back(input.Below(4));
    const int num_types = input.Below(4);
    owned_types.emplace_back();
    types.emplace_back();
    for (int t = 0; t < num_types; ++t) {
      const char* name = input.Bool() ? "continuous" : "plain";
      owned_types[i].push_back(
          std::make_unique<NumericFeatureType>(name, input.Below(8)));
      owned_types[i].back()->set_base(t);
      types[i].push_back(owned_types[i].back().get());
    }
  }
  const int num_hidden = input.Below(3);
  for (int j = 0; j < num_hidden; ++j) {
    const int rows = input.Below(10);
    const int cols = input.Below(5);
    params.hidden.push_back(Matrix(&input, rows, cols, input.Below(4), false));
  }
  const int num_biases = num_hidden + static_cast<int>(input.Below(3)) - 1;
  for (int j = 0; j < num_biases; ++j) {
    const int rows = input.Below(5);
    params.hidden_bias.push_back(
        Matrix(&input, rows, input.Below(3), nlp_kelp::NONE, false));
  }
  const int num_softmax = input.Below(3);
  for (int j = 0; j < num_softmax; ++j) {
    const int rows = input.Below(10);
    const int cols = input.Below(4);
    const int type = input.Below(4);
    params.softmax.push_back(Matrix(&input, rows, cols, type, false));
    const int bias_rows = input.Below(4);
    params.softmax_bias.push_back(
        Matrix(&input, bias_rows, input.Below(3), nlp_kelp::NONE, false));
  }

  const absl::Status status = CheckEmbeddingNetworkModel(params, types);
  if (!status.ok()) {
    CHECK(!status.message().empty());
    return 0;
  }
  EmbeddingNetwork network(&params);
  std::vector<FeatureVector> features(num_spaces);
  for (int i = 0; i < num_spaces; ++i) {
    for (const auto& type : owned_types[i]) {
      const int count = input.Below(3);
      for (int k = 0; k < count && type->GetDomainSize() > 0; ++k) {
        const int64_t id = input.Below(type->GetDomainSize());
        const int64_t weight_bits = 0x3E800000;  // 0.25
        features[i].add(type.get(), type->is_continuous()
                                        ? (weight_bits << 32) | id
                                        : id);
      }
    }
  }
  std::vector<float> scores;
  network.ComputeFinalScores(features, &scores);
  CHECK_EQ(static_cast<int>(scores.size()), params.softmax_bias[0].rows);
  return 0;
}
