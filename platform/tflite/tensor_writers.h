// Who writes each tensor of a subgraph during a run. A tensor written from
// two places, or written where it is read as data the run does not own,
// lets kernels write through null or short memory, into the model's bytes
// or into the caller's input: the model check, the interpreter builder and
// the interpreter driver refuse such models through this one rule.
#ifndef PLATFORM_TFLITE_TENSOR_WRITERS_H_
#define PLATFORM_TFLITE_TENSOR_WRITERS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tflite {

struct Model;  // The generated root table.

namespace internal {

// Writer values besides an operator's index.
constexpr int kNoWriter = -1;         // a constant, or a tensor nobody writes
constexpr int kWrittenByCaller = -2;  // a graph input

// The single-writer rule over subgraph `subgraph_index` of a verified model
// whose bytes are [base, base + size): each tensor has at most one writer,
// which is an operator (through its outputs or intermediates) or the caller
// (through a graph input); no operator writes a constant (a tensor with
// data in the model), a graph input or one of its own inputs. Fills
// `writers` with one entry per tensor and returns true, or returns false
// with `error` naming the tensor and the operators. Tensor indices outside
// the subgraph are skipped (the model check refuses them first).
bool FindTensorWriters(const Model& model, const uint8_t* base, size_t size,
                       uint32_t subgraph_index, std::vector<int>* writers,
                       std::string* error);

}  // namespace internal
}  // namespace tflite

#endif  // PLATFORM_TFLITE_TENSOR_WRITERS_H_
