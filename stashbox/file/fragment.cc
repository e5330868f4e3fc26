#include "stashbox/file/fragment.h"

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "search/common/quillon_uri/percent_encoder.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace stashbox {
namespace {

using ::search_common::PercentEncoder;

// Cuts `text` at its first `separator`; `second` is empty when `text` has
// none, which `has_separator` tells apart from an empty remainder.
struct Cut {
  absl::string_view first;
  absl::string_view second;
  bool has_separator = false;
};

Cut CutAtFirst(absl::string_view text, char separator) {
  const size_t at = text.find(separator);
  if (at == absl::string_view::npos) return {text, {}, false};
  return {text.substr(0, at), text.substr(at + 1), true};
}

absl::StatusOr<ParamValue> ParseValue(absl::string_view text) {
  if (text.empty()) {
    return util::InvalidArgumentErrorBuilder() << "Param value empty";
  }
  const size_t open = text.find('(');
  if (open == absl::string_view::npos) {
    ASSIGN_OR_RETURN(std::string name, PercentEncoder::Decode(text));
    return ParamValue(std::move(name), {});
  }
  ASSIGN_OR_RETURN(std::string name,
                   PercentEncoder::Decode(text.substr(0, open)));
  const size_t close = text.find(')', open + 1);
  if (close == absl::string_view::npos) {
    return util::InvalidArgumentErrorBuilder()
           << "Mismatched parens in param value";
  }
  if (close != text.size() - 1) {
    return util::InvalidArgumentErrorBuilder()
           << "Unexpected char after closing parens";
  }
  std::vector<SubParam> sub_params;
  for (absl::string_view piece :
       absl::StrSplit(text.substr(open + 1, close - open - 1), ',')) {
    const Cut cut = CutAtFirst(piece, '=');
    ASSIGN_OR_RETURN(std::string key, PercentEncoder::Decode(cut.first));
    if (key.empty()) {
      return util::InvalidArgumentErrorBuilder()
             << "SubParameter missing key: " << piece;
    }
    std::string value;
    if (cut.has_separator) {
      ASSIGN_OR_RETURN(value, PercentEncoder::Decode(cut.second));
    }
    if (FindSubParam(key, sub_params).has_value()) {
      return util::InvalidArgumentErrorBuilder()
             << "Duplicate subparam key: " << key << " in " << name;
    }
    sub_params.emplace_back(std::move(key), std::move(value));
  }
  return ParamValue(std::move(name), std::move(sub_params));
}

}  // namespace

absl::optional<absl::string_view> FindSubParam(
    absl::string_view key, const std::vector<SubParam>& sub_params) {
  for (const SubParam& sub_param : sub_params) {
    if (sub_param.first == key) return absl::string_view(sub_param.second);
  }
  return absl::nullopt;
}

ParamValue::Builder::Builder(const ParamValue& value)
    : name_(value.name()), sub_params_(value.sub_params()) {}

ParamValue::Builder& ParamValue::Builder::set_name(absl::string_view name) {
  name_ = std::string(name);
  return *this;
}

ParamValue::Builder& ParamValue::Builder::AddSubParam(SubParam sub_param) {
  sub_params_.push_back(std::move(sub_param));
  return *this;
}

std::string ParamValue::ToString() const {
  if (sub_params_.empty()) return name_;
  std::string text = absl::StrCat(name_, "(");
  for (size_t i = 0; i < sub_params_.size(); ++i) {
    if (i > 0) text += ',';
    text += sub_params_[i].first;
    if (!sub_params_[i].second.empty()) {
      absl::StrAppend(&text, "=", sub_params_[i].second);
    }
  }
  text += ')';
  return text;
}

Param::Builder::Builder(const Param& param) : key_(param.key()) {
  for (const ParamValue& value : param.values()) values_.emplace_back(value);
}

Param::Builder& Param::Builder::set_key(absl::string_view key) {
  key_ = std::string(key);
  return *this;
}

