#include "platform/keyed_archive/keyed_archive.h"

#include <cmath>
#include <limits>
#include <utility>

#include "absl/strings/str_cat.h"
#include "nlohmann/json.hpp"

namespace platform {
namespace {

constexpr char kClassKey[] = "$class";
constexpr char kFieldsKey[] = "$fields";

const ArchiveFields& EmptyFields() {
  static const ArchiveFields* const empty = new ArchiveFields;
  return *empty;
}

// Strict UTF-8: no overlong forms, surrogates or values above U+10FFFF (what
// the JSON writer accepts).
bool IsValidUtf8(absl::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = text[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int length;
    uint32_t code;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      code = c & 0x07;
    } else {
      return false;
    }
    if (text.size() - i < static_cast<size_t>(length)) return false;
    for (int k = 1; k < length; ++k) {
      const unsigned char next = text[i + k];
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
      return false;
    }
    i += length;
  }
  return true;
}

absl::Status ToJson(const ArchiveFields& fields, nlohmann::json* out);

absl::Status ToJson(const ArchiveValue& value, nlohmann::json* out) {
  switch (value.kind()) {
    case ArchiveValue::Kind::kText:
      if (!IsValidUtf8(value.text())) {
        return absl::InvalidArgumentError("archive text is not UTF-8");
      }
      *out = value.text();
      return absl::OkStatus();
    case ArchiveValue::Kind::kInteger:
      *out = value.integer();
      return absl::OkStatus();
    case ArchiveValue::Kind::kReal:
      if (!std::isfinite(value.real())) {
        return absl::InvalidArgumentError("archive number is not finite");
      }
      *out = value.real();
      return absl::OkStatus();
    case ArchiveValue::Kind::kArray: {
      *out = nlohmann::json::array();
      for (const ArchiveValue& element : value.elements()) {
        nlohmann::json item;
        absl::Status status = ToJson(element, &item);
        if (!status.ok()) return status;
        out->push_back(std::move(item));
      }
      return absl::OkStatus();
    }
    case ArchiveValue::Kind::kObject: {
      if (!IsValidUtf8(value.text())) {
        return absl::InvalidArgumentError("archive class name is not UTF-8");
      }
      nlohmann::json fields;
      absl::Status status = ToJson(value.fields(), &fields);
      if (!status.ok()) return status;
      *out = nlohmann::json::object();
      (*out)[kClassKey] = value.text();
      (*out)[kFieldsKey] = std::move(fields);
      return absl::OkStatus();
    }
  }
  return absl::InternalError("unknown archive value kind");
}

absl::Status ToJson(const ArchiveFields& fields, nlohmann::json* out) {
  *out = nlohmann::json::object();
  for (const auto& field : fields) {
    if (!IsValidUtf8(field.first)) {
      return absl::InvalidArgumentError("archive key is not UTF-8");
    }
    nlohmann::json value;
    absl::Status status = ToJson(field.second, &value);
    if (!status.ok()) return status;
    (*out)[field.first] = std::move(value);
  }
  return absl::OkStatus();
}

absl::StatusOr<ArchiveFields> FieldsFromJson(const nlohmann::json& json,
                                             int depth);

absl::StatusOr<ArchiveValue> ValueFromJson(const nlohmann::json& json,
                                           int depth) {
  if (depth > kMaxArchiveDepth) {
    return absl::InvalidArgumentError("archive nested too deeply");
  }
  switch (json.type()) {
    case nlohmann::json::value_t::string:
      return ArchiveValue::Text(json.get<std::string>());
    case nlohmann::json::value_t::number_integer:
      return ArchiveValue::Integer(json.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
      const uint64_t number = json.get<uint64_t>();
      if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return absl::InvalidArgumentError("archive integer out of range");
      }
      return ArchiveValue::Integer(static_cast<int64_t>(number));
    }
    case nlohmann::json::value_t::number_float: {
      const double number = json.get<double>();
      if (!std::isfinite(number)) {
        return absl::InvalidArgumentError("archive number is not finite");
      }
      return ArchiveValue::Real(number);
    }
    case nlohmann::json::value_t::array: {
      std::vector<ArchiveValue> elements;
      elements.reserve(json.size());
      for (const nlohmann::json& item : json) {
        absl::StatusOr<ArchiveValue> element = ValueFromJson(item, depth + 1);
        if (!element.ok()) return element.status();
        elements.push_back(*std::move(element));
      }
      return ArchiveValue::Array(std::move(elements));
    }
    case nlohmann::json::value_t::object: {
      const auto class_name = json.find(kClassKey);
      const auto fields = json.find(kFieldsKey);
      if (json.size() != 2 || class_name == json.end() ||
          !class_name->is_string() || fields == json.end()) {
        return absl::InvalidArgumentError(
            "archive object needs exactly \"$class\" and \"$fields\"");
      }
      absl::StatusOr<ArchiveFields> object_fields =
          FieldsFromJson(*fields, depth + 1);
      if (!object_fields.ok()) return object_fields.status();
      return ArchiveValue::Object(class_name->get<std::string>(),
                                  *std::move(object_fields));
    }
    default:
      return absl::InvalidArgumentError(
          absl::StrCat("archive value of JSON type ", json.type_name()));
  }
}

