// A second source file registering widgets at start-up.
#include "util/registration/registerer_test_widgets.h"

namespace registerer_test {
namespace {

const auto kSquare =
    util_registration::internal::RegisterStatically<WidgetRegisterer>(
        "SquareWidget", __FILE__, NewPermanentCallback(&NewWidget, "square"));

const bool kSquareAlias = [] {
  util_registration::internal::GetAliasRegistry<Widget>()->Insert(
      "Box", "SquareWidget", __FILE__);
  return true;
}();

}  // namespace
}  // namespace registerer_test
