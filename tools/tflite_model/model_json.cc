#include "tools/tflite_model/model_json.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "flatbuffers/reflection.h"
#include "nlohmann/json.hpp"
#include "platform/tflite/model_summary.h"
#include "platform/tflite/schema_utils.h"
#include "platform/tflite/writer/model_writer.h"

namespace tflite {
namespace tools {
namespace {

using Json = nlohmann::json;

// The model schema in binary form, for building options tables by name.
alignas(16) const uint8_t kSchema[] = {
#include "tools/tflite_model/schema_bfbs.inc"
};

absl::Status Invalid(absl::string_view what) {
  return absl::InvalidArgumentError(what);
}

const Json* Member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

absl::StatusOr<int64_t> Integer(const Json& value, absl::string_view what) {
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return Invalid(absl::StrCat(what, ": expected an integer"));
}

absl::StatusOr<std::vector<int>> IntList(const Json* value,
                                         absl::string_view what) {
  std::vector<int> out;
  if (value == nullptr) return out;
  if (!value->is_array()) return Invalid(absl::StrCat(what, ": expected a list"));
  for (const Json& item : *value) {
    absl::StatusOr<int64_t> n = Integer(item, what);
    if (!n.ok()) return n.status();
    if (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
      return Invalid(absl::StrCat(what, ": ", *n, " is out of range"));
    }
    out.push_back(static_cast<int>(*n));
  }
  return out;
}

absl::StatusOr<std::string> Text(const Json* value, absl::string_view what) {
  if (value == nullptr) return std::string();
  if (!value->is_string()) return Invalid(absl::StrCat(what, ": expected a text"));
  return value->get<std::string>();
}

absl::StatusOr<std::string> HexBytes(const Json& value, absl::string_view what) {
  if (!value.is_string()) return Invalid(absl::StrCat(what, ": expected hex text"));
  const std::string hex = value.get<std::string>();
  if (hex.size() % 2 != 0 ||
      hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return Invalid(absl::StrCat(what, ": malformed hex"));
  }
  return absl::HexStringToBytes(hex);
}

template <typename T>
void Append(std::string* out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out->append(bytes, sizeof(T));
}

absl::StatusOr<TensorType> ParseTensorType(const Json* value) {
  if (value == nullptr) return TensorType_FLOAT32;
  if (value->is_string()) {
    const std::string name = value->get<std::string>();
    for (int t = TensorType_MIN; t <= TensorType_MAX; ++t) {
      if (name == EnumNameTensorType(static_cast<TensorType>(t))) {
        return static_cast<TensorType>(t);
      }
    }
    return Invalid(absl::StrCat("unknown tensor type ", name));
  }
  absl::StatusOr<int64_t> n = Integer(*value, "tensor type");
  if (!n.ok()) return n.status();
  // Numbers pass unchecked, so that damaged models can be written.
  return static_cast<TensorType>(*n);
}

// Encodes "data" for a tensor type.
absl::StatusOr<std::string> EncodeData(TensorType type, const Json& data) {
  if (!data.is_array()) return Invalid("tensor data: expected a list");
  std::string out;
  if (type == TensorType_STRING) {
    std::vector<std::string> texts;
    for (const Json& item : data) {
      if (!item.is_string()) return Invalid("string tensor data: expected texts");
      texts.push_back(item.get<std::string>());
    }
    const int32_t count = static_cast<int32_t>(texts.size());
    int32_t offset = 4 * (count + 2);
    Append<int32_t>(&out, count);
    for (const std::string& text : texts) {
      Append<int32_t>(&out, offset);
      offset += static_cast<int32_t>(text.size());
    }
    Append<int32_t>(&out, offset);
    for (const std::string& text : texts) out += text;
    return out;
  }
  for (const Json& item : data) {
    const bool is_number = item.is_number() || item.is_boolean();
    if (!is_number) return Invalid("tensor data: expected numbers");
    const double real = item.is_boolean() ? (item.get<bool>() ? 1 : 0)
                                          : item.get<double>();
    const bool integral = item.is_number_integer() || item.is_boolean();
    auto integer = [&item]() -> int64_t {
      return item.is_boolean() ? (item.get<bool>() ? 1 : 0)
                               : item.get<int64_t>();
    };
    switch (type) {
      case TensorType_FLOAT32: Append<float>(&out, static_cast<float>(real)); break;
      case TensorType_FLOAT64: Append<double>(&out, real); break;
      default: {
        if (!integral) return Invalid("tensor data: expected integers");
        const int64_t n = integer();
        switch (type) {
          case TensorType_INT32: Append<int32_t>(&out, static_cast<int32_t>(n)); break;
          case TensorType_UINT32: Append<uint32_t>(&out, static_cast<uint32_t>(n)); break;
          case TensorType_INT64: Append<int64_t>(&out, n); break;
          case TensorType_UINT64: Append<uint64_t>(&out, static_cast<uint64_t>(n)); break;
          case TensorType_INT16: Append<int16_t>(&out, static_cast<int16_t>(n)); break;
          case TensorType_UINT16: Append<uint16_t>(&out, static_cast<uint16_t>(n)); break;
          case TensorType_INT8: Append<int8_t>(&out, static_cast<int8_t>(n)); break;
          case TensorType_UINT8: Append<uint8_t>(&out, static_cast<uint8_t>(n)); break;
          case TensorType_BOOL: Append<uint8_t>(&out, n != 0 ? 1 : 0); break;
          default:
            return Invalid(absl::StrCat("tensor data of type ",
                                        EnumNameTensorType(type),
                                        " must be given as data_hex"));
        }
      }
    }
  }
  return out;
}

// Builds an options table named by the schema from JSON fields.
class OptionsBuilder {
 public:
  explicit OptionsBuilder(flatbuffers::FlatBufferBuilder* fbb)
      : fbb_(fbb), schema_(reflection::GetSchema(kSchema)) {}

  absl::StatusOr<flatbuffers::Offset<void>> Build(const std::string& table,
                                                  const Json& fields) {
    const reflection::Object* object =
        schema_->objects()->LookupByKey(("tflite." + table).c_str());
    if (object == nullptr) return Invalid(absl::StrCat("unknown options table ", table));
    if (!fields.is_object()) return Invalid(absl::StrCat(table, ": expected an object"));
    struct Scalar {
      const reflection::Field* field;
      const Json* value;
    };
    std::vector<Scalar> scalars;
    std::vector<std::pair<uint16_t, flatbuffers::Offset<void>>> offsets;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      const reflection::Field* field = object->fields()->LookupByKey(it.key().c_str());
      if (field == nullptr || field->deprecated()) {
        return Invalid(absl::StrCat(table, " has no field ", it.key()));
      }
      const std::string what = absl::StrCat(table, ".", it.key());
      switch (field->type()->base_type()) {
        case reflection::String: {
          absl::StatusOr<std::string> text = Text(&it.value(), what);
          if (!text.ok()) return text.status();
          offsets.emplace_back(field->offset(), fbb_->CreateString(*text).Union());
          break;
        }
        case reflection::Vector: {
          const auto element = field->type()->element();
          if (!it.value().is_array()) return Invalid(absl::StrCat(what, ": expected a list"));
          if (element == reflection::Int) {
            absl::StatusOr<std::vector<int>> ints = IntList(&it.value(), what);
            if (!ints.ok()) return ints.status();
            offsets.emplace_back(field->offset(), fbb_->CreateVector(*ints).Union());
          } else if (element == reflection::Float) {
            std::vector<float> floats;
            for (const Json& item : it.value()) {
              if (!item.is_number()) return Invalid(absl::StrCat(what, ": expected numbers"));
              floats.push_back(item.get<float>());
            }
            offsets.emplace_back(field->offset(), fbb_->CreateVector(floats).Union());
          } else {
            return Invalid(absl::StrCat(what, ": this list type is not supported"));
          }
          break;
        }
        case reflection::Obj:
        case reflection::Union:
        case reflection::UType:
        case reflection::Array:
        case reflection::None:
        case reflection::MaxBaseType:
          return Invalid(absl::StrCat(what, ": this field type is not supported"));
        default:
          scalars.push_back({field, &it.value()});
      }
    }
    const uint32_t start = fbb_->StartTable();
    for (const auto& [offset, value] : offsets) fbb_->AddOffset(offset, value);
    for (const Scalar& scalar : scalars) {
      absl::Status status = AddScalar(table, *scalar.field, *scalar.value);
      if (!status.ok()) {
        fbb_->EndTable(start);
        return status;
      }
    }
    return flatbuffers::Offset<void>(fbb_->EndTable(start));
  }

 private:
  absl::StatusOr<int64_t> EnumOrInteger(const reflection::Field& field,
                                        const Json& value,
                                        const std::string& what) {
    if (value.is_string() && field.type()->index() >= 0) {
      const reflection::Enum* e = schema_->enums()->Get(field.type()->index());
      for (const reflection::EnumVal* v : *e->values()) {
        if (v->name()->str() == value.get<std::string>()) return v->value();
      }
      return Invalid(absl::StrCat(what, ": ", value.get<std::string>(),
                                  " is not a value of ", e->name()->str()));
    }
    return Integer(value, what);
  }

  absl::Status AddScalar(const std::string& table, const reflection::Field& field,
                         const Json& value) {
    const std::string what = absl::StrCat(table, ".", field.name()->str());
    const uint16_t offset = field.offset();
    const auto type = field.type()->base_type();
    if (type == reflection::Float || type == reflection::Double) {
      if (!value.is_number()) return Invalid(absl::StrCat(what, ": expected a number"));
      if (type == reflection::Float) {
        fbb_->AddElement<float>(offset, value.get<float>(),
                                static_cast<float>(field.default_real()));
      } else {
        fbb_->AddElement<double>(offset, value.get<double>(), field.default_real());
      }
      return absl::OkStatus();
    }
    absl::StatusOr<int64_t> n = EnumOrInteger(field, value, what);
    if (!n.ok()) return n.status();
    const int64_t d = field.default_integer();
    switch (type) {
      case reflection::Bool:
      case reflection::UByte: fbb_->AddElement<uint8_t>(offset, static_cast<uint8_t>(*n), static_cast<uint8_t>(d)); break;
      case reflection::Byte: fbb_->AddElement<int8_t>(offset, static_cast<int8_t>(*n), static_cast<int8_t>(d)); break;
      case reflection::Short: fbb_->AddElement<int16_t>(offset, static_cast<int16_t>(*n), static_cast<int16_t>(d)); break;
      case reflection::UShort: fbb_->AddElement<uint16_t>(offset, static_cast<uint16_t>(*n), static_cast<uint16_t>(d)); break;
      case reflection::Int: fbb_->AddElement<int32_t>(offset, static_cast<int32_t>(*n), static_cast<int32_t>(d)); break;
      case reflection::UInt: fbb_->AddElement<uint32_t>(offset, static_cast<uint32_t>(*n), static_cast<uint32_t>(d)); break;
      case reflection::Long: fbb_->AddElement<int64_t>(offset, *n, d); break;
      case reflection::ULong: fbb_->AddElement<uint64_t>(offset, static_cast<uint64_t>(*n), static_cast<uint64_t>(d)); break;
      default: return Invalid(absl::StrCat(what, ": this field type is not supported"));
    }
    return absl::OkStatus();
  }