absl::StatusOr<ArchiveFields> FieldsFromJson(const nlohmann::json& json,
                                             int depth) {
  if (!json.is_object()) {
    return absl::InvalidArgumentError("archive fields are not a JSON object");
  }
  ArchiveFields fields;
  for (auto it = json.begin(); it != json.end(); ++it) {
    absl::StatusOr<ArchiveValue> value = ValueFromJson(it.value(), depth + 1);
    if (!value.ok()) return value.status();
    fields.emplace(it.key(), *std::move(value));
  }
  return fields;
}

}  // namespace

ArchiveValue ArchiveValue::Text(std::string text) {
  ArchiveValue value;
  value.kind_ = Kind::kText;
  value.text_ = std::move(text);
  return value;
}

ArchiveValue ArchiveValue::Integer(int64_t number) {
  ArchiveValue value;
  value.kind_ = Kind::kInteger;
  value.integer_ = number;
  return value;
}

ArchiveValue ArchiveValue::Real(double number) {
  ArchiveValue value;
  value.kind_ = Kind::kReal;
  value.real_ = number;
  return value;
}

ArchiveValue ArchiveValue::Array(std::vector<ArchiveValue> elements) {
  ArchiveValue value;
  value.kind_ = Kind::kArray;
  value.elements_ = std::move(elements);
  return value;
}

ArchiveValue ArchiveValue::Object(std::string class_name, ArchiveFields fields) {
  ArchiveValue value;
  value.kind_ = Kind::kObject;
  value.text_ = std::move(class_name);
  value.fields_ = std::make_shared<const ArchiveFields>(std::move(fields));
  return value;
}

const ArchiveFields& ArchiveValue::fields() const {
  return fields_ != nullptr ? *fields_ : EmptyFields();
}

bool operator==(const ArchiveValue& a, const ArchiveValue& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case ArchiveValue::Kind::kText:
      return a.text_ == b.text_;
    case ArchiveValue::Kind::kInteger:
      return a.integer_ == b.integer_;
    case ArchiveValue::Kind::kReal:
      return a.real_ == b.real_;
    case ArchiveValue::Kind::kArray:
      return a.elements_ == b.elements_;
    case ArchiveValue::Kind::kObject:
      return a.text_ == b.text_ && a.fields() == b.fields();
  }
  return false;
}

absl::StatusOr<std::string> ArchiveToBytes(const ArchiveFields& archive) {
  nlohmann::json json;
  absl::Status status = ToJson(archive, &json);
  if (!status.ok()) return status;
  return json.dump();
}

absl::StatusOr<ArchiveFields> ArchiveFromBytes(absl::string_view bytes) {
  // The JSON parser itself is not recursive; the conversion below is, and
  // it stops at kMaxArchiveDepth.
  const nlohmann::json json =
      nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr,
                            /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    return absl::InvalidArgumentError("archive bytes are not JSON");
  }
  return FieldsFromJson(json, 0);
}

void KeyedArchiver::encodeString(absl::string_view key, std::string value) {
  encodeValue(key, ArchiveValue::Text(std::move(value)));
}

void KeyedArchiver::encodeInteger(absl::string_view key, int64_t value) {
  encodeValue(key, ArchiveValue::Integer(value));
}

void KeyedArchiver::encodeReal(absl::string_view key, double value) {
  encodeValue(key, ArchiveValue::Real(value));
}

void KeyedArchiver::encodeObject(absl::string_view key,
                                 const CodableObject& object) {
  encodeValue(key, EncodedObject(object));
}

