#include "nlp/kelp/components/common/mobile/feature_descriptors.h"

namespace nlp_kelp {
namespace mobile {

FeatureDescriptorList::FeatureDescriptorList() = default;
FeatureDescriptorList::~FeatureDescriptorList() = default;
FeatureDescriptorList::FeatureDescriptorList(FeatureDescriptorList&&) noexcept =
    default;
FeatureDescriptorList& FeatureDescriptorList::operator=(
    FeatureDescriptorList&&) noexcept = default;

FeatureFunctionDescriptor* FeatureDescriptorList::add_feature() {
  return features_.emplace_back(std::make_unique<FeatureFunctionDescriptor>())
      .get();
}

std::string FeatureFunctionDescriptor::DebugString() const {
  std::string text;
  ToFEL(*this, &text);
  return text;
}

std::string FeatureExtractorDescriptor::DebugString() const {
  std::string text;
  ToFEL(*this, &text);
  return text;
}

void ToFELFunction(const FeatureFunctionDescriptor& function,
                   std::string* out) {
  out->append(function.type());
  if (function.argument() == 0 && function.parameter_size() == 0) return;
  out->push_back('(');
  bool first = true;
  if (function.argument() != 0) {
    out->append(std::to_string(function.argument()));
    first = false;
  }
  for (int i = 0; i < function.parameter_size(); ++i) {
    if (!first) out->push_back(',');
    first = false;
    const Parameter& parameter = function.parameter(i);
    out->append(parameter.name());
    out->append("=\"");
    out->append(parameter.value());
    out->push_back('"');
  }
  out->push_back(')');
}

void ToFEL(const FeatureFunctionDescriptor& function, std::string* out) {
  const FeatureFunctionDescriptor* current = &function;
  ToFELFunction(*current, out);
  while (current->feature_size() == 1) {
    current = &current->feature(0);
    out->push_back('.');
    ToFELFunction(*current, out);
  }
  if (current->feature_size() > 1) {
    out->append(" { ");
    for (int i = 0; i < current->feature_size(); ++i) {
      if (i > 0) out->push_back(' ');
      ToFEL(current->feature(i), out);
    }
    out->append(" } ");
  }
}

void ToFEL(const FeatureExtractorDescriptor& extractor, std::string* out) {
  for (int i = 0; i < extractor.feature_size(); ++i) {
    ToFEL(extractor.feature(i), out);
    out->push_back('\n');
  }
}

}  // namespace mobile
}  // namespace nlp_kelp
