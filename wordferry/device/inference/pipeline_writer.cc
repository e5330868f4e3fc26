#include "wordferry/device/inference/pipeline_writer.h"

#include "wordferry/device/inference/pipeline_def_generated.h"

namespace wordferry {
namespace device {
namespace inference {
namespace testing {
namespace {

using flatbuffers::FlatBufferBuilder;
using flatbuffers::Offset;

constexpr size_t kDataAlignment = 16;

flatbuffers::Offset<flatbuffers::Vector<uint8_t>> AlignedBytes(
    FlatBufferBuilder& builder, const std::vector<uint8_t>& bytes) {
  builder.ForceVectorAlignment(bytes.size(), sizeof(uint8_t), kDataAlignment);
  return builder.CreateVector(bytes);
}

Offset<TensorAttrDef> WriteAttr(FlatBufferBuilder& builder,
                                const TensorAttrSpec& attr) {
  Offset<flatbuffers::Vector<int32_t>> shape;
  if (attr.shape) shape = builder.CreateVector(*attr.shape);
  Offset<QuantizationParamsDef> quantization;
  if (attr.quantization) {
    quantization = CreateQuantizationParamsDef(
        builder, attr.quantization->zero_point, attr.quantization->scale);
  }
  TensorAttrDefBuilder table(builder);
  table.add_data_type(attr.data_type);
  if (attr.shape) table.add_shape(shape);
  if (attr.quantization) table.add_quantization(quantization);
  return table.Finish();
}

Offset<flatbuffers::Vector<Offset<ExecutableEdgeDef>>> WriteEdges(
    FlatBufferBuilder& builder, const std::vector<EdgeSpec>& edges) {
  std::vector<Offset<ExecutableEdgeDef>> offsets;
  for (const EdgeSpec& edge : edges) {
    auto name = builder.CreateString(edge.name);
    Offset<TensorAttrDef> attr;
    if (edge.attr) attr = WriteAttr(builder, *edge.attr);
    auto node_name = builder.CreateString(edge.graph_node_name);
    ExecutableEdgeDefBuilder table(builder);
    table.add_name(name);
    if (edge.attr) table.add_attr(attr);
    if (edge.dispatch_stride_axis) {
      table.add_dispatch_stride_axis(*edge.dispatch_stride_axis);
    }
    table.add_graph_node_name(node_name);
    if (edge.graph_io_index) table.add_graph_io_index(*edge.graph_io_index);
    offsets.push_back(table.Finish());
  }
  return builder.CreateVector(offsets);
}

Offset<ExecutableVariantDef> WriteVariant(FlatBufferBuilder& builder,
                                          const VariantSpec& variant) {
  auto inputs = WriteEdges(builder, variant.inputs);
  auto outputs = WriteEdges(builder, variant.outputs);
  Offset<flatbuffers::Vector<Offset<ExecutableStateEdgeDef>>> state_edges;
  if (!variant.state_edges.empty()) {
    std::vector<Offset<ExecutableStateEdgeDef>> offsets;
    for (const StateEdgeSpec& edge : variant.state_edges) {
      offsets.push_back(CreateExecutableStateEdgeDefDirect(
          builder, edge.input.c_str(), edge.output.c_str()));
    }
    state_edges = builder.CreateVector(offsets);
  }
  Offset<ExecutableBinaryBlob> blob;
  if (variant.blob) {
    auto format = builder.CreateString(variant.blob->format);
    auto data = AlignedBytes(builder, variant.blob->data);
    ExecutableBinaryBlobBuilder table(builder);
    table.add_format(format);
    table.add_data(data);
    blob = table.Finish();
  }
  Offset<flatbuffers::Vector<Offset<ExecutableVariantBufferRefDef>>> refs;
  if (!variant.buffer_refs.empty()) {
    std::vector<Offset<ExecutableVariantBufferRefDef>> offsets;
    for (const BufferRefSpec& ref : variant.buffer_refs) {
      ExecutableVariantBufferRefDefBuilder table(builder);
      if (ref.buffer_index) table.add_buffer_index(*ref.buffer_index);
      if (ref.tensor_index) table.add_tensor_index(*ref.tensor_index);
      offsets.push_back(table.Finish());
    }
    refs = builder.CreateVector(offsets);
  }
  ExecutableVariantDefBuilder table(builder);
  if (variant.dispatch_stride) {
    table.add_dispatch_stride(*variant.dispatch_stride);
  }
  table.add_inputs(inputs);
  table.add_outputs(outputs);
  if (!variant.state_edges.empty()) table.add_state_edges(state_edges);
  if (variant.blob) table.add_blob(blob);
  if (!variant.buffer_refs.empty()) table.add_buffer_refs(refs);
  return table.Finish();
}

Offset<ExecutableDef> WriteExecutable(FlatBufferBuilder& builder,
                                      const ExecutableSpec& executable) {
  auto name = builder.CreateString(executable.name);
  Offset<TargetDef> target;
  if (executable.target) {
    target = CreateTargetDefDirect(builder,
                                   executable.target->device_type.c_str(),
                                   executable.target->device_arch.c_str(),
                                   executable.target->inference_type);
  }
  std::vector<Offset<ExecutableVariantDef>> variant_offsets;
  for (const VariantSpec& variant : executable.variants) {
    variant_offsets.push_back(WriteVariant(builder, variant));
  }
  auto variants = builder.CreateVector(variant_offsets);
  Offset<flatbuffers::Vector<Offset<ExecutableBufferDataDef>>> buffer_data;
  if (!executable.buffer_data.empty()) {
    std::vector<Offset<ExecutableBufferDataDef>> offsets;
    for (const std::vector<uint8_t>& bytes : executable.buffer_data) {
      auto data = AlignedBytes(builder, bytes);
      offsets.push_back(CreateExecutableBufferDataDef(builder, data));
    }
    buffer_data = builder.CreateVector(offsets);
  }
  ExecutableDefBuilder table(builder);
  table.add_name(name);
  if (executable.target) table.add_target(target);
  table.add_variants(variants);
  if (!executable.buffer_data.empty()) table.add_buffer_data(buffer_data);
  return table.Finish();
}

}  // namespace

flatbuffers::DetachedBuffer WritePipeline(const PipelineSpec& pipeline) {
  FlatBufferBuilder builder;
  auto name = builder.CreateString(pipeline.name);
  std::vector<Offset<ExecutableDef>> executable_offsets;
  for (const ExecutableSpec& executable : pipeline.executables) {
    executable_offsets.push_back(WriteExecutable(builder, executable));
  }
  auto executables = builder.CreateVector(executable_offsets);
  FinishPipelineDefBuffer(builder,
                          CreatePipelineDef(builder, name, executables));
  return builder.Release();
}

std::string WritePipelineToString(const PipelineSpec& pipeline) {
  flatbuffers::DetachedBuffer buffer = WritePipeline(pipeline);
  return std::string(reinterpret_cast<const char*>(buffer.data()),
                     buffer.size());
}

}  // namespace testing
}  // namespace inference
}  // namespace device
}  // namespace wordferry