Param::Builder& Param::Builder::AddValue(const ParamValue::Builder& value) {
  values_.push_back(value);
  return *this;
}

ParamValue::Builder* Param::Builder::FindValue(absl::string_view name) {
  for (ParamValue::Builder& value : values_) {
    if (value.name() == name) return &value;
  }
  return nullptr;
}

Param Param::Builder::Build() const {
  std::vector<ParamValue> values;
  values.reserve(values_.size());
  for (const ParamValue::Builder& value : values_) {
    values.emplace_back(value.name(), value.sub_params());
  }
  return Param(key_, std::move(values));
}

std::string Param::ToString() const {
  if (values_.empty()) return key_;
  return absl::StrCat(
      key_, "=",
      absl::StrJoin(values_, "+", [](std::string* out, const ParamValue& v) {
        out->append(v.ToString());
      }));
}

Fragment::Builder::Builder(const Fragment& fragment) {
  for (const Param& param : fragment.params()) params_.emplace_back(param);
}

Fragment::Builder& Fragment::Builder::AddParam(const Param::Builder& param) {
  params_.push_back(param);
  return *this;
}

Param::Builder* Fragment::Builder::FindParam(absl::string_view key) {
  for (Param::Builder& param : params_) {
    if (param.key() == key) return &param;
  }
  return nullptr;
}

Fragment Fragment::Builder::Build() const {
  std::vector<Param> params;
  params.reserve(params_.size());
  for (const Param::Builder& param : params_) params.push_back(param.Build());
  return Fragment(std::move(params));
}

absl::StatusOr<Fragment> Fragment::Parse(absl::string_view text) {
  std::vector<Param> params;
  for (absl::string_view piece : absl::StrSplit(text, '&')) {
    const Cut cut = CutAtFirst(piece, '=');
    ASSIGN_OR_RETURN(std::string key, PercentEncoder::Decode(cut.first));
    for (const Param& earlier : params) {
      if (earlier.key() == key) {
        return util::InvalidArgumentErrorBuilder()
               << "Repeated param key: " << key;
      }
    }
    std::vector<ParamValue> values;
    if (cut.has_separator) {
      for (absl::string_view value_text : absl::StrSplit(cut.second, '+')) {
        ASSIGN_OR_RETURN(ParamValue value, ParseValue(value_text));
        values.push_back(std::move(value));
      }
    }
    params.emplace_back(std::move(key), std::move(values));
  }
  return Fragment(std::move(params));
}

absl::optional<absl::Span<const ParamValue>> Fragment::FindParam(
    absl::string_view key) const {
  for (const Param& param : params_) {
    if (param.key() == key) return absl::Span<const ParamValue>(param.values());
  }
  return absl::nullopt;
}

std::string Fragment::ToString() const {
  return absl::StrJoin(params_, "&", [](std::string* out, const Param& p) {
    out->append(p.ToString());
  });
}

bool operator==(const ParamValue& a, const ParamValue& b) {
  return a.name() == b.name() && a.sub_params() == b.sub_params();
}

bool operator==(const Param& a, const Param& b) {
  return a.key() == b.key() && a.values() == b.values();
}

bool operator==(const Fragment& a, const Fragment& b) {
  return a.params() == b.params();
}

bool operator==(const ParamValue::Builder& a, const ParamValue::Builder& b) {
  return a.name() == b.name() && a.sub_params() == b.sub_params();
}

bool operator==(const Param::Builder& a, const Param::Builder& b) {
  return a.Build() == b.Build();
}

bool operator==(const Fragment::Builder& a, const Fragment::Builder& b) {
  return a.Build() == b.Build();
}

void PrintTo(const Param& param, std::ostream* os) {
  *os << param.key() << "." << param.values().size();
}

void PrintTo(const ParamValue& value, std::ostream* os) {
  *os << value.name() << "." << value.sub_params().size();
}

}  // namespace stashbox
