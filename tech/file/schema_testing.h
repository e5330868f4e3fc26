// Checks of message definitions for schema tests.
//
// Tables of a message's scalar fields, each row with its number and the
// default it must have, read from one instance. From the table a test builds
// wire records that move every field off its default, and checks that a
// fresh or cleared message has every field absent at its default: one table
// typed from the definition checks numbers, wire types and defaults at once.
//
// Tables of message types with their full names, each checked to refuse
// malformed records and keep unknown ones; tables of an enumeration's names
// and values.
#ifndef TECH_FILE_SCHEMA_TESTING_H_
#define TECH_FILE_SCHEMA_TESTING_H_

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "google/protobuf/io/coded_stream.h"
#include "google/protobuf/io/zero_copy_stream_impl_lite.h"
#include "google/protobuf/message_lite.h"
#include "gtest/gtest.h"
#include "tech/file/wire_hex_testing.h"

namespace wire_hex_testing {

struct ScalarField {
  enum Kind { kVarint, kEnum, kBool, kFloat, kDouble };

  std::string name;
  int number;
  Kind kind;
  bool present;
  double value;
  double default_value;

  // The value a record of OffDefaultRecords gives the field.
  double OffDefault() const {
    switch (kind) {
      case kVarint:
        return 12345;
      case kEnum:  // Values 0 and 1 are defined in every enumeration here.
        return default_value == 0 ? 1 : 0;
      case kBool:
        return default_value == 0 ? 1 : 0;
      case kFloat:
      case kDouble:
        return 12345.5;
    }
    return 0;
  }
};

// A row from an accessor's value and the default typed from the definition;
// the kind follows the accessor's type.
template <typename T>
ScalarField Field(std::string name, int number, bool present, T value,
                  std::common_type_t<T> default_value) {
  ScalarField::Kind kind = ScalarField::kVarint;
  if (std::is_enum<T>::value) kind = ScalarField::kEnum;
  if (std::is_same<T, bool>::value) kind = ScalarField::kBool;
  if (std::is_same<T, float>::value) kind = ScalarField::kFloat;
  if (std::is_same<T, double>::value) kind = ScalarField::kDouble;
  return ScalarField{std::move(name),
                     number,
                     kind,
                     present,
                     static_cast<double>(value),
                     static_cast<double>(default_value)};
}

// One record per field, giving each the value of `OffDefault`.
inline std::string OffDefaultRecords(const std::vector<ScalarField>& fields) {
  namespace io = google::protobuf::io;
  std::string bytes;
  {
    io::StringOutputStream stream(&bytes);
    io::CodedOutputStream out(&stream);
    for (const ScalarField& field : fields) {
      const double value = field.OffDefault();
      switch (field.kind) {
        case ScalarField::kVarint:
        case ScalarField::kEnum:
        case ScalarField::kBool:
          out.WriteTag(field.number << 3);
          out.WriteVarint64(static_cast<uint64_t>(value));
          break;
        case ScalarField::kFloat: {
          const float single = static_cast<float>(value);
          uint32_t bits;
          std::memcpy(&bits, &single, sizeof(bits));
          out.WriteTag(field.number << 3 | 5);
          out.WriteLittleEndian32(bits);
          break;
        }
        case ScalarField::kDouble: {
          uint64_t bits;
          std::memcpy(&bits, &value, sizeof(bits));
          out.WriteTag(field.number << 3 | 1);
          out.WriteLittleEndian64(bits);
          break;
        }
      }
    }
  }
  return bytes;
}

// Every field absent and reading its default.
inline testing::AssertionResult AllAbsentAtDefaults(
    const std::vector<ScalarField>& fields) {
  std::string wrong;
  for (const ScalarField& field : fields) {
    if (field.present || field.value != field.default_value) {
      absl::StrAppend(&wrong, " ", field.name, (field.present ? " (present)" : ""),
                      " reads ", field.value, " not ", field.default_value, ";");
    }
  }
  if (wrong.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << wrong;
}

// Every field present and holding what OffDefaultRecords gave it.
inline testing::AssertionResult AllSetOffDefaults(
    const std::vector<ScalarField>& fields) {
  std::string wrong;
  for (const ScalarField& field : fields) {
    if (!field.present || field.value != field.OffDefault()) {
      absl::StrAppend(&wrong, " ", field.name, (field.present ? "" : " (absent)"),
                      " reads ", field.value, " not ", field.OffDefault(), ";");
    }
  }
  if (wrong.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << wrong;
}

// Checks a message type against its table: a fresh message has every field
// absent at its default; the off-default records set every field and are
// written back as they came (the table lists fields in number order); Clear
// brings every default back.
template <typename M>
void ExpectScalarFieldTable(std::vector<ScalarField> (*rows)(const M&)) {
  SCOPED_TRACE(M().GetTypeName());
  const M fresh;
  EXPECT_TRUE(AllAbsentAtDefaults(rows(fresh)));
  M set;
  const std::string records = OffDefaultRecords(rows(fresh));
  ASSERT_TRUE(set.ParseFromString(records));
  EXPECT_TRUE(AllSetOffDefaults(rows(set)));
  EXPECT_TRUE(set.SerializeAsString() == records);
  set.Clear();
  EXPECT_TRUE(AllAbsentAtDefaults(rows(set)));
  EXPECT_EQ(set.ByteSizeLong(), 0u);
}

// A message type and the full name GetTypeName must give.
struct NamedType {
  const google::protobuf::MessageLite& prototype;
  const char* type_name;
};

// Each type has its name, refuses every record of MalformedRecords and
// keeps a record of an undefined number (1000), written back unchanged.
inline void ExpectTypeNamesAndRecordHandling(
    const std::vector<NamedType>& types) {
  const std::string undefined = Bytes("C2 3E 02 61 62");
  for (const NamedType& type : types) {
    EXPECT_EQ(type.prototype.GetTypeName(), type.type_name);
    std::unique_ptr<google::protobuf::MessageLite> message(
        type.prototype.New());
    for (const std::string& bytes : MalformedRecords()) {
      EXPECT_FALSE(message->ParsePartialFromString(bytes))
          << type.type_name << ": " << Hex(bytes);
    }
    EXPECT_TRUE(message->ParsePartialFromString(undefined)) << type.type_name;
    EXPECT_EQ(message->SerializePartialAsString(), undefined)
        << type.type_name;
  }
}

// One name of an enumeration; an alias follows its value's first name.
struct EnumName {
  int value;
  const char* name;
};

// Checks an enumeration's generated functions against its table: every name
// parses to its value (and not in lower case), a value's name is its first
// in the table, and from `lowest` to `highest` exactly the listed values are
// valid (the others have the empty name).
template <typename E>
void ExpectEnumTable(const std::vector<EnumName>& names,
                     bool (*is_valid)(int), const std::string& (*name_of)(E),
                     bool (*parse)(const std::string&, E*), int lowest,
                     int highest) {
  std::map<int, std::string> canonical;
  for (const EnumName& entry : names) {
    canonical.emplace(entry.value, entry.name);
    E parsed;
    EXPECT_TRUE(parse(entry.name, &parsed)) << entry.name;
    EXPECT_EQ(static_cast<int>(parsed), entry.value) << entry.name;
    EXPECT_FALSE(parse(absl::AsciiStrToLower(entry.name), &parsed))
        << entry.name;
  }
  for (int value = lowest; value <= highest; ++value) {
    const auto it = canonical.find(value);
    EXPECT_EQ(is_valid(value), it != canonical.end()) << value;
    EXPECT_EQ(name_of(static_cast<E>(value)),
              it == canonical.end() ? "" : it->second)
        << value;
  }
}

}  // namespace wire_hex_testing

#endif  // TECH_FILE_SCHEMA_TESTING_H_
