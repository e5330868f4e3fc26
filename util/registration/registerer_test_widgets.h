// Test components registered by static initialisation, the way component
// libraries register theirs. The registration below is written in a header:
// every test file that includes it repeats it from the same file, and all
// but the first are refused.
#ifndef UTIL_REGISTRATION_REGISTERER_TEST_WIDGETS_H_
#define UTIL_REGISTRATION_REGISTERER_TEST_WIDGETS_H_

#include <string>

#include "base/callback.h"
#include "util/registration/registerer.h"

namespace registerer_test {

class Widget {
 public:
  explicit Widget(std::string shape) : shape_(std::move(shape)) {}
  const std::string& shape() const { return shape_; }

 private:
  std::string shape_;
};

struct WidgetRegisterer {
  using Creator = ResultCallback1<Widget*, const std::string&>;
};

inline Widget* NewWidget(const char* kind, const std::string& suffix) {
  return new Widget(kind + suffix);
}

static const util_registration::internal::StaticRegistrationToken
    kHeaderWidgetToken =
        util_registration::internal::RegisterStatically<WidgetRegisterer>(
            "HeaderWidget", __FILE__,
            NewPermanentCallback(&NewWidget, "header"));

}  // namespace registerer_test

#endif  // UTIL_REGISTRATION_REGISTERER_TEST_WIDGETS_H_
