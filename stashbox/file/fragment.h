// Parameters carried in the fragment of a storage URI, such as
// "transform=t1(level=9)+t2&mode=r": a fragment is a list of parameters
// joined by "&", a parameter a key with values joined by "+" after "=", and
// a value a name with optional sub-parameters "(k=v,k2)".
//
// Keys, names and sub-parameter values are percent-decoded after splitting,
// so text meant literally must be encoded where it would split. Nothing is
// encoded on the way out: ToString of a fragment whose texts need no
// encoding parses back to an equal fragment.
//
//   ASSIGN_OR_RETURN(Fragment fragment, Fragment::Parse(uri.encoded_fragment()));
//   if (auto values = fragment.FindParam("transform")) ...
#ifndef STASHBOX_FILE_FRAGMENT_H_
#define STASHBOX_FILE_FRAGMENT_H_

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "absl/types/span.h"

namespace stashbox {

// Key and value; the value is empty when the text had no "=".
using SubParam = std::pair<std::string, std::string>;

// The value of the first pair keyed `key`.
absl::optional<absl::string_view> FindSubParam(
    absl::string_view key, const std::vector<SubParam>& sub_params);

class ParamValue {
 public:
  class Builder {
   public:
    Builder() = default;
    explicit Builder(const ParamValue& value);

    Builder& set_name(absl::string_view name);
    // No check for duplicate keys.
    Builder& AddSubParam(SubParam sub_param);

    const std::string& name() const { return name_; }
    const std::vector<SubParam>& sub_params() const { return sub_params_; }

   private:
    std::string name_;
    std::vector<SubParam> sub_params_;
  };

  ParamValue(std::string name, std::vector<SubParam> sub_params)
      : name_(std::move(name)), sub_params_(std::move(sub_params)) {}

  const std::string& name() const { return name_; }
  const std::vector<SubParam>& sub_params() const { return sub_params_; }

  std::string ToString() const;

 private:
  std::string name_;
  std::vector<SubParam> sub_params_;
};

class Param {
 public:
  class Builder {
   public:
    Builder() = default;
    explicit Builder(const Param& param);

    Builder& set_key(absl::string_view key);
    Builder& AddValue(const ParamValue::Builder& value);
    // The first value named `name`, or null.
    ParamValue::Builder* FindValue(absl::string_view name);

    Param Build() const;

    const std::string& key() const { return key_; }
    const std::vector<ParamValue::Builder>& values() const { return values_; }

   private:
    std::string key_;
    std::vector<ParamValue::Builder> values_;
  };

  Param(std::string key, std::vector<ParamValue> values)
      : key_(std::move(key)), values_(std::move(values)) {}

  const std::string& key() const { return key_; }
  // Empty when the text had no "=".
  const std::vector<ParamValue>& values() const { return values_; }

  std::string ToString() const;

 private:
  std::string key_;
  std::vector<ParamValue> values_;
};

class Fragment {
 public:
  class Builder {
   public:
    Builder() = default;
    explicit Builder(const Fragment& fragment);

    // No check for duplicate keys.
    Builder& AddParam(const Param::Builder& param);
    // The first parameter keyed `key`, or null.
    Param::Builder* FindParam(absl::string_view key);

    Fragment Build() const;

    const std::vector<Param::Builder>& params() const { return params_; }

   private:
    std::vector<Param::Builder> params_;
  };

  explicit Fragment(std::vector<Param> params) : params_(std::move(params)) {}

  // `text` is the fragment still encoded. Fails with INVALID_ARGUMENT on a
  // repeated key, an empty value, unbalanced or trailing parentheses, a
  // sub-parameter without key or with a repeated key, or bad
  // percent-encoding; no partial result.
  static absl::StatusOr<Fragment> Parse(absl::string_view text);

  const std::vector<Param>& params() const { return params_; }

  // The values of the first parameter keyed `key`.
  absl::optional<absl::Span<const ParamValue>> FindParam(
      absl::string_view key) const;

  std::string ToString() const;

 private:
  std::vector<Param> params_;
};

bool operator==(const ParamValue& a, const ParamValue& b);
bool operator==(const Param& a, const Param& b);
bool operator==(const Fragment& a, const Fragment& b);
// Builders are equal when the values they build are.
bool operator==(const ParamValue::Builder& a, const ParamValue::Builder& b);
bool operator==(const Param::Builder& a, const Param::Builder& b);
bool operator==(const Fragment::Builder& a, const Fragment::Builder& b);

// "<key>.<number of values>" and "<name>.<number of sub-parameters>".
void PrintTo(const Param& param, std::ostream* os);
void PrintTo(const ParamValue& value, std::ostream* os);

}  // namespace stashbox

#endif  // STASHBOX_FILE_FRAGMENT_H_
