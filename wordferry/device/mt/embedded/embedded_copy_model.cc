#include "wordferry/device/mt/embedded/embedded_copy_model.h"

#include <cstdint>
#include <utility>

#include "platform/tflite/writer/copy_networks.h"
#include "platform/tflite/writer/model_writer.h"
#include "wordferry/device/inference/data_type.h"
#include "wordferry/device/inference/pipeline_writer.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {
namespace testing {
namespace {

namespace pipeline = ::wordferry::device::inference::testing;
using ::tflite::ModelWriter;
using ::tflite::TensorType;

constexpr int kV = kCopyModelVocabularySize;
constexpr int kD = kCopyModelDim;

// One network input or output: the pipeline edge and the model tensor.
struct Io {
  std::string edge;
  int tensor;
  TensorType type;
  std::vector<int> shape;
};

std::string Floats(const std::vector<float>& values) {
  return ModelWriter::Bytes(values);
}
std::string Ints(const std::vector<int32_t>& values) {
  return ModelWriter::Bytes(values);
}

// Row v is one-hot at v; row 0 (padding) is one-hot at the end id, so that
// reading a padding position emits the end id.
std::vector<float> Embeddings() {
  std::vector<float> table(kV * kD, 0.0f);
  for (int v = 0; v < kV; ++v) table[v * kD + (v == 0 ? 2 : v)] = 1.0f;
  return table;
}

// Output unit P(e) reads embedding dimension e with weight 20.
std::vector<float> OutputWeights() {
  std::vector<float> weights(kV * kD, 0.0f);
  for (int e = 0; e < kD; ++e) weights[CopyModelTranslate(e) * kD + e] = 20.0f;
  return weights;
}

pipeline::EdgeSpec Edge(const Io& io, int index, const std::string& node) {
  pipeline::EdgeSpec edge;
  edge.name = io.edge;
  pipeline::TensorAttrSpec attr;
  attr.data_type = io.type == ::tflite::TensorType_INT32
                       ? inference::kInt32
                       : inference::kFloat32;
  attr.shape = std::vector<int32_t>(io.shape.begin(), io.shape.end());
  edge.attr = attr;
  edge.graph_node_name = node;
  edge.graph_io_index = index;
  return edge;
}

// Seals the model with these graph inputs and outputs and wraps it as the
// single executable of pipeline `name`.
std::string Pipeline(const std::string& name, const CopyModelOptions& options,
                     ModelWriter& writer, const std::vector<Io>& inputs,
                     const std::vector<Io>& outputs,
                     const std::vector<std::pair<std::string, std::string>>&
                         state_edges = {}) {
  std::vector<int> input_tensors, output_tensors;
  for (const Io& io : inputs) input_tensors.push_back(io.tensor);
  for (const Io& io : outputs) output_tensors.push_back(io.tensor);
  writer.SetInputs(input_tensors);
  writer.SetOutputs(output_tensors);
  writer.SetDescription("embedded copy network " + name);
  const std::string model = writer.Finish();

  pipeline::VariantSpec variant;
  for (size_t i = 0; i < inputs.size(); ++i) {
    variant.inputs.push_back(Edge(inputs[i], i, inputs[i].edge + "_in"));
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    variant.outputs.push_back(Edge(outputs[i], i, outputs[i].edge + "_out"));
  }
  for (const auto& [input, output] : state_edges) {
    variant.state_edges.push_back({input, output});
  }
  pipeline::BlobSpec blob;
  blob.data.assign(model.begin(), model.end());
  variant.blob = std::move(blob);
  pipeline::ExecutableSpec executable;
  executable.name = name;
  executable.target = pipeline::TargetSpec{options.device_type, "", 0};
  executable.variants.push_back(std::move(variant));
  pipeline::PipelineSpec spec;
  spec.name = name;
  spec.executables.push_back(std::move(executable));
  return pipeline::WritePipelineToString(spec);
}

std::string EmbedIds(const std::string& name, const CopyModelOptions& options,
                     const std::string& input_name,
                     const std::string& output_name, std::vector<int> shape) {
  ModelWriter w;
  const int ids = w.AddTensor(::tflite::TensorType_INT32, shape, "ids");
  const int table = w.AddTensor(::tflite::TensorType_FLOAT32, {kV, kD},
                                "embeddings", Floats(Embeddings()));
  std::vector<int> out_shape = shape;
  out_shape.push_back(kD);
  const int embs = w.AddTensor(::tflite::TensorType_FLOAT32, out_shape, "embs");
  w.AddBuiltinOperator(::tflite::BuiltinOperator_GATHER, {table, ids}, {embs});
  return Pipeline(name, options, w,
                  {{input_name, ids, ::tflite::TensorType_INT32, shape}},
                  {{output_name, embs, ::tflite::TensorType_FLOAT32, out_shape}});
}

std::string EncoderLayer(const CopyModelOptions& options) {
  const int b = options.max_batch_size;
  ModelWriter w;
  const int in = w.AddTensor(::tflite::TensorType_FLOAT32, {1, b, kD}, "x");
  const int zero =
      w.AddTensor(::tflite::TensorType_FLOAT32, {}, "zero", Floats({0.0f}));
  const int out = w.AddTensor(::tflite::TensorType_FLOAT32, {1, b, kD}, "y");
  w.AddBuiltinOperator(::tflite::BuiltinOperator_ADD, {in, zero}, {out});
  return Pipeline("encoder_swizzled_birnn_0", options, w,
                  {{"input_fwd", in, ::tflite::TensorType_FLOAT32, {1, b, kD}}},
                  {{"output_fwd", out, ::tflite::TensorType_FLOAT32, {1, b, kD}}});
}

std::string DecoderInit(const CopyModelOptions& options) {
  const int b = options.max_batch_size;
  const int t = options.max_sequence_length;
  const int k = options.num_hyps_per_beam;
  const int r = b * k;
  ModelWriter w;
  const auto f32 = ::tflite::TensorType_FLOAT32;
  const auto i32 = ::tflite::TensorType_INT32;
  const int src_enc = w.AddTensor(f32, {t, b, kD}, "src_enc");
  const int padding = w.AddTensor(f32, {t, b}, "src_enc_padding");
  const int perm = w.AddTensor(i32, {3}, "perm", Ints({1, 0, 2}));
  const int batch_major = w.AddTensor(f32, {b, t, kD}, "batch_major");
  const int multiples = w.AddTensor(i32, {3}, "multiples", Ints({k, 1, 1}));
  const int enc = w.AddTensor(f32, {r, t, kD}, "enc");
  const int dims = w.AddTensor(i32, {2}, "dims", Ints({r, 1}));
  const int zero = w.AddTensor(f32, {}, "zero", Floats({0.0f}));
  const int step = w.AddTensor(f32, {r, 1}, "step");
  w.AddBuiltinOperator(::tflite::BuiltinOperator_TRANSPOSE, {src_enc, perm},
                       {batch_major});
  w.AddBuiltinOperator(::tflite::BuiltinOperator_TILE, {batch_major, multiples},
                       {enc});
  w.AddBuiltinOperator(::tflite::BuiltinOperator_FILL, {dims, zero}, {step});
  return Pipeline("decoder_init_0", options, w,
                  {{"src_enc", src_enc, f32, {t, b, kD}},
                   {"src_enc_padding", padding, f32, {t, b}}},
                  {{"enc", enc, f32, {r, t, kD}}, {"step", step, f32, {r, 1}}});
}

std::string DecoderStep(const CopyModelOptions& options) {
  const int b = options.max_batch_size;
  const int t = options.max_sequence_length;
  const int r = b * options.num_hyps_per_beam;
  const auto f32 = ::tflite::TensorType_FLOAT32;
  const auto i32 = ::tflite::TensorType_INT32;
  ModelWriter w;
  const int embs = w.AddTensor(f32, {r, 1, kD}, "embs");
  const int enc = w.AddTensor(f32, {r, t, kD}, "enc");
  const int step = w.AddTensor(f32, {r, 1}, "step");
  std::vector<float> position_values(t);
  for (int i = 0; i < t; ++i) position_values[i] = static_cast<float>(i);
  const int positions = w.AddTensor(f32, {t}, "positions", Floats(position_values));
  const int one_f = w.AddTensor(f32, {}, "one", Floats({1.0f}));
  const int zero_f = w.AddTensor(f32, {}, "zero", Floats({0.0f}));
  const int one_i = w.AddTensor(i32, {1}, "axis1", Ints({1}));
  const int two_i = w.AddTensor(i32, {1}, "axis2", Ints({2}));
  const int projection =
      w.AddTensor(f32, {kV, kD}, "projection", Floats(OutputWeights()));
  const int hit = w.AddTensor(::tflite::TensorType_BOOL, {r, t}, "hit");
  const int selection = w.AddTensor(f32, {r, t}, "selection");
  const int weights = w.AddTensor(f32, {r, t, 1}, "weights");
  const int weighted = w.AddTensor(f32, {r, t, kD}, "weighted");
  const int context = w.AddTensor(f32, {r, kD}, "context");
  const int logits = w.AddTensor(f32, {r, kV}, "logits");
  const int log_probs = w.AddTensor(f32, {r, kV}, "log_probs");
  const int next_step = w.AddTensor(f32, {r, 1}, "next_step");
  const int enc_out = w.AddTensor(f32, {r, t, kD}, "enc_out");
  w.AddBuiltinOperator(::tflite::BuiltinOperator_EQUAL, {step, positions}, {hit});
  w.AddBuiltinOperator(::tflite::BuiltinOperator_CAST, {hit}, {selection});
  w.AddBuiltinOperator(::tflite::BuiltinOperator_EXPAND_DIMS,
                       {selection, two_i}, {weights});
  w.AddBuiltinOperator(::tflite::BuiltinOperator_MUL, {enc, weights}, {weighted});
  w.AddBuiltinOperator(::tflite::BuiltinOperator_SUM, {weighted, one_i}, {context});
  w.AddBuiltinOperator(::tflite::BuiltinOperator_FULLY_CONNECTED,
                       {context, projection, -1}, {logits});
  w.AddBuiltinOperator(::tflite::BuiltinOperator_LOG_SOFTMAX, {logits},
                       {log_probs});
  w.AddBuiltinOperator(::tflite::BuiltinOperator_ADD, {step, one_f}, {next_step});
  w.AddBuiltinOperator(::tflite::BuiltinOperator_ADD, {enc, zero_f}, {enc_out});
  int atten = selection;
  if (!options.attention_row.empty()) {
    const int row = w.AddTensor(f32, {t}, "attention_row",
                                Floats(options.attention_row));
    const int zeros = w.AddTensor(f32, {r, t}, "zeros");
    atten = w.AddTensor(f32, {r, t}, "attention");
    w.AddBuiltinOperator(::tflite::BuiltinOperator_MUL, {selection, zero_f},
                         {zeros});
    w.AddBuiltinOperator(::tflite::BuiltinOperator_ADD, {zeros, row}, {atten});
  }
  return Pipeline("decoder_step_0", options, w,
                  {{"embs", embs, f32, {r, 1, kD}},
                   {"enc", enc, f32, {r, t, kD}},
                   {"step", step, f32, {r, 1}}},
                  {{"log_probs", log_probs, f32, {r, kV}},
                   {"atten_probs", atten, f32, {r, t}},
                   {"enc", enc_out, f32, {r, t, kD}},
                   {"step", next_step, f32, {r, 1}}},
                  {{"enc", "enc"}, {"step", "step"}});
}

const char* const kPipelineNames[] = {
    "encoder_embed_ids_0", "encoder_swizzled_birnn_0", "decoder_init_0",
    "decoder_step_embed_ids_0", "decoder_step_0"};

}  // namespace

int CopyModelTranslate(int id) { return ::tflite::copy_networks::Translate(id); }

std::map<std::string, std::string> CopyModelPipelineFiles(
    const CopyModelOptions& options) {
  const int b = options.max_batch_size;
  const int r = b * options.num_hyps_per_beam;
  std::map<std::string, std::string> files;
  files["encoder_embed_ids_0.wfp"] =
      EmbedIds("encoder_embed_ids_0", options, "input", "output", {1, b});
  files["encoder_swizzled_birnn_0.wfp"] = EncoderLayer(options);
  files["decoder_init_0.wfp"] = DecoderInit(options);
  files["decoder_step_embed_ids_0.wfp"] =
      EmbedIds("decoder_step_embed_ids_0", options, "step_ids", "embs", {r, 1});
  files["decoder_step_0.wfp"] = DecoderStep(options);
  return files;
}

TranslationModelSpec CopyModelSpec(const CopyModelOptions& options) {
  TranslationModelSpec spec;
  TranslationModelParams* params = spec.mutable_model_params();
  params->mutable_encoder_params()->set_num_layers(0);
  params->mutable_decoder_params()->set_max_length_multiplier(
      options.max_length_multiplier);
  params->set_max_sequence_length(options.max_sequence_length);
  params->set_max_batch_size(options.max_batch_size);
  params->set_keep_source_order(options.keep_source_order);
  ops::BeamSearchParams* beam = params->mutable_beam_search_params();
  beam->set_batch_size(options.max_batch_size);
  beam->set_num_hyps_per_beam(options.num_hyps_per_beam);
  beam->set_eos_score_margin(options.eos_score_margin);
  beam->set_start_id(1);
  beam->set_eos_id(2);
  for (const char* name : kPipelineNames) {
    inference::PipelineRef* ref = spec.add_pipeline_refs();
    ref->set_name(name);
    ref->set_file(std::string(name) + ".wfp");
  }
  return spec;
}

}  // namespace testing
}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry
