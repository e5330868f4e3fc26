#include "nlp/approx_map/public/value_table.h"

#include <algorithm>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "nlp/approx_map/public/input_reader.h"

namespace nlp {

using approx_map::AppendLittleEndian;
using approx_map::InputReader;
using approx_map::ReadLittleEndian;

template <typename T>
std::unique_ptr<ValueTable<T>> ValueTableFactory<T>::LoadValueTableImpl(
    InputReader* reader) {
  int32_t type = 0;
  if (!ReadLittleEndian(reader, &type)) {
    LOG(WARNING) << "Failed to read value_table_type.";
    return nullptr;
  }
  switch (type) {
    case ValueTable<T>::kExplicitValueTableCode:
      return std::make_unique<ExplicitValueTable<T>>();
    case ValueTable<T>::kImplicitValueTableCode:
      return std::make_unique<ImplicitValueTable<T>>();
  }
  LOG(WARNING) << "Unrecognized ValueTable implementation in file: " << type;
  return nullptr;
}

template <typename T>
std::unique_ptr<ValueTable<T>> ValueTable<T>::LoadValueTable(
    InputReader* reader, int padding_factor) {
  std::unique_ptr<ValueTable<T>> table =
      ValueTableFactory<T>::LoadValueTableImpl(reader);
  if (table == nullptr) {
    LOG(WARNING) << "Failed to initialize ValueTable.";
    return nullptr;
  }
  if (!table->LoadData(reader, padding_factor)) {
    LOG(WARNING) << "Failed to load data in ValueTable.";
    return nullptr;
  }
  return table;
}

template <typename T>
bool ExplicitValueTable<T>::LoadData(InputReader* reader,
                                     int padding_factor) {
  values_.clear();
  this->num_values_ = 0;
  int64_t n = 0;
  if (!ReadLittleEndian(reader, &n)) {
    LOG(WARNING) << "Failed to read num_values.";
    return false;
  }
  LOG(INFO) << "Loading " << n << " values into ValueTable.";
  if (n < 1) {
    LOG(WARNING) << "Wrong number of values.";
    return false;
  }
  if (!approx_map::CountFits(*reader, static_cast<uint64_t>(n), sizeof(T))) {
    LOG(WARNING) << "Failed to read value.";
    return false;
  }
  values_.reserve(n);
  for (int64_t i = 0; i < n; ++i) {
    T value;
    if (!ReadLittleEndian(reader, &value)) {
      LOG(WARNING) << "Failed to read value.";
      return false;
    }
    if (i > 0 && !(values_.back() < value)) {
      LOG(WARNING) << "Values should be increasing.";
      return false;
    }
    values_.push_back(value);
  }
  this->num_values_ = n;
  return approx_map::SkipPadding(reader, 12 + 8 * static_cast<uint64_t>(n),
                                 padding_factor);
}

template <typename T>
bool ExplicitValueTable<T>::CodeToValue(const uint64_t& code,
                                        T* value) const {
  if (code >= values_.size()) return false;
  *value = values_[code];
  return true;
}

template <typename T>
bool ExplicitValueTable<T>::ValueToCode(const T& value,
                                        uint64_t* code) const {
  // The values are strictly increasing, so a binary search is the map from
  // value to position.
  const auto it = std::lower_bound(values_.begin(), values_.end(), value);
  if (it == values_.end() || *it != value) return false;
  *code = static_cast<uint64_t>(it - values_.begin());
  return true;
}

template <typename T>
bool ExplicitValueTable<T>::EncodeValues(const std::map<T, int64_t>& values) {
  if (!values_.empty()) {
    LOG(WARNING) << "Already encoded values.";
    return false;
  }
  for (const auto& entry : values) values_.push_back(entry.first);
  this->num_values_ = static_cast<int64_t>(values_.size());
  return true;
}

template <typename T>
bool ExplicitValueTable<T>::Save(std::string* out) {
  if (out == nullptr) {
    LOG(WARNING) << "String uninitialized.";
    return false;
  }
  if (values_.empty()) {
    LOG(WARNING) << "No values stored.";
    return false;
  }
  AppendLittleEndian(int32_t{this->kExplicitValueTableCode}, out);
  AppendLittleEndian(this->num_values_, out);
  for (T value : values_) AppendLittleEndian(value, out);
  return true;
}

template <typename T>
bool ImplicitValueTable<T>::LoadData(InputReader* reader,
                                     int padding_factor) {
  int64_t n = 0;
  if (!ReadLittleEndian(reader, &n)) {
    LOG(WARNING) << "Failed to read number of values.";
    return false;
  }
  if (n == 0) {
    LOG(WARNING) << "No values stored.";
    return false;
  }
  T min_value;
  if (!ReadLittleEndian(reader, &min_value)) {
    LOG(WARNING) << "Failed to read min value.";
    return false;
  }
  this->num_values_ = n;
  min_value_ = min_value;
  max_value_ = static_cast<T>(static_cast<uint64_t>(min_value) +
                              static_cast<uint64_t>(n) - 1);
  return approx_map::SkipPadding(reader, 20, padding_factor);
}

template <typename T>
bool ImplicitValueTable<T>::CodeToValue(const uint64_t& code,
                                        T* value) const {
  if (code >= static_cast<uint64_t>(this->num_values_)) return false;
  *value = static_cast<T>(static_cast<uint64_t>(min_value_) + code);
  return true;
}

template <typename T>
bool ImplicitValueTable<T>::ValueToCode(const T& value,
                                        uint64_t* code) const {
  if (value < min_value_ || max_value_ < value) return false;
  *code = static_cast<uint64_t>(value) - static_cast<uint64_t>(min_value_);
  return true;
}

template <typename T>
bool ImplicitValueTable<T>::EncodeValues(const std::map<T, int64_t>& values) {
  CHECK(this->num_values_ == 0) << "Already encoded values.";
  if (!values.empty()) {
    min_value_ = values.begin()->first;
    max_value_ = values.rbegin()->first;
    this->num_values_ = static_cast<int64_t>(
        static_cast<uint64_t>(max_value_) - static_cast<uint64_t>(min_value_) +
        1);
  }
  CHECK(this->num_values_ > 0) << "No values to encode.";
  return true;
}

template <typename T>
bool ImplicitValueTable<T>::Save(std::string* out) {
  if (out == nullptr) {
    LOG(WARNING) << "String uninitialized.";
    return false;
  }
  if (this->num_values_ == 0) {
    LOG(WARNING) << "No values stored.";
    return false;
  }
  AppendLittleEndian(int32_t{this->kImplicitValueTableCode}, out);
  AppendLittleEndian(this->num_values_, out);
  AppendLittleEndian(min_value_, out);
  return true;
}

template class ValueTable<int64_t>;
template class ValueTable<uint64_t>;
template class ValueTableFactory<int64_t>;
template class ValueTableFactory<uint64_t>;
template class ExplicitValueTable<int64_t>;
template class ExplicitValueTable<uint64_t>;
template class ImplicitValueTable<int64_t>;
template class ImplicitValueTable<uint64_t>;

}  // namespace nlp
