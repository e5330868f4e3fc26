#include "util/priority/priority.h"

#include "absl/strings/str_cat.h"

namespace util {

const NamedPriority kNamedPriorities[3] = {
    {10, "besteffort"}, {50, "expedited"}, {100, "assured"}};

void GetAllPriorities(std::vector<Priority>* priorities) {
  priorities->clear();
  for (const NamedPriority& named : kNamedPriorities) {
    priorities->push_back(named.value);
  }
}

Priority CanonicalizePriority(Priority p) {
  if (p >= 100) return 100;
  if (p >= 50) return 50;
  return 10;
}

const char* Priority2String(Priority p) {
  for (const NamedPriority& named : kNamedPriorities) {
    if (named.value == p) return named.name;
  }
  return nullptr;
}

bool String2Priority(absl::string_view name, Priority* p) {
  for (const NamedPriority& named : kNamedPriorities) {
    if (name == named.name) {
      *p = named.value;
      return true;
    }
  }
  return false;
}

bool AbslParseFlag(absl::string_view text, Priority* p, std::string* error) {
  return String2Priority(text, p);
}

std::string AbslUnparseFlag(Priority p) {
  const char* name = Priority2String(p);
  return name != nullptr ? std::string(name) : absl::StrCat(p);
}

base::RequestPriority Priority2RequestPriority(Priority p) {
  switch (p) {
    case 10:
      return base::RequestPriority(base::RequestPriority::BEST_EFFORT, true);
    case 50:
      return base::RequestPriority(base::RequestPriority::TRANSFER, true);
    case 100:
      return base::RequestPriority(base::RequestPriority::USER_FACING, true);
    default:
      return base::RequestPriority();
  }
}

Priority RequestPriority2Priority(base::RequestPriority rp) {
  switch (static_cast<int>(rp.request_class())) {
    case 2:
      return 50;
    case 4:
    case 6:
      return 100;
    default:
      return 10;
  }
}

}  // namespace util
