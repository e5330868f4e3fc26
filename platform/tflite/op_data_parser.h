// Parses a builtin operator's options into its builtin_op_data.h struct.
#ifndef PLATFORM_TFLITE_OP_DATA_PARSER_H_
#define PLATFORM_TFLITE_OP_DATA_PARSER_H_

#include <cstdint>

#include "platform/tflite/common.h"
#include "platform/tflite/error_reporter.h"

namespace tflite {

struct Operator;

namespace internal {

// Sets *builtin_data to a malloc'ed struct (free with free()), or null for
// operators without parsed options. Fails with a report on options the
// struct cannot hold.
TfLiteStatus ParseBuiltinOptions(const Operator* op, int32_t builtin_code,
                                 ErrorReporter* reporter, void** builtin_data);

}  // namespace internal
}  // namespace tflite

#endif  // PLATFORM_TFLITE_OP_DATA_PARSER_H_
