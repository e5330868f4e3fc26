#include "nlp/kelp/components/common/mobile/feature_extractor.h"

#include "nlp/kelp/components/common/mobile/fel_parser.h"
#include "nlp/kelp/components/common/mobile/lite_strings.h"

namespace nlp_kelp {
namespace mobile {

GenericFeatureFunction::GenericFeatureFunction() = default;
GenericFeatureFunction::~GenericFeatureFunction() = default;

void GenericFeatureFunction::GetFeatureTypes(
    std::vector<FeatureType*>* types) const {
  if (feature_type_ != nullptr) types->push_back(feature_type_.get());
}

FeatureType* GenericFeatureFunction::GetFeatureType() const {
  if (feature_type_ != nullptr) return feature_type_.get();
  std::vector<FeatureType*> types;
  GetFeatureTypes(&types);
  return types.size() == 1 ? types[0] : nullptr;
}

std::string GenericFeatureFunction::GetParameter(
    const std::string& name, const std::string& default_value) const {
  for (int i = 0; i < descriptor_->parameter_size(); ++i) {
    if (descriptor_->parameter(i).name() == name) {
      return descriptor_->parameter(i).value();
    }
  }
  return default_value;
}

int GenericFeatureFunction::GetIntParameter(const std::string& name,
                                            int default_value) const {
  const std::string text = GetParameter(name, "");
  if (text.empty()) return default_value;
  int value = 0;
  if (LiteAtoi(text.c_str(), &value)) return value;
  KELPM_LOG(DFATAL) << "Unable to parse '" << text << "' as int for parameter "
                    << name;
  return default_value;
}

bool GenericFeatureFunction::GetBoolParameter(const std::string& name,
                                              bool default_value) const {
  const std::string text = GetParameter(name, "");
  if (text.empty()) return default_value;
  if (text == "true") return true;
  if (text == "false") return false;
  KELPM_LOG(DFATAL) << "Illegal value '" << text << "' for bool parameter "
                    << name;
  return default_value;
}

std::string GenericFeatureFunction::name() const {
  if (!descriptor_->name().empty()) return descriptor_->name();
  std::string text;
  if (!prefix_.empty()) text = prefix_ + ".";
  ToFEL(*descriptor_, &text);
  return text;
}

std::string GenericFeatureFunction::FunctionName() const {
  std::string text;
  ToFELFunction(*descriptor_, &text);
  return text;
}

std::string GenericFeatureFunction::SubPrefix() const {
  if (prefix_.empty()) return FunctionName();
  return prefix_ + "." + FunctionName();
}

void GenericFeatureFunction::set_feature_type(FeatureType* type) {
  KELPM_CHECK_EQ(feature_type_, nullptr);
  feature_type_.reset(type);
}

GenericFeatureExtractor::GenericFeatureExtractor() = default;
GenericFeatureExtractor::~GenericFeatureExtractor() = default;

bool GenericFeatureExtractor::Parse(const std::string& fel) {
  FELParser parser;
  if (!parser.Parse(fel, &descriptor_)) {
    KELPM_LOG(ERROR) << "Error parsing the FEL spec " << fel;
    return false;
  }
  return InitializeFeatureFunctions();
}

bool GenericFeatureExtractor::InitializeFeatureTypes() {
  feature_types_.clear();
  if (!CheckFeatureTypes()) return false;
  GetFeatureTypes(&feature_types_);
  for (size_t i = 0; i < feature_types_.size(); ++i) {
    FeatureType* type = feature_types_[i];
    type->set_base(i);
    const FeatureValue domain_size = type->GetDomainSize();
    if (domain_size < 0) {
      KELPM_LOG(ERROR) << "Illegal domain size for feature " << type->name()
                       << ": " << domain_size;
      return false;
    }
  }
  return true;
}

}  // namespace mobile
}  // namespace nlp_kelp
