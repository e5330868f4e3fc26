// A CPU back-end context several interpreters can share.
#ifndef PLATFORM_TFLITE_EXTERNAL_CPU_BACKEND_CONTEXT_H_
#define PLATFORM_TFLITE_EXTERNAL_CPU_BACKEND_CONTEXT_H_

#include "platform/tflite/common.h"

namespace tflite {

// Kernels reach it through context->GetExternalContext(context,
// kTfLiteCpuBackendContext). It holds the thread count of the last
// interpreter that refreshed it; the kernels here run on the calling thread.
class ExternalCpuBackendContext : public TfLiteExternalContext {
 public:
  ExternalCpuBackendContext() {
    type = kTfLiteCpuBackendContext;
    Refresh = RefreshContext;
  }
  ExternalCpuBackendContext(const ExternalCpuBackendContext&) = delete;
  ExternalCpuBackendContext& operator=(const ExternalCpuBackendContext&) = delete;

  int max_num_threads() const { return max_num_threads_; }

 private:
  static TfLiteStatus RefreshContext(TfLiteContext* context);
  int max_num_threads_ = -1;
};

}  // namespace tflite

#endif  // PLATFORM_TFLITE_EXTERNAL_CPU_BACKEND_CONTEXT_H_
