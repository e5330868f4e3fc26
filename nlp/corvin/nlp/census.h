// A census: named running statistics (count, sum, sum of squares, minimum,
// maximum) of one numeric type each, printable as one line and mergeable.
// The phrase decoder books its timings and counts in one. No locking: one
// thread at a time per census.
#ifndef NLP_CORVIN_NLP_CENSUS_H_
#define NLP_CORVIN_NLP_CENSUS_H_

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "nlp/corvin/base/timer.h"
#include "nlp/corvin/nlp/census.pb.h"

namespace corvin_nlp {

namespace internal_census {

template <typename T>
struct TypeTag;
template <>
struct TypeTag<int> : std::integral_constant<CensusPB_Type, CensusPB::INT32> {};
template <>
struct TypeTag<long long>
    : std::integral_constant<CensusPB_Type, CensusPB::INT64> {};
template <>
struct TypeTag<unsigned int>
    : std::integral_constant<CensusPB_Type, CensusPB::UINT32> {};
template <>
struct TypeTag<unsigned long long>
    : std::integral_constant<CensusPB_Type, CensusPB::UINT64> {};
template <>
struct TypeTag<float> : std::integral_constant<CensusPB_Type, CensusPB::FLOAT> {
};
template <>
struct TypeTag<double>
    : std::integral_constant<CensusPB_Type, CensusPB::DOUBLE> {};

// Integer statistics wrap on overflow, signed ones too.
template <typename T>
T Sum(T a, T b) {
  if constexpr (std::is_integral_v<T>) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
  } else {
    return a + b;
  }
}
template <typename T>
T Product(T a, T b) {
  if constexpr (std::is_integral_v<T>) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) * static_cast<U>(b));
  } else {
    return a * b;
  }
}

}  // namespace internal_census

template <typename T>
struct Tracker {
  T num_cnt = 0;
  T sum_obs = 0;
  T sum_squ = 0;
  T min_val = std::numeric_limits<T>::max();
  T max_val = std::numeric_limits<T>::lowest();

  // A NaN changes the count and the sums but neither extreme.
  void Add(T value) {
    using internal_census::Product;
    using internal_census::Sum;
    num_cnt = Sum(num_cnt, T(1));
    sum_obs = Sum(sum_obs, value);
    sum_squ = Sum(sum_squ, Product(value, value));
    if (min_val > value) min_val = value;
    if (max_val < value) max_val = value;
  }
};

class Census {
 public:
  class Obj {
   public:
    virtual ~Obj() = default;
  };
  template <typename V>
  class ObjT : public Obj {
   public:
    V value;
  };
  struct Item {
    std::unique_ptr<Obj> obj;  // null until the first Get
    CensusPB_Type type = CensusPB::UNKNOWN;
  };

  Census() = default;
  Census(Census&&) = default;
  Census& operator=(Census&&) = default;
  ~Census() { Clear(); }

  // The tracker of the named item, created on first use; an item of
  // another type stops the process. Trackers never move: the reference
  // stays valid until Clear.
  template <typename T>
  Tracker<T>& Get(const std::string& name) {
    constexpr CensusPB_Type type = internal_census::TypeTag<T>::value;
    Item* item = &items_[name];
    if (item->obj == nullptr) {
      item->obj = std::make_unique<ObjT<Tracker<T>>>();
      item->type = type;
    } else {
      CHECK_EQ(type, item->type) << name;
    }
    return static_cast<ObjT<Tracker<T>>*>(item->obj.get())->value;
  }

  void Clear() { items_.clear(); }

  // Items in name order, separated by tabs; per item "<name>/num=",
  // "/sum=", "/mean=", "/std=", "/min=" and "/max=" fields.
  std::string Print() const;

  // Adds the other census's statistics into this one, item by item.
  void Merge(const Census& other);

  // Statistics cannot be written or read as messages on this platform:
  // both stop the process, except serialising an empty census.
  void Serialize(CensusPB* out) const;
  void Deserialize(const CensusPB& in);

 private:
  template <typename T>
  static void SetItem(const Tracker<T>& tracker, CensusPB_Item* item) {
    LOG(FATAL) << "NOT SUPPORTED ON MOBILE PLATFORMS";
  }

  std::map<std::string, Item> items_;
};

// Named censuses.
class Censuses {
 public:
  std::map<std::string, Census>& censuses() { return censuses_; }
  const std::map<std::string, Census>& censuses() const { return censuses_; }

  // One line per census: its name followed directly by its Print text; no
  // line end after the last.
  std::string Print() const;
  void Merge(const Censuses& other);
  void Serialize(CensusesPB* out) const;
  void Deserialize(const CensusesPB& in);

 private:
  std::map<std::string, Census> censuses_;
};

// Book a timer cycle as the double items <name>/CPU, <name>/Wall and
// <name>/Idle (wall minus CPU time, at least 0), in seconds: Add records one
// observation of each, Set replaces each tracker by that one observation.
void Add(const std::string& name, const corvin_base::Timer::Cycle& cycle,
         Census* census);
void Set(const std::string& name, const corvin_base::Timer::Cycle& cycle,
         Census* census);

}  // namespace corvin_nlp

#endif  // NLP_CORVIN_NLP_CENSUS_H_
