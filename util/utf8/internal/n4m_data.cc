#include "util/utf8/internal/n4m_data.h"

namespace {

// ICU reads the package's headers and tables in place.
alignas(16) const unsigned char kN4mPackage[] = {
#include "util/utf8/internal/n4m_package.inc"
};

}  // namespace

extern "C" const void* uprv_getICUData_n4m() { return kN4mPackage; }
