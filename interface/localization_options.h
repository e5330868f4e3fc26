// Which kinds of control a localisation touches: an option set over a
// signed 64-bit raw value with bitwise set algebra. Bits outside the six
// members are kept and travel along; the walk ignores them.
#ifndef INTERFACE_LOCALIZATION_OPTIONS_H_
#define INTERFACE_LOCALIZATION_OPTIONS_H_

#include <cstdint>
#include <initializer_list>

#include "absl/types/optional.h"

class LocalizationOptions {
 public:
  constexpr LocalizationOptions() = default;
  constexpr explicit LocalizationOptions(int64_t rawValue) : raw_value_(rawValue) {}
  // The union of the members; empty for an empty list.
  constexpr LocalizationOptions(std::initializer_list<LocalizationOptions> members) {
    for (const LocalizationOptions& member : members) raw_value_ |= member.raw_value_;
  }

  static const LocalizationOptions labels;
  static const LocalizationOptions buttons;
  static const LocalizationOptions textfields;  // non-editable fields only
  static const LocalizationOptions toolbars;
  static const LocalizationOptions segmentedControls;
  static const LocalizationOptions searchBars;
  static const LocalizationOptions all;

  constexpr int64_t rawValue() const { return raw_value_; }

  // The receiver with every bit of `other` cleared.
  constexpr LocalizationOptions excluding(LocalizationOptions other) const {
    return LocalizationOptions(raw_value_ & ~other.raw_value_);
  }

  constexpr LocalizationOptions unionWith(LocalizationOptions other) const {
    return LocalizationOptions(raw_value_ | other.raw_value_);
  }
  constexpr LocalizationOptions intersection(LocalizationOptions other) const {
    return LocalizationOptions(raw_value_ & other.raw_value_);
  }
  constexpr LocalizationOptions symmetricDifference(LocalizationOptions other) const {
    return LocalizationOptions(raw_value_ ^ other.raw_value_);
  }
  constexpr LocalizationOptions subtracting(LocalizationOptions other) const {
    return excluding(other);
  }
  void formUnion(LocalizationOptions other) { raw_value_ |= other.raw_value_; }
  void formIntersection(LocalizationOptions other) { raw_value_ &= other.raw_value_; }
  void formSymmetricDifference(LocalizationOptions other) { raw_value_ ^= other.raw_value_; }
  void subtract(LocalizationOptions other) { raw_value_ &= ~other.raw_value_; }

  // Whether every bit of `member` was already set; sets them.
  bool insert(LocalizationOptions member) {
    const bool present = contains(member);
    formUnion(member);
    return !present;
  }
  // The bits of `member` that were set, none when none were; clears them.
  absl::optional<LocalizationOptions> remove(LocalizationOptions member) {
    const LocalizationOptions removed = intersection(member);
    subtract(member);
    if (removed.isEmpty()) return absl::nullopt;
    return removed;
  }
  // The bits of `member` that were already set, none when none were; sets
  // them.
  absl::optional<LocalizationOptions> update(LocalizationOptions member) {
    const LocalizationOptions present = intersection(member);
    formUnion(member);
    if (present.isEmpty()) return absl::nullopt;
    return present;
  }

  // Every bit of `member` is set.
  constexpr bool contains(LocalizationOptions member) const {
    return (raw_value_ & member.raw_value_) == member.raw_value_;
  }
  constexpr bool isSubset(LocalizationOptions other) const { return other.contains(*this); }
  constexpr bool isSuperset(LocalizationOptions other) const { return contains(other); }
  constexpr bool isDisjoint(LocalizationOptions other) const {
    return (raw_value_ & other.raw_value_) == 0;
  }
  constexpr bool isEmpty() const { return raw_value_ == 0; }

  friend constexpr bool operator==(LocalizationOptions a, LocalizationOptions b) {
    return a.raw_value_ == b.raw_value_;
  }
  friend constexpr bool operator!=(LocalizationOptions a, LocalizationOptions b) {
    return !(a == b);
  }

 private:
  int64_t raw_value_ = 0;
};

inline constexpr LocalizationOptions LocalizationOptions::labels{int64_t{1}};
inline constexpr LocalizationOptions LocalizationOptions::buttons{int64_t{2}};
inline constexpr LocalizationOptions LocalizationOptions::textfields{int64_t{4}};
inline constexpr LocalizationOptions LocalizationOptions::toolbars{int64_t{8}};
inline constexpr LocalizationOptions LocalizationOptions::segmentedControls{int64_t{16}};
inline constexpr LocalizationOptions LocalizationOptions::searchBars{int64_t{32}};
inline constexpr LocalizationOptions LocalizationOptions::all{
    LocalizationOptions::labels, LocalizationOptions::buttons, LocalizationOptions::textfields,
    LocalizationOptions::toolbars, LocalizationOptions::segmentedControls,
    LocalizationOptions::searchBars};

#endif  // INTERFACE_LOCALIZATION_OPTIONS_H_
