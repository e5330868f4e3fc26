#ifndef TRANSLATING_OFFLINE_TRANSLATOR_WNMTV2_TFLITE_DRIVER_REGISTER_H_
#define TRANSLATING_OFFLINE_TRANSLATOR_WNMTV2_TFLITE_DRIVER_REGISTER_H_

namespace translating::offline::translator::wnmtv2 {

// Registers the interpreter device driver once per process; later calls do
// nothing, whatever thread count they pass.
void RegisterTfliteDriver(int tflite_kernel_threads);

}  // namespace translating::offline::translator::wnmtv2

#endif  // TRANSLATING_OFFLINE_TRANSLATOR_WNMTV2_TFLITE_DRIVER_REGISTER_H_
