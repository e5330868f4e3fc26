#include "nlp/kelp/components/common/mobile/task_context.h"

#include "nlp/kelp/components/common/mobile/lite_strings.h"

namespace nlp_kelp {
namespace mobile {

std::string TaskContext::GetInputPath(const std::string& name) const {
  const auto it = inputs_.find(name);
  return it == inputs_.end() ? std::string() : it->second;
}

void TaskContext::SetInputPath(const std::string& name,
                               const std::string& file_name) {
  inputs_[name] = file_name;
}

const std::string* TaskContext::Find(const std::string& name) const {
  const auto it = parameters_.find(name);
  return it == parameters_.end() ? nullptr : &it->second;
}

std::string TaskContext::Get(const std::string& name,
                             const char* default_value) const {
  const std::string* value = Find(name);
  if (value != nullptr) return *value;
  return default_value == nullptr ? std::string() : default_value;
}

namespace {

// The parsed value of `text`; the default when it is absent, empty or does
// not parse.
template <typename T>
T ParsedOrDefault(const std::string* text, T default_value,
                  bool (*parse)(const char*, T*)) {
  T value{};
  if (text == nullptr || text->empty() || !parse(text->c_str(), &value)) {
    return default_value;
  }
  return value;
}

}  // namespace

int TaskContext::Get(const std::string& name, int default_value) const {
  return ParsedOrDefault(Find(name), default_value, &LiteAtoi);
}

float TaskContext::Get(const std::string& name, float default_value) const {
  return ParsedOrDefault(Find(name), default_value, &LiteAtof);
}

bool TaskContext::Get(const std::string& name, bool default_value) const {
  const std::string* text = Find(name);
  if (text == nullptr || text->empty()) return default_value;
  return *text == "true";
}

void TaskContext::SetParameter(const std::string& name,
                               const std::string& value) {
  parameters_[name] = value;
}

}  // namespace mobile
}  // namespace nlp_kelp
