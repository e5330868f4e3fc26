// Finding the kernel registration of each operator of a model.
#ifndef PLATFORM_TFLITE_OP_RESOLVER_H_
#define PLATFORM_TFLITE_OP_RESOLVER_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/tflite/common.h"

namespace tflite {

// Declared in full by the generated schema header.
enum BuiltinOperator : int32_t;

class OpResolver {
 public:
  virtual ~OpResolver() = default;
  // Null when the operator is not available in that version.
  virtual const TfLiteRegistration* FindOp(BuiltinOperator op,
                                           int version) const = 0;
  virtual const TfLiteRegistration* FindOp(const char* op,
                                           int version) const = 0;
};

// A resolver filled by calls. A builtin operator answers every version it
// was added for (AddBuiltin without versions: every version); custom
// operators are found by name and exact version.
class MutableOpResolver : public OpResolver {
 public:
  const TfLiteRegistration* FindOp(BuiltinOperator op,
                                   int version) const override;
  const TfLiteRegistration* FindOp(const char* op, int version) const override;

  // Every version of `op`.
  void AddBuiltin(BuiltinOperator op, const TfLiteRegistration* registration);
  // Versions min_version..max_version of `op`.
  void AddBuiltin(BuiltinOperator op, const TfLiteRegistration* registration,
                  int min_version, int max_version);
  void AddCustom(const char* name, const TfLiteRegistration* registration,
                 int version = 1);
  // Adds everything `other` holds (entries of `other` win).
  void AddAll(const MutableOpResolver& other);

 private:
  struct BuiltinEntry {
    TfLiteRegistration registration;
    int min_version;
    int max_version;
  };
  std::multimap<int32_t, BuiltinEntry> builtins_;
  std::map<std::pair<std::string, int>, TfLiteRegistration> customs_;
};

}  // namespace tflite

#endif  // PLATFORM_TFLITE_OP_RESOLVER_H_
