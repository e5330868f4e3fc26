// Prints variables for log messages as "expression = value":
//
//   LOG(ERROR) << "Offending component set: " << DUMP_VARS(set1);
//   // Offending component set: set1 = ["a", "b"]
//
// Values are rendered by a generic writer: strings quoted with C escapes,
// ranges as "[a, b]", pairs and tuples as "{a, b}", anything else through
// its stream output. An object met again inside itself is written
// "<recursive>", and nesting deeper than 32 values "<recursion-depth-limit>".
#ifndef UTIL_TUPLE_DUMP_VARS_H_
#define UTIL_TUPLE_DUMP_VARS_H_

#include <cstddef>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"

namespace util {
namespace tuple {
namespace internal_streamable {

// One value being written, on a per-thread stack of at most 32 entries.
class recursion_tracker {
 public:
  static constexpr int kRangeHook = 4;
  static constexpr int kMaxDepth = 32;

  recursion_tracker(const void* type_key, const void* object);
  ~recursion_tracker();
  recursion_tracker(const recursion_tracker&) = delete;
  recursion_tracker& operator=(const recursion_tracker&) = delete;

  // False when the stack was full.
  bool pushed() const { return object_ != nullptr; }
  // The state of an enclosing tracker of the same type and object, or null.
  const int* earlier_state() const { return earlier_state_; }
  void set_state(int state) { state_ = state; }

 private:
  const void* type_key_;
  const void* object_;
  int state_;
  const int* earlier_state_;
  recursion_tracker* next_;
};

// One address per type.
template <typename T>
struct type_key {
  static constexpr char value = 0;
};

template <typename T>
void write(std::ostream& os, const T& value);

template <typename T, typename = void>
struct is_range : std::false_type {};
template <typename T>
struct is_range<T, std::void_t<decltype(std::begin(std::declval<const T&>())),
                               decltype(std::end(std::declval<const T&>()))>>
    : std::true_type {};

template <typename T, typename = void>
struct is_streamable : std::false_type {};
template <typename T>
struct is_streamable<T, std::void_t<decltype(std::declval<std::ostream&>()
                                             << std::declval<const T&>())>>
    : std::true_type {};

template <typename T>
struct is_tuple_like : std::false_type {};
template <typename A, typename B>
struct is_tuple_like<std::pair<A, B>> : std::true_type {};
template <typename... A>
struct is_tuple_like<std::tuple<A...>> : std::true_type {};

template <typename T>
constexpr bool is_string_like =
    std::is_same_v<T, std::string> || std::is_same_v<T, absl::string_view> ||
    std::is_same_v<T, std::string_view> || std::is_same_v<T, const char*> ||
    std::is_same_v<T, char*> ||
    (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, char>);

void write_string(std::ostream& os, absl::string_view s);

// The rendering of one type; `kind` is its hook kind.
template <typename T>
struct printer {
  static constexpr int kind =
      is_string_like<T> || (!std::is_same_v<T, std::nullptr_t> && is_range<T>::value)
          ? recursion_tracker::kRangeHook
      : std::is_same_v<T, std::nullptr_t> ? 1
      : is_tuple_like<T>::value           ? 2
                                          : 0;

  static void print(std::ostream& os, const T& value) {
    if constexpr (is_string_like<T>) {
      write_string(os, absl::string_view(value));
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
      os << "nullptr";
    } else if constexpr (is_range<T>::value) {
      os << "[";
      const char* separator = "";
      for (const auto& element : value) {
        os << separator;
        write(os, element);
        separator = ", ";
      }
      os << "]";
    } else if constexpr (is_tuple_like<T>::value) {
      os << "{";
      std::apply(
          [&os](const auto&... members) {
            [[maybe_unused]] const char* separator = "";
            ((os << separator, write(os, members), separator = ", "), ...);
          },
          value);
      os << "}";
    } else {
      static_assert(is_streamable<T>::value, "the value has no stream output");
      os << value;
    }
  }
};

template <typename T>
void write(std::ostream& os, const T& value) {
  recursion_tracker tracker(&type_key<T>::value, &value);
  if (!tracker.pushed()) {
    os << "<recursion-depth-limit>";
    return;
  }
  if (const int* earlier = tracker.earlier_state()) {
    if (*earlier == recursion_tracker::kRangeHook) {
      os << "<recursive>";
      return;
    }
    if (*earlier < 0 || *earlier > 3) return;
  }
  tracker.set_state(printer<T>::kind);
  // Numbers come out in decimal with default formatting whatever the
  // caller's stream is set to.
  const std::ios_base::fmtflags flags = os.flags();
  os.flags(std::ios_base::fmtflags());
  printer<T>::print(os, value);
  os.flags(flags);
}

}  // namespace internal_streamable

// Stateless writer choosing the rendering by the value's type.
struct default_writer_t {
  template <typename T>
  void operator()(std::ostream& os, const T& value) const {
    internal_streamable::write(os, value);
  }
};

namespace internal_dump_vars {

// The expression texts of a comma-separated argument list.
std::vector<absl::string_view> split_names(absl::string_view names,
                                           size_t count);

template <typename... T>
class dump_vars {
 public:
  explicit dump_vars(absl::string_view names, const T&... values)
      : names_(names), values_(values...) {}

  friend std::ostream& operator<<(std::ostream& os, const dump_vars& d) {
    const std::vector<absl::string_view> names =
        split_names(d.names_, sizeof...(T));
    size_t i = 0;
    std::apply(
        [&](const T&... values) {
          ((os << (i == 0 ? "" : kFieldSeparator) << names[i]
               << kValueSeparator,
            default_writer_t()(os, values), ++i),
           ...);
        },
        d.values_);
    return os;
  }

 private:
  static constexpr const char* kFieldSeparator = ", ";
  static constexpr const char* kValueSeparator = " = ";

  absl::string_view names_;
  std::tuple<const T&...> values_;
};

template <typename... T>
dump_vars<T...> make_dump_vars(absl::string_view names, const T&... values) {
  return dump_vars<T...>(names, values...);
}

}  // namespace internal_dump_vars
}  // namespace tuple
}  // namespace util

#define DUMP_VARS(...)                                               \
  ::util::tuple::internal_dump_vars::make_dump_vars(#__VA_ARGS__, \
                                                       __VA_ARGS__)

#endif  // UTIL_TUPLE_DUMP_VARS_H_