void KeyedArchiver::encodeValue(absl::string_view key, ArchiveValue value) {
  fields_.insert_or_assign(std::string(key), std::move(value));
}

ArchiveValue KeyedArchiver::EncodedObject(const CodableObject& object) {
  KeyedArchiver nested;
  object.encodeWithCoder(nested);
  return ArchiveValue::Object(object.objectClass().name, nested.TakeFields());
}

bool KeyedUnarchiver::containsValueForKey(absl::string_view key) const {
  return fields_.find(key) != fields_.end();
}

const ArchiveValue* KeyedUnarchiver::Find(absl::string_view key,
                                          ArchiveValue::Kind kind) {
  const auto it = fields_.find(key);
  if (it == fields_.end()) return nullptr;
  if (it->second.kind() != kind) {
    failWithError(absl::InvalidArgumentError(
        absl::StrCat("archive value for key \"", key, "\" has another kind")));
    return nullptr;
  }
  return &it->second;
}

absl::optional<std::string> KeyedUnarchiver::decodeString(absl::string_view key) {
  const ArchiveValue* value = Find(key, ArchiveValue::Kind::kText);
  if (value == nullptr) return absl::nullopt;
  return value->text();
}

absl::optional<int64_t> KeyedUnarchiver::decodeInteger(absl::string_view key) {
  const ArchiveValue* value = Find(key, ArchiveValue::Kind::kInteger);
  if (value == nullptr) return absl::nullopt;
  return value->integer();
}

absl::optional<double> KeyedUnarchiver::decodeReal(absl::string_view key) {
  const ArchiveValue* value = Find(key, ArchiveValue::Kind::kReal);
  if (value == nullptr) return absl::nullopt;
  return value->real();
}

std::shared_ptr<TypedObject> KeyedUnarchiver::decodeObjectOfClasses(
    absl::string_view key, absl::Span<const ClassDescriptor* const> classes) {
  const ArchiveValue* value = Find(key, ArchiveValue::Kind::kObject);
  if (value == nullptr) return nullptr;
  return DecodeObjectValue(key, *value, classes);
}

absl::optional<std::vector<std::shared_ptr<TypedObject>>>
KeyedUnarchiver::decodeArrayOfObjectsOfClasses(
    absl::string_view key, absl::Span<const ClassDescriptor* const> classes) {
  const ArchiveValue* value = Find(key, ArchiveValue::Kind::kArray);
  if (value == nullptr) return absl::nullopt;
  std::vector<std::shared_ptr<TypedObject>> objects;
  objects.reserve(value->elements().size());
  for (const ArchiveValue& element : value->elements()) {
    std::shared_ptr<TypedObject> object =
        DecodeObjectValue(key, element, classes);
    if (object == nullptr) return absl::nullopt;
    objects.push_back(std::move(object));
  }
  return objects;
}

std::shared_ptr<TypedObject> KeyedUnarchiver::DecodeObjectValue(
    absl::string_view key, const ArchiveValue& value,
    absl::Span<const ClassDescriptor* const> classes) {
  if (value.kind() != ArchiveValue::Kind::kObject) {
    failWithError(absl::InvalidArgumentError(
        absl::StrCat("archive value for key \"", key, "\" is not an object")));
    return nullptr;
  }
  const ClassDescriptor* accepted = nullptr;
  for (const ClassDescriptor* cls : classes) {
    if (cls != nullptr && value.text() == cls->name) accepted = cls;
  }
  if (accepted == nullptr || accepted->decode == nullptr) {
    failWithError(absl::InvalidArgumentError(
        absl::StrCat("archive value for key \"", key, "\" is of class \"",
                     value.text(), "\", which is not accepted")));
    return nullptr;
  }
  KeyedUnarchiver nested(value.fields());
  std::shared_ptr<TypedObject> object = accepted->decode(nested);
  if (!nested.error().ok()) {
    failWithError(nested.error());
    return nullptr;
  }
  // A decode function answers its own class, never another.
  if (object != nullptr && &object->objectClass() != accepted) {
    failWithError(absl::InternalError(
        absl::StrCat("decoding class \"", accepted->name, "\" made a \"",
                     object->objectClass().name, "\"")));
    return nullptr;
  }
  return object;
}

void KeyedUnarchiver::failWithError(absl::Status status) {
  if (error_.ok()) error_ = std::move(status);
}

}  // namespace platform
