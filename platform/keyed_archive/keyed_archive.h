// Keyed archiving, the stand-in for the platform's secure keyed coder. An
// archiver writes values under text keys (texts, numbers, arrays and nested
// objects carrying their class name); an unarchiver reads them back and
// makes objects only of the classes its caller names. Archives convert to
// and from bytes (JSON) so that they can cross a process boundary.
#ifndef PLATFORM_KEYED_ARCHIVE_KEYED_ARCHIVE_H_
#define PLATFORM_KEYED_ARCHIVE_KEYED_ARCHIVE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "absl/types/span.h"
#include "platform/type_registry/type_registry.h"

namespace platform {

class ArchiveValue;
// Values by key; also the contents of an archive.
using ArchiveFields = std::map<std::string, ArchiveValue, std::less<>>;

// One archived value. Immutable; copies share nested fields.
class ArchiveValue {
 public:
  enum class Kind { kText, kInteger, kReal, kArray, kObject };

  static ArchiveValue Text(std::string text);
  static ArchiveValue Integer(int64_t value);
  static ArchiveValue Real(double value);
  static ArchiveValue Array(std::vector<ArchiveValue> elements);
  static ArchiveValue Object(std::string class_name, ArchiveFields fields);

  Kind kind() const { return kind_; }
  // The text, or the class name of an object.
  const std::string& text() const { return text_; }
  int64_t integer() const { return integer_; }
  double real() const { return real_; }
  const std::vector<ArchiveValue>& elements() const { return elements_; }
  // An object's fields (empty for other kinds).
  const ArchiveFields& fields() const;

  friend bool operator==(const ArchiveValue& a, const ArchiveValue& b);
  friend bool operator!=(const ArchiveValue& a, const ArchiveValue& b) {
    return !(a == b);
  }

 private:
  ArchiveValue() = default;

  Kind kind_ = Kind::kText;
  std::string text_;
  int64_t integer_ = 0;
  double real_ = 0;
  std::vector<ArchiveValue> elements_;
  std::shared_ptr<const ArchiveFields> fields_;
};

// Nesting deeper than this is refused when reading bytes.
inline constexpr int kMaxArchiveDepth = 64;

// The bytes of an archive: a JSON object of the fields, where an object
// value is {"$class": name, "$fields": {...}}. Fails on texts that are not
// UTF-8 and on numbers that are not finite.
absl::StatusOr<std::string> ArchiveToBytes(const ArchiveFields& archive);
// Refuses anything ArchiveToBytes cannot have written, and nesting deeper
// than kMaxArchiveDepth.
absl::StatusOr<ArchiveFields> ArchiveFromBytes(absl::string_view bytes);

class KeyedArchiver;

// An object that can write itself into an archive. Its class descriptor's
// decode function reads it back.
class CodableObject : public TypedObject {
 public:
  virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

class KeyedArchiver {
 public:
  void encodeString(absl::string_view key, std::string value);
  void encodeInteger(absl::string_view key, int64_t value);
  void encodeReal(absl::string_view key, double value);
  void encodeObject(absl::string_view key, const CodableObject& object);
  void encodeValue(absl::string_view key, ArchiveValue value);

  // An object value: its class name and what it writes.
  static ArchiveValue EncodedObject(const CodableObject& object);

  const ArchiveFields& fields() const { return fields_; }
  ArchiveFields TakeFields() { return std::move(fields_); }

 private:
  ArchiveFields fields_;
};

class KeyedUnarchiver {
 public:
  explicit KeyedUnarchiver(const ArchiveFields& fields) : fields_(fields) {}

  bool containsValueForKey(absl::string_view key) const;
  // Nothing when the key is absent; a value of another kind is a failure.
  absl::optional<std::string> decodeString(absl::string_view key);
  absl::optional<int64_t> decodeInteger(absl::string_view key);
  absl::optional<double> decodeReal(absl::string_view key);
  // An object of one of `classes` (compared by name), made by that class's
  // decode function. Null when the key is absent; any other class, a class
  // that cannot be decoded or a value that is no object is a failure.
  std::shared_ptr<TypedObject> decodeObjectOfClasses(
      absl::string_view key, absl::Span<const ClassDescriptor* const> classes);
  // An array whose every element is such an object; nothing when the key
  // is absent or on a failure.
  absl::optional<std::vector<std::shared_ptr<TypedObject>>>
  decodeArrayOfObjectsOfClasses(absl::string_view key,
                                absl::Span<const ClassDescriptor* const> classes);

  // Records a failure (the first one is kept); decode functions call it for
  // values they refuse.
  void failWithError(absl::Status status);
  // OK, or the first failure of this decoder or of the objects it decoded.
  const absl::Status& error() const { return error_; }

 private:
  const ArchiveValue* Find(absl::string_view key, ArchiveValue::Kind kind);
  std::shared_ptr<TypedObject> DecodeObjectValue(
      absl::string_view key, const ArchiveValue& value,
      absl::Span<const ClassDescriptor* const> classes);

  const ArchiveFields& fields_;
  absl::Status error_;
};

}  // namespace platform

#endif  // PLATFORM_KEYED_ARCHIVE_KEYED_ARCHIVE_H_
