// C-level types of the interpreter: tensors, nodes, kernel registrations and
// the context kernels see. Shaped after the TF Lite C API that callers and
// kernels are written against.
#ifndef PLATFORM_TFLITE_COMMON_H_
#define PLATFORM_TFLITE_COMMON_H_

#include <stdarg.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

typedef enum TfLiteStatus {
  kTfLiteOk = 0,
  kTfLiteError = 1,
} TfLiteStatus;

// Interpreter element types. The numbering is the interpreter's own and
// differs from the model file's TensorType (convert through one table).
typedef enum TfLiteType {
  kTfLiteNoType = 0,
  kTfLiteFloat32 = 1,
  kTfLiteInt32 = 2,
  kTfLiteUInt8 = 3,
  kTfLiteInt64 = 4,
  kTfLiteString = 5,
  kTfLiteBool = 6,
  kTfLiteInt16 = 7,
  kTfLiteComplex64 = 8,
  kTfLiteInt8 = 9,
  kTfLiteFloat16 = 10,
  kTfLiteFloat64 = 11,
  kTfLiteComplex128 = 12,
  kTfLiteUInt64 = 13,
  kTfLiteResource = 14,
  kTfLiteVariant = 15,
  kTfLiteUInt32 = 16,
  kTfLiteUInt16 = 17,
  kTfLiteInt4 = 18,
  kTfLiteBFloat16 = 19,
} TfLiteType;

// Name of a type ("FLOAT32", ...); "Unknown type" for codes outside the list.
const char* TfLiteTypeGetName(TfLiteType type);

// Bytes per element; 0 for types without a fixed element size (string,
// resource, variant, int4).
size_t TfLiteTypeGetSize(TfLiteType type);

typedef struct TfLiteIntArray {
  int size;
  int data[];
} TfLiteIntArray;

size_t TfLiteIntArrayGetSizeInBytes(int size);
// A new array of `size` elements (uninitialised); null when size < 0.
TfLiteIntArray* TfLiteIntArrayCreate(int size);
TfLiteIntArray* TfLiteIntArrayCopy(const TfLiteIntArray* src);
void TfLiteIntArrayFree(TfLiteIntArray* a);
int TfLiteIntArrayEqual(const TfLiteIntArray* a, const TfLiteIntArray* b);
int TfLiteIntArrayEqualsArray(const TfLiteIntArray* a, int b_size,
                              const int b_data[]);

typedef struct TfLiteFloatArray {
  int size;
  float data[];
} TfLiteFloatArray;

TfLiteFloatArray* TfLiteFloatArrayCreate(int size);
void TfLiteFloatArrayFree(TfLiteFloatArray* a);

typedef struct TfLiteFloat16 {
  uint16_t data;
} TfLiteFloat16;

// Per-tensor affine quantisation: real = scale * (q - zero_point).
typedef struct TfLiteQuantizationParams {
  float scale;
  int32_t zero_point;
} TfLiteQuantizationParams;

typedef enum TfLiteQuantizationType {
  kTfLiteNoQuantization = 0,
  kTfLiteAffineQuantization = 1,
} TfLiteQuantizationType;

// Per-axis (or per-tensor, size 1) affine parameters.
typedef struct TfLiteAffineQuantization {
  TfLiteFloatArray* scale;
  TfLiteIntArray* zero_point;
  int32_t quantized_dimension;
} TfLiteAffineQuantization;

typedef struct TfLiteQuantization {
  TfLiteQuantizationType type;
  // A TfLiteAffineQuantization for kTfLiteAffineQuantization, else null.
  void* params;
} TfLiteQuantization;

// Frees the parameters and resets to kTfLiteNoQuantization.
void TfLiteQuantizationFree(TfLiteQuantization* quantization);

typedef enum TfLiteAllocationType {
  kTfLiteMemNone = 0,
  // Memory owned outside the interpreter (model bytes, caller buffers).
  kTfLiteMmapRo,
  // Interpreter memory sized at AllocateTensors.
  kTfLiteArenaRw,
  // Interpreter memory kept across invocations (variable tensors).
  kTfLiteArenaRwPersistent,
  // Interpreter memory sized by the kernel during Invoke.
  kTfLiteDynamic,
} TfLiteAllocationType;