  flatbuffers::FlatBufferBuilder* fbb_;
  const reflection::Schema* schema_;
};

absl::StatusOr<int32_t> BuiltinCode(const Json& value) {
  if (value.is_string()) {
    const std::string name = value.get<std::string>();
    for (int code = BuiltinOperator_MIN; code <= BuiltinOperator_MAX; ++code) {
      if (name == EnumNameBuiltinOperator(static_cast<BuiltinOperator>(code))) {
        return code;
      }
    }
    return Invalid(absl::StrCat("unknown builtin operator ", name));
  }
  absl::StatusOr<int64_t> n = Integer(value, "builtin");
  if (!n.ok()) return n.status();
  return static_cast<int32_t>(*n);
}

absl::Status AddTensor(const Json& tensor, ModelWriter* writer) {
  if (!tensor.is_object()) return Invalid("tensor: expected an object");
  absl::StatusOr<TensorType> type = ParseTensorType(Member(tensor, "type"));
  if (!type.ok()) return type.status();
  absl::StatusOr<std::vector<int>> shape = IntList(Member(tensor, "shape"), "shape");
  if (!shape.ok()) return shape.status();
  absl::StatusOr<std::vector<int>> signature =
      IntList(Member(tensor, "shape_signature"), "shape_signature");
  if (!signature.ok()) return signature.status();
  absl::StatusOr<std::string> name = Text(Member(tensor, "name"), "name");
  if (!name.ok()) return name.status();
  std::string data;
  if (const Json* values = Member(tensor, "data")) {
    absl::StatusOr<std::string> encoded = EncodeData(*type, *values);
    if (!encoded.ok()) return encoded.status();
    data = *std::move(encoded);
  } else if (const Json* hex = Member(tensor, "data_hex")) {
    absl::StatusOr<std::string> bytes = HexBytes(*hex, "data_hex");
    if (!bytes.ok()) return bytes.status();
    data = *std::move(bytes);
  }
  ModelWriter::Quantization quantization;
  const Json* q = Member(tensor, "quantization");
  if (q != nullptr) {
    if (const Json* scale = Member(*q, "scale")) {
      if (!scale->is_array()) return Invalid("quantization.scale: expected a list");
      for (const Json& s : *scale) {
        if (!s.is_number()) return Invalid("quantization.scale: expected numbers");
        quantization.scale.push_back(s.get<float>());
      }
    }
    if (const Json* zero = Member(*q, "zero_point")) {
      if (!zero->is_array()) return Invalid("quantization.zero_point: expected a list");
      for (const Json& z : *zero) {
        absl::StatusOr<int64_t> n = Integer(z, "quantization.zero_point");
        if (!n.ok()) return n.status();
        quantization.zero_point.push_back(*n);
      }
    }
    if (const Json* dim = Member(*q, "quantized_dimension")) {
      absl::StatusOr<int64_t> n = Integer(*dim, "quantized_dimension");
      if (!n.ok()) return n.status();
      quantization.quantized_dimension = static_cast<int>(*n);
    }
  }
  bool is_variable = false;
  if (const Json* variable = Member(tensor, "is_variable")) {
    if (!variable->is_boolean()) return Invalid("is_variable: expected true or false");
    is_variable = variable->get<bool>();
  }
  writer->AddTensor(*type, *std::move(shape), *std::move(name), std::move(data),
                    q != nullptr ? &quantization : nullptr, is_variable,
                    *std::move(signature));
  return absl::OkStatus();
}

absl::Status AddOperator(const Json& op, ModelWriter* writer) {
  if (!op.is_object()) return Invalid("operator: expected an object");
  absl::StatusOr<std::vector<int>> inputs = IntList(Member(op, "inputs"), "inputs");
  if (!inputs.ok()) return inputs.status();
  absl::StatusOr<std::vector<int>> outputs = IntList(Member(op, "outputs"), "outputs");
  if (!outputs.ok()) return outputs.status();
  int version = 1;
  if (const Json* v = Member(op, "version")) {
    absl::StatusOr<int64_t> n = Integer(*v, "version");
    if (!n.ok()) return n.status();
    version = static_cast<int>(*n);
  }
  if (const Json* custom = Member(op, "custom")) {
    absl::StatusOr<std::string> name = Text(custom, "custom");
    if (!name.ok()) return name.status();
    std::string options;
    if (const Json* hex = Member(op, "custom_options_hex")) {
      absl::StatusOr<std::string> bytes = HexBytes(*hex, "custom_options_hex");
      if (!bytes.ok()) return bytes.status();
      options = *std::move(bytes);
    }
    writer->AddCustomOperator(*name, *std::move(inputs), *std::move(outputs),
                              std::move(options), version);
    return absl::OkStatus();
  }
  const Json* builtin = Member(op, "builtin");
  if (builtin == nullptr) return Invalid("operator: needs \"builtin\" or \"custom\"");
  absl::StatusOr<int32_t> code = BuiltinCode(*builtin);
  if (!code.ok()) return code.status();
  BuiltinOptions options_type = BuiltinOptions_NONE;
  flatbuffers::Offset<void> options = 0;
  if (const Json* o = Member(op, "options")) {
    if (!o->is_object() || o->size() != 1) {
      return Invalid("options: expected one options table by name");
    }
    const std::string table = o->begin().key();
    bool found = false;
    for (int t = BuiltinOptions_MIN + 1; t <= BuiltinOptions_MAX; ++t) {
      if (table == EnumNameBuiltinOptions(static_cast<BuiltinOptions>(t))) {
        options_type = static_cast<BuiltinOptions>(t);
        found = true;
      }
    }
    if (!found) return Invalid(absl::StrCat("unknown options table ", table));
    OptionsBuilder builder(&writer->builder());
    absl::StatusOr<flatbuffers::Offset<void>> built = builder.Build(table, o->begin().value());
    if (!built.ok()) return built.status();
    options = *built;
  }
  writer->AddBuiltinOperator(static_cast<BuiltinOperator>(*code), *std::move(inputs),
                             *std::move(outputs), options_type, options, version);
  return absl::OkStatus();
}

absl::StatusOr<std::map<std::string, int>> NameMap(const Json* value,
                                                   absl::string_view what) {
  std::map<std::string, int> out;
  if (value == nullptr) return out;
  if (!value->is_object()) return Invalid(absl::StrCat(what, ": expected an object"));
  for (auto it = value->begin(); it != value->end(); ++it) {
    absl::StatusOr<int64_t> n = Integer(it.value(), what);
    if (!n.ok()) return n.status();
    out[it.key()] = static_cast<int>(*n);
  }
  return out;
}

std::string Join(const flatbuffers::Vector<int32_t>* list) {
  if (list == nullptr) return "[]";
  return absl::StrCat("[", absl::StrJoin(*list, ","), "]");
}

}  // namespace

absl::StatusOr<std::string> WriteModelFromJson(absl::string_view json_text) {
  const Json root = Json::parse(json_text.begin(), json_text.end(), nullptr,
                                /*allow_exceptions=*/false);
  if (root.is_discarded()) return Invalid("the description is not valid JSON");
  if (!root.is_object()) return Invalid("the description must be a JSON object");
  ModelWriter writer;
  if (const Json* description = Member(root, "description")) {
    absl::StatusOr<std::string> text = Text(description, "description");
    if (!text.ok()) return text.status();
    writer.SetDescription(*text);
  }
  if (const Json* version = Member(root, "version")) {
    absl::StatusOr<int64_t> n = Integer(*version, "version");
    if (!n.ok()) return n.status();
    writer.SetVersion(static_cast<uint32_t>(*n));
  }
  for (const char* key : {"tensors", "operators", "signatures"}) {
    const Json* list = Member(root, key);
    if (list != nullptr && !list->is_array()) {
      return Invalid(absl::StrCat(key, ": expected a list"));
    }
  }
  if (const Json* tensors = Member(root, "tensors")) {
    for (const Json& tensor : *tensors) {
      absl::Status status = AddTensor(tensor, &writer);
      if (!status.ok()) return status;
    }
  }
  if (const Json* operators = Member(root, "operators")) {
    for (const Json& op : *operators) {
      absl::Status status = AddOperator(op, &writer);
      if (!status.ok()) return status;
    }
  }
  absl::StatusOr<std::vector<int>> inputs = IntList(Member(root, "inputs"), "inputs");
  if (!inputs.ok()) return inputs.status();
  writer.SetInputs(*std::move(inputs));
  absl::StatusOr<std::vector<int>> outputs = IntList(Member(root, "outputs"), "outputs");
  if (!outputs.ok()) return outputs.status();
  writer.SetOutputs(*std::move(outputs));
  if (const Json* signatures = Member(root, "signatures")) {
    for (const Json& signature : *signatures) {
      absl::StatusOr<std::string> key = Text(Member(signature, "key"), "key");
      if (!key.ok()) return key.status();
      absl::StatusOr<std::map<std::string, int>> in =
          NameMap(Member(signature, "inputs"), "signature inputs");
      if (!in.ok()) return in.status();
      absl::StatusOr<std::map<std::string, int>> out =
          NameMap(Member(signature, "outputs"), "signature outputs");
      if (!out.ok()) return out.status();
      int64_t subgraph = 0;
      if (const Json* index = Member(signature, "subgraph_index")) {
        absl::StatusOr<int64_t> n = Integer(*index, "subgraph_index");
        if (!n.ok()) return n.status();
        subgraph = *n;
      }
      writer.AddSignature(*std::move(key), *std::move(in), *std::move(out),
                          static_cast<uint32_t>(subgraph));
    }
  }
  return writer.Finish();
}

absl::StatusOr<std::string> ListModel(const FlatBufferModel& model) {
  absl::StatusOr<ModelSummary> summary = SummarizeModel(model);
  if (!summary.ok()) return summary.status();
  std::string out = summary->ToString();
  const Model* m = model.GetModel();
  const SubGraph* subgraph = m->subgraphs()->Get(0);
  const auto* base = static_cast<const uint8_t*>(model.allocation()->base());
  const size_t size = model.allocation()->bytes();
  absl::StrAppend(&out, "operator list:\n");
  if (subgraph->operators() != nullptr) {
    int index = 0;
    for (const Operator* op : *subgraph->operators()) {
      const auto& code = summary->operator_codes[op->opcode_index()];
      absl::StrAppend(&out, "  ", index++, " ", code.is_custom ? "custom " : "",
                      code.name, " version ", code.version, " inputs ",
                      Join(op->inputs()), " outputs ", Join(op->outputs()));
      if (op->builtin_options_type() != BuiltinOptions_NONE) {
        absl::StrAppend(&out, " options ",
                        EnumNameBuiltinOptions(op->builtin_options_type()));
      }
      const ByteRange custom = GetCustomOptionBytes(op, base, size);
      if (custom.size > 0) {
        absl::StrAppend(&out, " custom options ", custom.size, " bytes");
      }
      absl::StrAppend(&out, "\n");
    }
  }
  absl::StrAppend(&out, "tensor list:\n");
  if (subgraph->tensors() != nullptr) {
    int index = 0;
    for (const Tensor* tensor : *subgraph->tensors()) {
      TfLiteType type = kTfLiteNoType;
      ConvertTensorType(tensor->type(), &type);
      absl::StrAppend(&out, "  ", index++, " \"",
                      tensor->name() != nullptr ? tensor->name()->str() : "",
                      "\" ", TfLiteTypeGetName(type), " ", Join(tensor->shape()));
      ByteRange data;
      if (m->buffers() != nullptr && tensor->buffer() < m->buffers()->size()) {
        data = GetBufferBytes(m->buffers()->Get(tensor->buffer()), base, size);
      }
      if (data.size > 0) {
        absl::StrAppend(&out, " constant ", data.size, " bytes");
      }
      const auto* q = tensor->quantization();
      if (q != nullptr && q->scale() != nullptr && q->scale()->size() > 0) {
        absl::StrAppend(&out, " quantised ", q->scale()->size() == 1 ? "per tensor" : "per axis");
      }
      absl::StrAppend(&out, "\n");
    }
  }
  return out;
}

}  // namespace tools
}  // namespace tflite
