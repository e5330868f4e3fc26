// Parsed feature expressions: one descriptor per feature, nested features
// owned by their parent, and the printer back to expression text. The
// printed form also names features and their sub-prefixes, so its exact
// spelling matters.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_FEATURE_DESCRIPTORS_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_FEATURE_DESCRIPTORS_H_

#include <memory>
#include <string>
#include <vector>

namespace nlp_kelp {
namespace mobile {

class Parameter {
 public:
  const std::string& name() const { return name_; }
  void set_name(const std::string& name) { name_ = name; }
  const std::string& value() const { return value_; }
  void set_value(const std::string& value) { value_ = value; }

 private:
  std::string name_;
  std::string value_;
};

class FeatureFunctionDescriptor;

// Feature descriptors in order, each owned.
class FeatureDescriptorList {
 public:
  FeatureDescriptorList();
  ~FeatureDescriptorList();
  FeatureDescriptorList(FeatureDescriptorList&&) noexcept;
  FeatureDescriptorList& operator=(FeatureDescriptorList&&) noexcept;

  int feature_size() const { return features_.size(); }
  const FeatureFunctionDescriptor& feature(int i) const { return *features_[i]; }
  FeatureFunctionDescriptor* mutable_feature(int i) { return features_[i].get(); }
  FeatureFunctionDescriptor* add_feature();

 private:
  std::vector<std::unique_ptr<FeatureFunctionDescriptor>> features_;
};

// One parsed feature with its nested features.
class FeatureFunctionDescriptor : public FeatureDescriptorList {
 public:
  // The registry name of the feature function.
  const std::string& type() const { return type_; }
  void set_type(const std::string& type) { type_ = type; }
  // An explicit name (written ":name"); empty when not given.
  const std::string& name() const { return name_; }
  void set_name(const std::string& name) { name_ = name; }
  // 0 when not given.
  int argument() const { return argument_; }
  void set_argument(int argument) { argument_ = argument; }

  // In source order; duplicates are kept.
  int parameter_size() const { return parameters_.size(); }
  const Parameter& parameter(int i) const { return parameters_[i]; }
  // Valid until the next add_parameter().
  Parameter* add_parameter() { return &parameters_.emplace_back(); }

  std::string DebugString() const;

 private:
  std::string type_;
  std::string name_;
  int argument_ = 0;
  std::vector<Parameter> parameters_;
};

// The top-level features of one expression text.
class FeatureExtractorDescriptor : public FeatureDescriptorList {
 public:
  std::string DebugString() const;
};

// Appends the feature's type and parameter list, as in
// `f(2,a="b")`; "(...)" is left out when the argument is 0 and there are no
// parameters. The explicit name is never printed; values are not escaped.
void ToFELFunction(const FeatureFunctionDescriptor& function, std::string* out);
// Appends the feature with its nested features: a single nested feature
// follows a ".", several are written " { a b } ".
void ToFEL(const FeatureFunctionDescriptor& function, std::string* out);
// Appends each top-level feature followed by "\n".
void ToFEL(const FeatureExtractorDescriptor& extractor, std::string* out);

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_FEATURE_DESCRIPTORS_H_
