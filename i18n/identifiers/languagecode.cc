#include "i18n/identifiers/languagecode.h"

#include <iterator>
#include <utility>

#include "absl/strings/str_join.h"

namespace i18n_identifiers {

const LanguageCode& LanguageCode::ROOT() {
  static const LanguageCode* const root = new LanguageCode("");
  return *root;
}

const LanguageCode& LanguageCode::UNDEFINED() {
  static const LanguageCode* const undefined = [] {
    auto* code = new LanguageCode("und");
    code->language_length_ = 3;
    return code;
  }();
  return *undefined;
}

LanguageCode::LanguageCode(std::string text) : tag_(std::move(text)) {}

LanguageCode::LanguageCode(const LanguageCode& other)
    : tag_(other.tag_),
      language_length_(other.language_length_),
      script_(other.script_),
      region_(other.region_),
      has_region_(other.has_region_),
      parent_length_(other.parent_length_),
      extra_(other.extra_ ? std::make_unique<Extra>(*other.extra_) : nullptr) {}

LanguageCode& LanguageCode::operator=(const LanguageCode& other) {
  if (this != &other) *this = LanguageCode(other);
  return *this;
}

LanguageCode::LanguageCode(LanguageCode&& other) noexcept = default;
LanguageCode& LanguageCode::operator=(LanguageCode&& other) noexcept = default;
LanguageCode::~LanguageCode() = default;

LanguageCode::Extra::Extra(const Extra& other) : Extra(other, other.offset) {
  variants = other.variants;
}

LanguageCode::Extra::Extra(const Extra& other, size_t new_offset)
    : offset(new_offset),
      transform_options(other.transform_options),
      options(other.options),
      private_use(other.private_use),
      transform_language(
          other.transform_language
              ? std::make_unique<LanguageCode>(*other.transform_language)
              : nullptr) {}

LanguageCode LanguageCode::parent() const {
  if (parent_length_ == 0) return ROOT();
  const size_t p = parent_length_;
  const bool keep_extensions = extra_ && extra_->HasExtensions();
  std::string text = tag_.substr(0, p);
  if (keep_extensions) text.append(tag_, extra_->offset, std::string::npos);

  LanguageCode result(std::move(text));
  result.language_length_ = language_length_;
  // Keep what lies before the removed component: the script unless the
  // script itself went, the region only when the variants went.
  const bool keep_script = has_region_ || has_variants();
  const bool keep_region = has_region_ && has_variants();
  if (keep_script) result.script_ = script_;
  if (keep_region) {
    result.region_ = region_;
    result.has_region_ = true;
  }
  if (keep_extensions) result.extra_ = std::make_unique<Extra>(*extra_, p);
  if (keep_region) {
    result.parent_length_ = static_cast<uint8_t>(tag_.rfind('-', p - 1));
  } else if (keep_script && result.has_script()) {
    result.parent_length_ = language_length_;
  }
  return result;
}

LanguageCode LanguageCode::language_subtag() const {
  if (tag_.size() <= 3) return *this;
  if (language_length_ <= 1) return UNDEFINED();
  LanguageCode result(tag_.substr(0, language_length_));
  result.language_length_ = language_length_;
  return result;
}

LanguageCode LanguageCode::written_language() const {
  const size_t length = has_script() ? language_length_ + 5 : language_length_;
  if (tag_.size() == length) return *this;
  if (language_length_ <= 1) return UNDEFINED();
  LanguageCode result(tag_.substr(0, length));
  result.language_length_ = language_length_;
  result.script_ = script_;
  if (has_script()) result.parent_length_ = language_length_;
  return result;
}

std::list<absl::string_view> LanguageCode::variants() const {
  std::list<absl::string_view> result;
  if (!extra_) return result;
  const absl::string_view tag = tag_;
  for (const Extra::StringView& variant : extra_->variants) {
    result.push_back(tag.substr(variant.position, variant.length));
  }
  return result;
}

absl::optional<LanguageCode> LanguageCode::transform_language() const {
  if (!extra_ || !extra_->transform_language) return absl::nullopt;
  return *extra_->transform_language;
}

std::map<absl::string_view, absl::string_view> LanguageCode::KeyValues(
    const std::forward_list<Extra::KeyValue>& list) const {
  std::map<absl::string_view, absl::string_view> result;
  const absl::string_view extensions =
      absl::string_view(tag_).substr(extra_->offset);
  for (const Extra::KeyValue& kv : list) {
    result.emplace(extensions.substr(kv.key_position, kv.key_length),
                   extensions.substr(kv.value_position, kv.value_length));
  }
  return result;
}

std::map<absl::string_view, absl::string_view> LanguageCode::transform_options()
    const {
  if (!extra_) return {};
  return KeyValues(extra_->transform_options);
}

std::map<absl::string_view, absl::string_view> LanguageCode::options() const {
  if (!extra_) return {};
  return KeyValues(extra_->options);
}

absl::string_view LanguageCode::private_use() const {
  if (!extra_ || extra_->private_use.length == 0) return absl::string_view();
  return absl::string_view(tag_).substr(
      extra_->offset + extra_->private_use.position,
      extra_->private_use.length);
}

std::ostream& operator<<(std::ostream& os, const LanguageCode& code) {
  return os << code.ToString();
}

std::ostream& operator<<(std::ostream& os, const LanguageCode* code) {
  if (code == nullptr) return os << "nullptr";
  return os << *code;
}

size_t EstimateMemoryOwned(const LanguageCode& code) {
  using Extra = LanguageCode::Extra;
  // A forward-list node is a link and the element.
  constexpr size_t kViewNode = sizeof(void*) + sizeof(Extra::StringView);
  constexpr size_t kKeyValueNode = sizeof(void*) + sizeof(Extra::KeyValue);
  auto size = [](const auto& list) {
    return static_cast<size_t>(std::distance(list.begin(), list.end()));
  };
  size_t total = 0;
  for (const LanguageCode* c = &code; c != nullptr;) {
    total += sizeof(LanguageCode);
    // A short text lives in the string's own buffer and costs nothing more.
    const char* inline_buffer = reinterpret_cast<const char*>(&c->tag_);
    const char* data = c->tag_.data();
    if (data < inline_buffer || data >= inline_buffer + sizeof(c->tag_)) {
      total += c->tag_.capacity() + 1;
    }
    const Extra* extra = c->extra_.get();
    if (extra == nullptr) break;
    total +=
        sizeof(Extra) + size(extra->variants) * kViewNode +
        (size(extra->transform_options) + size(extra->options)) * kKeyValueNode;
    c = extra->transform_language.get();
  }
  return total;
}

std::string AbslUnparseFlag(const LanguageCode& code) {
  return code.ToString();
}

std::string AbslUnparseFlag(const LanguageCodeList& codes) {
  return absl::StrJoin(codes, ",",
                       [](std::string* out, const LanguageCode& code) {
                         out->append(code.ToString());
                       });
}

}  // namespace i18n_identifiers
