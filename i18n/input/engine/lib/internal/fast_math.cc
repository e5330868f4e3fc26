#include "i18n/input/engine/lib/internal/fast_math.h"

namespace i18n_input {
namespace engine {

static_assert(sizeof(FastMathClass::Table) == 2560, "stored table layout");
static_assert(sizeof(FastMathDClass::Table) == 4616, "stored table layout");

const FastMathClass FastMathInstance;
const FastMathDClass FastMathDInstance;

}  // namespace engine
}  // namespace i18n_input
