#include "nlp/kelp/components/common/mobile/feature_types.h"

namespace nlp_kelp {
namespace mobile {

FeatureType::FeatureType(const std::string& name)
    : name_(name),
      is_continuous_(name.find("continuous") != std::string::npos) {}

RootFeatureType::RootFeatureType(const std::string& name,
                                 const FeatureType& base_feature_type,
                                 FeatureValue root_value)
    : FeatureType(name),
      base_feature_type_(base_feature_type),
      root_value_(root_value) {}

std::string RootFeatureType::GetFeatureValueName(FeatureValue value) const {
  if (value == root_value_) return "<ROOT>";
  return base_feature_type_.GetFeatureValueName(value);
}

FeatureValue RootFeatureType::GetDomainSize() const {
  return base_feature_type_.GetDomainSize() + 1;
}

NumericFeatureType::NumericFeatureType(const std::string& name,
                                       FeatureValue domain_size)
    : FeatureType(name), domain_size_(domain_size) {}

std::string NumericFeatureType::GetFeatureValueName(FeatureValue value) const {
  return value < 0 ? std::string() : std::to_string(value);
}

BinaryFeatureType::BinaryFeatureType(const std::string& name,
                                     const std::string& name_of_0,
                                     const std::string& name_of_1)
    : FeatureType(name), name_of_0_(name_of_0), name_of_1_(name_of_1) {}

std::string BinaryFeatureType::GetFeatureValueName(FeatureValue value) const {
  if (value == 0) return name_of_0_;
  if (value == 1) return name_of_1_;
  return std::string();
}

}  // namespace mobile
}  // namespace nlp_kelp
