// Value tables turn the small codes that approximate tables answer into a
// map's values. Explicit tables list their values; implicit ones cover the
// n values from a minimum on. Instantiated for int64_t (string-keyed maps)
// and uint64_t (structured maps); they differ only in how values compare.
//
// Stored form (little-endian; no filler after the type word alone):
//   explicit: type word int32 = 1, n int64, n values   filler over 12 + 8·n
//   implicit: type word int32 = 2, n int64, minimum    filler over 20
#ifndef NLP_APPROX_MAP_PUBLIC_VALUE_TABLE_H_
#define NLP_APPROX_MAP_PUBLIC_VALUE_TABLE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nlp {
namespace approx_map {
class InputReader;
}  // namespace approx_map

template <typename T>
class ValueTable {
 public:
  static constexpr int kExplicitValueTableCode = 1;
  static constexpr int kImplicitValueTableCode = 2;

  virtual ~ValueTable() = default;

  // False, leaving *value alone, when the code has no value.
  virtual bool CodeToValue(const uint64_t& code, T* value) const = 0;
  // False when the value is not representable.
  virtual bool ValueToCode(const T& value, uint64_t* code) const = 0;
  // Appends the stored form without filler.
  virtual bool Save(std::string* out) = 0;
  virtual int GetType() = 0;
  virtual uint64_t memory_size_in_bytes() const = 0;
  // Reads the data after the type word.
  virtual bool LoadData(approx_map::InputReader* reader,
                        int padding_factor) = 0;
  // Builds the table from the keys of values (building side).
  virtual bool EncodeValues(const std::map<T, int64_t>& values) = 0;

  int64_t num_values() const { return num_values_; }

  // Reads a whole table; null on failure.
  static std::unique_ptr<ValueTable<T>> LoadValueTable(
      approx_map::InputReader* reader, int padding_factor);

 protected:
  int64_t num_values_ = 0;
};

template <typename T>
class ValueTableFactory {
 public:
  // Reads the type word; an empty table of that kind, or null.
  static std::unique_ptr<ValueTable<T>> LoadValueTableImpl(
      approx_map::InputReader* reader);
};

template <typename T>
class ExplicitValueTable : public ValueTable<T> {
 public:
  bool CodeToValue(const uint64_t& code, T* value) const override;
  bool ValueToCode(const T& value, uint64_t* code) const override;
  bool Save(std::string* out) override;
  int GetType() override { return ValueTable<T>::kExplicitValueTableCode; }
  uint64_t memory_size_in_bytes() const override {
    return 8 * static_cast<uint64_t>(this->num_values_);
  }
  bool LoadData(approx_map::InputReader* reader, int padding_factor) override;
  bool EncodeValues(const std::map<T, int64_t>& values) override;

  // Strictly increasing; the code of a value is its position.
  const std::vector<T>& values() const { return values_; }

 private:
  std::vector<T> values_;
};

template <typename T>
class ImplicitValueTable : public ValueTable<T> {
 public:
  bool CodeToValue(const uint64_t& code, T* value) const override;
  bool ValueToCode(const T& value, uint64_t* code) const override;
  bool Save(std::string* out) override;
  int GetType() override { return ValueTable<T>::kImplicitValueTableCode; }
  uint64_t memory_size_in_bytes() const override { return 16; }
  bool LoadData(approx_map::InputReader* reader, int padding_factor) override;
  bool EncodeValues(const std::map<T, int64_t>& values) override;

  T min_value() const { return min_value_; }
  T max_value() const { return max_value_; }

 private:
  T min_value_ = 0;
  T max_value_ = 0;  // min_value_ + num_values_ - 1, wrapping
};

extern template class ValueTable<int64_t>;
extern template class ValueTable<uint64_t>;
extern template class ValueTableFactory<int64_t>;
extern template class ValueTableFactory<uint64_t>;
extern template class ExplicitValueTable<int64_t>;
extern template class ExplicitValueTable<uint64_t>;
extern template class ImplicitValueTable<int64_t>;
extern template class ImplicitValueTable<uint64_t>;

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_VALUE_TABLE_H_
