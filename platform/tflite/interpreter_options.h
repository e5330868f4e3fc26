// Options an interpreter accepts through ApplyOptions.
#ifndef PLATFORM_TFLITE_INTERPRETER_OPTIONS_H_
#define PLATFORM_TFLITE_INTERPRETER_OPTIONS_H_

namespace tflite {

class InterpreterOptions {
 public:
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
};

}  // namespace tflite

#endif  // PLATFORM_TFLITE_INTERPRETER_OPTIONS_H_
