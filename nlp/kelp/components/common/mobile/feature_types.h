// Feature types: what a feature function's values mean and how many there
// are. The extractor numbers the types of its functions (`base`), which
// places each type's embeddings in the network input.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_FEATURE_TYPES_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_FEATURE_TYPES_H_

#include <cstdint>
#include <string>

namespace nlp_kelp {
namespace mobile {

// -1 means no feature. For a continuous type the low 32 bits are a signed
// id and the high 32 bits a float weight.
using FeatureValue = int64_t;

class FeatureType {
 public:
  // Continuous when the name contains "continuous".
  explicit FeatureType(const std::string& name);
  virtual ~FeatureType() = default;
  FeatureType(const FeatureType&) = delete;
  FeatureType& operator=(const FeatureType&) = delete;

  virtual std::string GetFeatureValueName(FeatureValue value) const = 0;
  virtual FeatureValue GetDomainSize() const = 0;

  const std::string& name() const { return name_; }
  FeatureValue base() const { return base_; }
  void set_base(FeatureValue base) { base_ = base; }
  bool is_continuous() const { return is_continuous_; }

 private:
  const std::string name_;
  FeatureValue base_ = 0;
  const bool is_continuous_;
};

// Another type plus one value for the parser's root position.
class RootFeatureType : public FeatureType {
 public:
  // `base_feature_type` must outlive this type.
  RootFeatureType(const std::string& name,
                  const FeatureType& base_feature_type,
                  FeatureValue root_value);

  // "<ROOT>" for the root value, else the wrapped type's name.
  std::string GetFeatureValueName(FeatureValue value) const override;
  // The wrapped type's domain size plus 1.
  FeatureValue GetDomainSize() const override;

 private:
  const FeatureType& base_feature_type_;
  const FeatureValue root_value_;
};

// Values 0 .. domain size - 1, named by their decimal text.
class NumericFeatureType : public FeatureType {
 public:
  NumericFeatureType(const std::string& name, FeatureValue domain_size);

  // Empty for negative values.
  std::string GetFeatureValueName(FeatureValue value) const override;
  FeatureValue GetDomainSize() const override { return domain_size_; }

 private:
  const FeatureValue domain_size_;
};

// Two named values, 0 and 1.
class BinaryFeatureType : public FeatureType {
 public:
  BinaryFeatureType(const std::string& name, const std::string& name_of_0,
                    const std::string& name_of_1);

  // Empty for values other than 0 and 1.
  std::string GetFeatureValueName(FeatureValue value) const override;
  FeatureValue GetDomainSize() const override { return 2; }

 private:
  const std::string name_of_0_;
  const std::string name_of_1_;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_FEATURE_TYPES_H_
