// The named parameters and inputs every toolkit model is configured with.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_TASK_CONTEXT_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_TASK_CONTEXT_H_

#include <map>
#include <string>

namespace nlp_kelp {
namespace mobile {

// Two maps, keys in byte order: input name to file name, and parameter name
// to value text. Filled once, then read (possibly from several threads).
class TaskContext {
 public:
  // The file name of input `name`; empty when there is no such input.
  std::string GetInputPath(const std::string& name) const;
  void SetInputPath(const std::string& name, const std::string& file_name);

  // The value of parameter `name`, or the default when it is absent. The
  // numeric forms also fall back to the default for an empty or unparsable
  // value (LiteAtoi, LiteAtof). The boolean form gives the default for an
  // absent or empty value, true for exactly "true", false for anything else.
  std::string Get(const std::string& name, const char* default_value) const;
  int Get(const std::string& name, int default_value) const;
  float Get(const std::string& name, float default_value) const;
  bool Get(const std::string& name, bool default_value) const;
  void SetParameter(const std::string& name, const std::string& value);

 private:
  // Null when the parameter is absent.
  const std::string* Find(const std::string& name) const;

  std::map<std::string, std::string> inputs_;
  std::map<std::string, std::string> parameters_;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_TASK_CONTEXT_H_
