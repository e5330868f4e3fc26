// The interpreter: runs subgraph 0 of a model, node by node, over tensors it
// owns or that point at model or caller memory. One call at a time per
// interpreter (callers lock); separate interpreters run in parallel.
#ifndef PLATFORM_TFLITE_INTERPRETER_H_
#define PLATFORM_TFLITE_INTERPRETER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/tflite/allocation.h"
#include "platform/tflite/common.h"
#include "platform/tflite/error_reporter.h"
#include "platform/tflite/interpreter_options.h"
#include "platform/tflite/profiler.h"

namespace tflite {

class Interpreter {
 public:
  explicit Interpreter(ErrorReporter* error_reporter = DefaultErrorReporter());
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  const std::vector<int>& inputs() const { return inputs_; }
  const std::vector<int>& outputs() const { return outputs_; }
  size_t tensors_size() const { return tensors_.size(); }
  // Null for an index outside the tensor list.
  TfLiteTensor* tensor(int tensor_index);
  const TfLiteTensor* tensor(int tensor_index) const;
  size_t nodes_size() const { return nodes_.size(); }
  // Null for an index outside the node list.
  const std::pair<TfLiteNode, TfLiteRegistration>* node_and_registration(
      int node_index) const;

  // Makes the tensor a read-only view of `buffer` (used in place unless its
  // address is misaligned for the type, then copied once). Fails when the
  // buffer is shorter than the tensor's byte size.
  TfLiteStatus SetTensorParametersReadOnly(
      int tensor_index, TfLiteType type, const char* name,
      const std::vector<int>& dims, TfLiteQuantizationParams quantization,
      const char* buffer, size_t bytes, const Allocation* allocation = nullptr);

  // Changes a tensor's shape; AllocateTensors must follow before Invoke.
  // Equal dims change nothing; negative dims and element counts that
  // overflow are refused.
  TfLiteStatus ResizeInputTensor(int tensor_index, const std::vector<int>& dims);

  // Runs every kernel's prepare and gives tensors memory. Does nothing when
  // nothing changed since the last successful call. Fails, naming the
  // tensor, when the memory the interpreter owns would exceed the options'
  // memory limit; so does a kernel's resize during Invoke.
  TfLiteStatus AllocateTensors();

  TfLiteStatus Invoke();

  // -1: the default; 0 counts as 1; below -1 fails.
  TfLiteStatus SetNumThreads(int num_threads);
  int num_threads() const { return num_threads_; }

  // Not owned; null removes it. Receives one operator-invoke event per node.
  void SetProfiler(Profiler* profiler) { profiler_ = profiler; }
  Profiler* GetProfiler() const { return profiler_; }

  // Takes effect at the next allocation; memory already held stays.
  TfLiteStatus ApplyOptions(InterpreterOptions* options);
  const InterpreterOptions& options() const { return options_; }

  // Not owned; must outlive the interpreter.
  void SetExternalContext(TfLiteExternalContextType type,
                          TfLiteExternalContext* context);

  std::vector<const std::string*> signature_keys() const;
  // Name-ordered maps from public name to tensor index; empty for an unknown
  // key.
  const std::map<std::string, uint32_t>& signature_inputs(
      const char* signature_key) const;
  const std::map<std::string, uint32_t>& signature_outputs(
      const char* signature_key) const;
  // Null for an unknown name or key.
  TfLiteTensor* input_tensor_by_signature(const char* signature_input_name,
                                          const char* signature_key);
  const TfLiteTensor* output_tensor_by_signature(
      const char* signature_output_name, const char* signature_key) const;

  ErrorReporter* error_reporter() const { return error_reporter_; }

 private:
  friend class InterpreterBuilder;

  struct SignatureDef {
    std::string key;
    std::map<std::string, uint32_t> inputs;
    std::map<std::string, uint32_t> outputs;
  };
  // Interpreter-side bookkeeping of one tensor.
  struct TensorState {
    void* storage = nullptr;  // interpreter memory, 16-byte aligned
    size_t capacity = 0;
    bool read_only = false;  // model constant or SetTensorParametersReadOnly
    std::string name;
    int last_reader = -1;  // last node reading it, -1 for none
  };

  // Builder steps.
  void AddTensors(int count);
  void AddNode(TfLiteNode node, const TfLiteRegistration& registration);
  void SetInputs(std::vector<int> inputs) { inputs_ = std::move(inputs); }
  void SetOutputs(std::vector<int> outputs) { outputs_ = std::move(outputs); }
  void AddSignature(SignatureDef signature) {
    signatures_.push_back(std::move(signature));
  }
  // Dims from `dims`, bytes from type and shape; non-constant tensors of
  // types without a fixed size start dynamic. Fails, naming the tensor, when
  // a sized type's shape has no byte size (negative or beyond 64 bits).
  TfLiteStatus SetTensorParametersReadWrite(int tensor_index, TfLiteType type,
                                            const char* name,
                                            const std::vector<int>& dims,
                                            bool is_variable);
  void ComputeLastReaders();

  TfLiteStatus PrepareNode(int node_index);
  TfLiteStatus InvokeNode(int node_index);
  TfLiteStatus EnsureStorage(int tensor_index);
  void ReleaseStorage(int tensor_index);
  TfLiteStatus ResizeTensorImpl(TfLiteTensor* tensor, TfLiteIntArray* new_size);
  const char* OpName(const TfLiteRegistration& registration) const;
  const SignatureDef* FindSignature(const char* key) const;
  void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));

  static TfLiteStatus ResizeTensorCallback(TfLiteContext* context,
                                           TfLiteTensor* tensor,
                                           TfLiteIntArray* new_size);
  static void ReportErrorCallback(TfLiteContext* context, const char* format,
                                  ...);
  static TfLiteExternalContext* GetExternalContextCallback(
      TfLiteContext* context, TfLiteExternalContextType type);

  ErrorReporter* error_reporter_;
  TfLiteContext context_{};
  std::vector<TfLiteTensor> tensors_;
  std::vector<TensorState> tensor_states_;
  std::vector<std::pair<TfLiteNode, TfLiteRegistration>> nodes_;
  std::vector<int> inputs_;
  std::vector<int> outputs_;
  std::vector<SignatureDef> signatures_;
  TfLiteExternalContext* external_contexts_[kTfLiteMaxExternalContexts] = {};

  // False until AllocateTensors succeeds, and again after a resize.
  bool invokable_ = false;
  bool in_invoke_ = false;
  // Nodes from here on follow a dynamic tensor: prepared at each Invoke.
  size_t first_unprepared_node_ = 0;
  int num_threads_ = -1;
  Profiler* profiler_ = nullptr;
  InterpreterOptions options_;
  // Capacity of every tensor's interpreter memory together.
  uint64_t owned_bytes_ = 0;
};

}  // namespace tflite

#endif  // PLATFORM_TFLITE_INTERPRETER_H_
