// The priority vocabulary used to label work: an integer with three named
// values, its flag parser and printer, and its mapping to request
// priorities.
#ifndef UTIL_PRIORITY_PRIORITY_H_
#define UTIL_PRIORITY_PRIORITY_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "base/request_priority.h"

namespace util {

using Priority = int;

struct NamedPriority {
  Priority value;
  const char* name;
};

// 10 "besteffort", 50 "expedited", 100 "assured".
extern const NamedPriority kNamedPriorities[3];

void GetAllPriorities(std::vector<Priority>* priorities);
// 100 for p >= 100, 50 for 50 <= p < 100, else 10.
Priority CanonicalizePriority(Priority p);
// The name of a named value, else null.
const char* Priority2String(Priority p);
// Exact, case-sensitive name match; nothing stored on failure.
bool String2Priority(absl::string_view name, Priority* p);

bool AbslParseFlag(absl::string_view text, Priority* p, std::string* error);
// The name; the decimal number for a value without a name.
std::string AbslUnparseFlag(Priority p);

base::RequestPriority Priority2RequestPriority(Priority p);
Priority RequestPriority2Priority(base::RequestPriority rp);

}  // namespace util

#endif  // UTIL_PRIORITY_PRIORITY_H_
