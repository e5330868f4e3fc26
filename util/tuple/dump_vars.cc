#include "util/tuple/dump_vars.h"

#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"

namespace util {
namespace tuple {
namespace internal_streamable {
namespace {

thread_local recursion_tracker* stack_top = nullptr;

}  // namespace

recursion_tracker::recursion_tracker(const void* type_key, const void* object)
    : type_key_(type_key),
      object_(nullptr),
      state_(kRangeHook),
      earlier_state_(nullptr),
      next_(nullptr) {
  int depth = 0;
  for (recursion_tracker* t = stack_top; t != nullptr; t = t->next_) {
    ++depth;
    if (earlier_state_ == nullptr && t->type_key_ == type_key &&
        t->object_ == object) {
      earlier_state_ = &t->state_;
    }
  }
  if (depth >= kMaxDepth) return;
  object_ = object;
  next_ = stack_top;
  stack_top = this;
}

recursion_tracker::~recursion_tracker() {
  if (pushed()) stack_top = next_;
}

void write_string(std::ostream& os, absl::string_view s) {
  if (s.data() == nullptr) {
    os << "nullptr";
    return;
  }
  os << '"' << absl::CEscape(s) << '"';
}

}  // namespace internal_streamable

namespace internal_dump_vars {

std::vector<absl::string_view> split_names(absl::string_view names,
                                           size_t count) {
  if (count == 1) return {absl::StripAsciiWhitespace(names)};
  // Split at commas outside brackets and quotes.
  std::vector<absl::string_view> result;
  int depth = 0;
  char quote = 0;
  size_t start = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const char c = names[i];
    if (quote != 0) {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      --depth;
    } else if (c == ',' && depth == 0) {
      result.push_back(absl::StripAsciiWhitespace(names.substr(start, i - start)));
      start = i + 1;
    }
  }
  result.push_back(absl::StripAsciiWhitespace(names.substr(start)));
  // Commas inside template arguments cannot be told apart; name every
  // value by the whole list then.
  if (result.size() != count) {
    result.assign(count, absl::StripAsciiWhitespace(names));
  }
  return result;
}

}  // namespace internal_dump_vars
}  // namespace tuple
}  // namespace util
