// Options an interpreter accepts through ApplyOptions.
#ifndef PLATFORM_TFLITE_INTERPRETER_OPTIONS_H_
#define PLATFORM_TFLITE_INTERPRETER_OPTIONS_H_

#include <atomic>
#include <cstdint>

namespace tflite {

class InterpreterOptions {
 public:
  // What a model may make the interpreter hold, whatever its shapes claim.
  static constexpr uint64_t kDefaultMemoryLimit = uint64_t{2} << 30;

  // The limit new options start with: kDefaultMemoryLimit until the process
  // sets another. Interpreters given no options (the device driver builds
  // its own so) take it when they are made, so a process with less memory
  // to spare bounds them here.
  static void SetProcessMemoryLimit(uint64_t bytes) {
    process_memory_limit_.store(bytes, std::memory_order_relaxed);
  }
  static uint64_t ProcessMemoryLimit() {
    return process_memory_limit_.load(std::memory_order_relaxed);
  }

  // Bytes of tensor memory the interpreter may own at once; an allocation
  // beyond it fails naming the tensor. Kernels also keep the multiply-adds
  // of one operator run within this many.
  void SetMemoryLimit(uint64_t bytes) { memory_limit_ = bytes; }
  uint64_t GetMemoryLimit() const { return memory_limit_; }
  // Free dynamic intermediate tensors after their last reader in each Invoke.
  void SetEnsureDynamicTensorsAreReleased() {
    ensure_dynamic_tensors_are_released_ = true;
  }
  bool GetEnsureDynamicTensorsAreReleased() const {
    return ensure_dynamic_tensors_are_released_;
  }
  // Keep every intermediate tensor readable after Invoke (recorded; this
  // interpreter never reuses intermediate memory).
  void SetPreserveAllTensors(bool value = true) { preserve_all_tensors_ = value; }
  bool GetPreserveAllTensors() const { return preserve_all_tensors_; }
  // Tensors above this many bytes get their own allocation (recorded; every
  // tensor already has its own).
  void OptimizeMemoryForLargeTensors(int large_tensors_threshold) {
    dynamic_allocation_for_large_tensors_ = large_tensors_threshold;
  }
  int GetDynamicAllocationForLargeTensors() const {
    return dynamic_allocation_for_large_tensors_;
  }

 private:
  bool ensure_dynamic_tensors_are_released_ = false;
  bool preserve_all_tensors_ = false;
  int dynamic_allocation_for_large_tensors_ = 0;
  uint64_t memory_limit_ = ProcessMemoryLimit();

  inline static std::atomic<uint64_t> process_memory_limit_{
      kDefaultMemoryLimit};
};

}  // namespace tflite

#endif  // PLATFORM_TFLITE_INTERPRETER_OPTIONS_H_
