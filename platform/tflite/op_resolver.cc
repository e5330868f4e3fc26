#include "platform/tflite/op_resolver.h"

#include <climits>

#include "platform/tflite/schema_generated.h"

namespace tflite {

const TfLiteRegistration* MutableOpResolver::FindOp(BuiltinOperator op,
                                                    int version) const {
  auto range = builtins_.equal_range(static_cast<int32_t>(op));
  // The latest addition covering the version wins.
  const TfLiteRegistration* found = nullptr;
  for (auto it = range.first; it != range.second; ++it) {
    if (version >= it->second.min_version &&
        version <= it->second.max_version) {
      found = &it->second.registration;
    }
  }
  return found;
}

const TfLiteRegistration* MutableOpResolver::FindOp(const char* op,
                                                    int version) const {
  if (op == nullptr) return nullptr;
  auto it = customs_.find({std::string(op), version});
  return it == customs_.end() ? nullptr : &it->second;
}

void MutableOpResolver::AddBuiltin(BuiltinOperator op,
                                   const TfLiteRegistration* registration) {
  AddBuiltin(op, registration, INT_MIN, INT_MAX);
}

void MutableOpResolver::AddBuiltin(BuiltinOperator op,
                                   const TfLiteRegistration* registration,
                                   int min_version, int max_version) {
  if (registration == nullptr) return;
  BuiltinEntry entry{*registration, min_version, max_version};
  entry.registration.builtin_code = static_cast<int32_t>(op);
  entry.registration.custom_name = nullptr;
  builtins_.emplace(static_cast<int32_t>(op), entry);
}

void MutableOpResolver::AddCustom(const char* name,
                                  const TfLiteRegistration* registration,
                                  int version) {
  if (name == nullptr || registration == nullptr) return;
  auto key = std::make_pair(std::string(name), version);
  TfLiteRegistration copy = *registration;
  copy.builtin_code = BuiltinOperator_CUSTOM;
  copy.version = version;
  auto it = customs_.insert_or_assign(key, copy).first;
  // The name points into the map's own key, which never moves.
  it->second.custom_name = it->first.first.c_str();
}

void MutableOpResolver::AddAll(const MutableOpResolver& other) {
  for (const auto& [code, entry] : other.builtins_) {
    builtins_.emplace(code, entry);
  }
  for (const auto& [key, registration] : other.customs_) {
    auto it = customs_.insert_or_assign(key, registration).first;
    it->second.custom_name = it->first.first.c_str();
  }
}

}  // namespace tflite
