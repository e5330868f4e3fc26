#include "base/freelist.h"

#include "absl/flags/flag.h"

ABSL_FLAG(bool, use_freelists, true,
          "Recycle freed objects through free lists; when false every freed "
          "object is destroyed at once.");