typedef union TfLitePtrUnion {
  int32_t* i32;
  uint32_t* u32;
  int64_t* i64;
  uint64_t* u64;
  float* f;
  TfLiteFloat16* f16;
  double* f64;
  char* raw;
  const char* raw_const;
  uint8_t* uint8;
  bool* b;
  int16_t* i16;
  uint16_t* ui16;
  int8_t* int8;
  void* data;
} TfLitePtrUnion;

typedef struct TfLiteTensor {
  TfLiteType type;
  TfLitePtrUnion data;
  // Owned by the interpreter; replace only through context->ResizeTensor.
  TfLiteIntArray* dims;
  TfLiteQuantizationParams params;
  TfLiteAllocationType allocation_type;
  size_t bytes;
  // The Allocation object the data lives in, if any.
  const void* allocation;
  const char* name;
  bool is_variable;
  TfLiteQuantization quantization;
  // Shape with -1 for dimensions unknown at conversion; null when the model
  // gives none.
  TfLiteIntArray* dims_signature;
} TfLiteTensor;

typedef struct TfLiteNode {
  TfLiteIntArray* inputs;
  TfLiteIntArray* outputs;
  TfLiteIntArray* intermediates;
  TfLiteIntArray* temporaries;
  // What the registration's init returned.
  void* user_data;
  // Parsed options of a builtin operator (a struct of builtin_op_data.h), or
  // null.
  void* builtin_data;
  // Option bytes of a custom operator, or null.
  const void* custom_initial_data;
  int custom_initial_data_size;
} TfLiteNode;

typedef enum TfLiteExternalContextType {
  kTfLiteEigenContext = 0,
  kTfLiteGemmLowpContext = 1,
  kTfLiteEdgeTpuContext = 2,
  kTfLiteCpuBackendContext = 3,
  kTfLiteMaxExternalContexts = 4,
} TfLiteExternalContextType;

struct TfLiteContext;

typedef struct TfLiteExternalContext {
  TfLiteExternalContextType type;
  TfLiteStatus (*Refresh)(struct TfLiteContext* context);
} TfLiteExternalContext;

typedef struct TfLiteContext {
  size_t tensors_size;
  TfLiteTensor* tensors;
  // Thread count set on the interpreter (-1: the interpreter's default).
  int recommended_num_threads;
  void* impl_;
  // Sets the tensor's dims to new_size, taking ownership of it (also on
  // failure), and resizes its memory where the interpreter owns it.
  TfLiteStatus (*ResizeTensor)(struct TfLiteContext*, TfLiteTensor* tensor,
                               TfLiteIntArray* new_size);
  // printf-style report to the interpreter's error reporter.
  void (*ReportError)(struct TfLiteContext*, const char* format, ...);
  TfLiteExternalContext* (*GetExternalContext)(struct TfLiteContext*,
                                               TfLiteExternalContextType);
  // The interpreter's memory limit in bytes: kernels keep the multiply-adds
  // of one run within it, so that a damaged shape cannot make one take
  // unbounded time.
  uint64_t memory_limit;
} TfLiteContext;

typedef struct TfLiteRegistration {
  // For builtin operators `buffer` is the node's builtin_data and length 0;
  // for custom operators the option bytes.
  void* (*init)(TfLiteContext* context, const char* buffer, size_t length);
  void (*free)(TfLiteContext* context, void* buffer);
  TfLiteStatus (*prepare)(TfLiteContext* context, TfLiteNode* node);
  TfLiteStatus (*invoke)(TfLiteContext* context, TfLiteNode* node);
  const char* (*profiling_string)(const TfLiteContext* context,
                                  const TfLiteNode* node);
  int32_t builtin_code;
  const char* custom_name;
  int version;
} TfLiteRegistration;

#endif  // PLATFORM_TFLITE_COMMON_H_
