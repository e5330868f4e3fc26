#include "platform/tflite/writer/copy_networks.h"

#include <vector>

#include "platform/tflite/writer/model_writer.h"

namespace tflite {
namespace copy_networks {
namespace {

// Every network starts with batch 1, length 4 and one hypothesis; callers
// resize the inputs.
constexpr int kB = 1;
constexpr int kS = 4;
constexpr int kR = 1;

std::string Floats(const std::vector<float>& values) {
  return ModelWriter::Bytes(values);
}
std::string Ints(const std::vector<int32_t>& values) {
  return ModelWriter::Bytes(values);
}

// Row v is one-hot at v; row 0 (padding) is one-hot at the end id.
std::vector<float> Embeddings() {
  std::vector<float> table(kVocabularySize * kModelDim, 0.0f);
  for (int v = 0; v < kVocabularySize; ++v) {
    table[v * kModelDim + (v == 0 ? 2 : v)] = 1.0f;
  }
  return table;
}

// Output unit Translate(e) reads embedding dimension e with weight 20.
std::vector<float> OutputWeights() {
  std::vector<float> weights(kVocabularySize * kModelDim, 0.0f);
  for (int e = 0; e < kModelDim; ++e) weights[Translate(e) * kModelDim + e] = 20.0f;
  return weights;
}

// Applies the variant's signature changes, then writes the model.
std::string Seal(ModelWriter& w, const Variant& variant, const char* key,
                 std::vector<int> inputs, std::vector<int> outputs,
                 std::map<std::string, int> signature_inputs,
                 std::map<std::string, int> signature_outputs) {
  for (const auto& [name, replacement] : variant.replace_inputs) {
    const int tensor = w.AddTensor(replacement.type, replacement.shape,
                                   name + "_replacement");
    inputs.push_back(tensor);
    signature_inputs[name] = tensor;
  }
  for (const std::string& name : variant.omit_inputs) {
    signature_inputs.erase(name);
  }
  for (const std::string& name : variant.omit_outputs) {
    signature_outputs.erase(name);
  }
  w.SetInputs(std::move(inputs));
  w.SetOutputs(std::move(outputs));
  w.AddSignature(variant.signature_key.empty() ? key : variant.signature_key,
                 std::move(signature_inputs), std::move(signature_outputs));
  return w.Finish();
}

}  // namespace

int Translate(int id) {
  if (id >= 3 && id <= 6) return id + 1;
  if (id == 7) return 3;
  return id;
}

std::string EncoderModel() { return EncoderModel(Variant()); }

std::string EncoderModel(const Variant& variant) {
  ModelWriter w;
  w.SetDescription("copy network encoder_0");
  const int ids = w.AddTensor(TensorType_INT32, {kB, kS}, "src_ids");
  const int paddings = w.AddTensor(TensorType_FLOAT32, {kB, kS}, "src_paddings");
  const int table = w.AddTensor(TensorType_FLOAT32, {kVocabularySize, kModelDim},
                                "embeddings", Floats(Embeddings()));
  if (!variant.time_major) {
    const int encs =
        w.AddTensor(TensorType_FLOAT32, {kB, kS, kModelDim}, "src_encs");
    w.AddBuiltinOperator(BuiltinOperator_GATHER, {table, ids}, {encs});
    return Seal(w, variant, "encoder_0", {ids, paddings}, {encs},
                {{"feeds:src_ids:00", ids}, {"feeds:src_paddings:00", paddings}},
                {{"fetches:src_encs:00", encs}});
  }
  const int batch_major_encs = w.AddTensor(
      TensorType_FLOAT32, {kB, kS, kModelDim}, "src_encs_batch_major");
  const int perm3 = w.AddTensor(TensorType_INT32, {3}, "perm3", Ints({1, 0, 2}));
  const int perm2 = w.AddTensor(TensorType_INT32, {2}, "perm2", Ints({1, 0}));
  const int encs = w.AddTensor(TensorType_FLOAT32, {kS, kB, kModelDim}, "src_encs");
  const int enc_paddings =
      w.AddTensor(TensorType_FLOAT32, {kS, kB}, "src_enc_paddings");
  w.AddBuiltinOperator(BuiltinOperator_GATHER, {table, ids}, {batch_major_encs});
  w.AddBuiltinOperator(BuiltinOperator_TRANSPOSE, {batch_major_encs, perm3},
                       {encs});
  w.AddBuiltinOperator(BuiltinOperator_TRANSPOSE, {paddings, perm2},
                       {enc_paddings});
  return Seal(w, variant, "encoder_0", {ids, paddings}, {encs, enc_paddings},
              {{"feeds:src_ids:00", ids}, {"feeds:src_paddings:00", paddings}},
              {{"fetches:src_encs:00", encs},
               {"fetches:src_enc_paddings:00", enc_paddings}});
}

std::string DecoderInitModel() { return DecoderInitModel(Variant()); }

std::string DecoderInitModel(const Variant& variant) {
  const bool tm = variant.time_major;
  ModelWriter w;
  w.SetDescription("copy network decoder_init_0");
  const int encs = w.AddTensor(
      TensorType_FLOAT32,
      tm ? std::vector<int>{kS, kB, kModelDim} : std::vector<int>{kB, kS, kModelDim},
      "src_encs");
  const int paddings = w.AddTensor(
      TensorType_FLOAT32, tm ? std::vector<int>{kS, kB} : std::vector<int>{kB, kS},
      "src_enc_paddings");
  const int num_hyps = w.AddTensor(TensorType_INT32, {kR}, "num_hyps");
  const int last_axis = w.AddTensor(TensorType_INT32, {1}, "last_axis", Ints({2}));
  const int vecs = w.AddTensor(
      TensorType_FLOAT32, tm ? std::vector<int>{kS, kB, 1} : std::vector<int>{kB, kS, 1},
      "source_vecs");
  const int rows = w.AddTensor(TensorType_INT32, {1}, "rows");
  const int width = w.AddTensor(TensorType_INT32, {1}, "width", Ints({kModelDim}));
  const int dims = w.AddTensor(TensorType_INT32, {2}, "context_dims");
  const int zero = w.AddTensor(TensorType_FLOAT32, {}, "zero", Floats({0.0f}));
  const int context = w.AddTensor(TensorType_FLOAT32, {kR, kModelDim}, "atten_context");
  auto& fbb = w.builder();
  w.AddBuiltinOperator(BuiltinOperator_SUM, {encs, last_axis}, {vecs},
                       BuiltinOptions_ReducerOptions,
                       CreateReducerOptions(fbb, true).Union());
  w.AddBuiltinOperator(BuiltinOperator_SHAPE, {num_hyps}, {rows},
                       BuiltinOptions_ShapeOptions,
                       CreateShapeOptions(fbb, TensorType_INT32).Union());
  w.AddBuiltinOperator(BuiltinOperator_CONCATENATION, {rows, width}, {dims});
  w.AddBuiltinOperator(BuiltinOperator_FILL, {dims, zero}, {context});
  std::vector<int> outputs = {vecs, context};
  std::map<std::string, int> signature_outputs = {
      {"atten_init:source_vecs:00", vecs},
      {"beam_state:atten_context:00", context}};
  if (tm) {
    const int perm3 = w.AddTensor(TensorType_INT32, {3}, "perm3", Ints({1, 0, 2}));
    const int contexts = w.AddTensor(TensorType_FLOAT32, {kB, kS, kModelDim},
                                     "source_contexts");
    w.AddBuiltinOperator(BuiltinOperator_TRANSPOSE, {encs, perm3}, {contexts});
    outputs.push_back(contexts);
    signature_outputs["atten_init:source_contexts:00"] = contexts;
  }
  return Seal(w, variant, "decoder_init_0", {encs, paddings, num_hyps},
              std::move(outputs),
              {{"feeds:src_encs:00", encs},
               {"feeds:src_enc_paddings:00", paddings},
               {"feeds:num_hyps:00", num_hyps}},
              std::move(signature_outputs));
}

std::string DecoderStepModel() { return DecoderStepModel(Variant()); }

std::string DecoderStepModel(const Variant& variant) {
  const bool tm = variant.time_major;
  ModelWriter w;
  w.SetDescription("copy network decoder_step_0");
  auto add = [&w](TensorType type, std::vector<int> shape, const char* name,
                  std::string data = "") {
    return w.AddTensor(type, std::move(shape), name, std::move(data));
  };
  const int context_in = add(TensorType_FLOAT32, {kR, kModelDim}, "atten_context");
  const int step_ids = add(TensorType_INT32, {kR, 1}, "step_ids");
  const int padding = add(TensorType_FLOAT32,
                          tm ? std::vector<int>{kS, kB} : std::vector<int>{kB, kS},
                          "source_padding");
  const int vecs = add(TensorType_FLOAT32,
                       tm ? std::vector<int>{kS, kB, 1} : std::vector<int>{kB, kS, 1},
                       "source_vecs");
  const int contexts = add(TensorType_FLOAT32, {kB, kS, kModelDim}, "source_contexts");
  const int step = add(TensorType_FLOAT32, {kR, 1}, "step");
  // S and B from the padding's shape.
  const int padding_shape = add(TensorType_INT32, {2}, "padding_shape");
  const int one_i = add(TensorType_INT32, {1}, "one", Ints({1}));
  const int two_i = add(TensorType_INT32, {1}, "two", Ints({2}));
  const int zero_i = add(TensorType_INT32, {1}, "zero", Ints({0}));
  const int source_length = add(TensorType_INT32, {}, "source_length");
  const int batch = add(TensorType_INT32, {1}, "batch");
  // Attention one-hot at the step counter.
  const int range_start = add(TensorType_INT32, {}, "range_start", Ints({0}));
  const int range_delta = add(TensorType_INT32, {}, "range_delta", Ints({1}));
  const int positions_i = add(TensorType_INT32, {kS}, "positions_int");
  const int positions = add(TensorType_FLOAT32, {kS}, "positions");
  const int hit = add(TensorType_BOOL, {kR, kS}, "hit");
  const int atten = add(TensorType_FLOAT32, {kR, kS}, "atten_probs");
  // H = R / B through a reshape of the R counters to [-1, B].
  const int minus_one = add(TensorType_INT32, {1}, "minus_one", Ints({-1}));
  const int hb_shape = add(TensorType_INT32, {2}, "hyps_by_batch_shape");
  const int hb = add(TensorType_FLOAT32, {kR / kB, kB}, "hyps_by_batch");
  const int hb_dims = add(TensorType_INT32, {2}, "hyps_by_batch_dims");
  const int hyps = add(TensorType_INT32, {1}, "hyps");
  const int ones = add(TensorType_INT32, {2}, "ones", Ints({1, 1}));
  const int multiples = add(TensorType_INT32, {3}, "multiples");
  const int tiled = add(TensorType_FLOAT32, {kR, kS, kModelDim}, "tiled_contexts");
  // Context = sum over positions of attention × contexts.
  const int weights3 = add(TensorType_FLOAT32, {kR, kS, 1}, "atten_weights");
  const int weighted = add(TensorType_FLOAT32, {kR, kS, kModelDim}, "weighted");
  const int context = add(TensorType_FLOAT32, {kR, kModelDim}, "context");
  const int projection = add(TensorType_FLOAT32, {kVocabularySize, kModelDim},
                             "projection", Floats(OutputWeights()));
  const int logits = add(TensorType_FLOAT32, {kR, kVocabularySize}, "logits");
  const int log_probs = add(TensorType_FLOAT32, {kR, kVocabularySize}, "log_probs");
  const int one_f = add(TensorType_FLOAT32, {}, "one_float", Floats({1.0f}));
  const int next_step = add(TensorType_FLOAT32, {kR, 1}, "next_step");

  auto& fbb = w.builder();
  w.AddBuiltinOperator(BuiltinOperator_SHAPE, {padding}, {padding_shape},
                       BuiltinOptions_ShapeOptions,
                       CreateShapeOptions(fbb, TensorType_INT32).Union());
  // The padding is [B, S], or [S, B] when time-major.
  const int length_begin = tm ? zero_i : one_i;
  const int length_end = tm ? one_i : two_i;
  const int batch_begin = tm ? one_i : zero_i;
  const int batch_end = tm ? two_i : one_i;
  w.AddBuiltinOperator(BuiltinOperator_STRIDED_SLICE,
                       {padding_shape, length_begin, length_end, one_i},
                       {source_length}, BuiltinOptions_StridedSliceOptions,
                       CreateStridedSliceOptions(fbb, 0, 0, 0, 0, 1).Union());
  w.AddBuiltinOperator(BuiltinOperator_STRIDED_SLICE,
                       {padding_shape, batch_begin, batch_end, one_i}, {batch});
  w.AddBuiltinOperator(BuiltinOperator_RANGE,
                       {range_start, source_length, range_delta}, {positions_i});
  w.AddBuiltinOperator(BuiltinOperator_CAST, {positions_i}, {positions});
  w.AddBuiltinOperator(BuiltinOperator_EQUAL, {step, positions}, {hit});
  w.AddBuiltinOperator(BuiltinOperator_CAST, {hit}, {atten});
  w.AddBuiltinOperator(BuiltinOperator_CONCATENATION, {minus_one, batch},
                       {hb_shape});
  w.AddBuiltinOperator(BuiltinOperator_RESHAPE, {step, hb_shape}, {hb});
  w.AddBuiltinOperator(BuiltinOperator_SHAPE, {hb}, {hb_dims},
                       BuiltinOptions_ShapeOptions,
                       CreateShapeOptions(fbb, TensorType_INT32).Union());
  w.AddBuiltinOperator(BuiltinOperator_STRIDED_SLICE,
                       {hb_dims, zero_i, one_i, one_i}, {hyps});
  w.AddBuiltinOperator(BuiltinOperator_CONCATENATION, {hyps, ones}, {multiples});
  w.AddBuiltinOperator(BuiltinOperator_TILE, {contexts, multiples}, {tiled});
  w.AddBuiltinOperator(BuiltinOperator_EXPAND_DIMS, {atten, two_i}, {weights3});
  w.AddBuiltinOperator(BuiltinOperator_MUL, {tiled, weights3}, {weighted});
  w.AddBuiltinOperator(BuiltinOperator_SUM, {weighted, one_i}, {context});
  w.AddBuiltinOperator(BuiltinOperator_FULLY_CONNECTED, {context, projection, -1},
                       {logits});
  w.AddBuiltinOperator(BuiltinOperator_LOG_SOFTMAX, {logits}, {log_probs});
  w.AddBuiltinOperator(BuiltinOperator_ADD, {step, one_f}, {next_step});
  std::vector<int> inputs = {context_in, step_ids, padding, vecs, contexts, step};
  std::vector<int> outputs = {log_probs, atten, context, next_step};
  std::map<std::string, int> signature_inputs = {
      {"beam_state:atten_context:00", context_in},
      {"feeds:step_ids:00", step_ids},
      {"atten_init:source_padding:00", padding},
      {"atten_init:source_vecs:00", vecs},
      {"atten_init:source_contexts:00", contexts},
      {"beam_state:rnn_state_0_c:00", step}};
  std::map<std::string, int> signature_outputs = {
      {"fetches:log_probs:00", log_probs},
      {"fetches:atten_probs:00", atten},
      {"beam_state:atten_context:00", context},
      {"beam_state:rnn_state_0_c:00", next_step}};
  for (const std::string& name : variant.extra_states) {
    const int in = add(TensorType_FLOAT32, {kR, 1}, (name + "_in").c_str());
    const int out = add(TensorType_FLOAT32, {kR, 1}, (name + "_out").c_str());
    w.AddBuiltinOperator(BuiltinOperator_ADD, {in, one_f}, {out});
    inputs.push_back(in);
    outputs.push_back(out);
    signature_inputs[name] = in;
    signature_outputs[name] = out;
  }
  return Seal(w, variant, "decoder_step_0", std::move(inputs),
              std::move(outputs), std::move(signature_inputs),
              std::move(signature_outputs));
}

}  // namespace copy_networks
}  // namespace tflite
