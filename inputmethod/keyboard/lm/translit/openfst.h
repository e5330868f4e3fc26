// The one entry to OpenFst. Its headers define LOG, VLOG, the CHECK family,
// the DEFINE_*/DECLARE_* flag macros and read FLAGS_v, all of which clash
// with the project's logging layer and flags: this header saves the
// project's macros, includes OpenFst, drops OpenFst's macros and puts the
// project's back. OpenFst keeps writing its own messages to its own log;
// its verbose lines read a variable of ours that stays 0, never the
// project's --v flag, and its flag registerer is renamed out of the way.
#ifndef INPUTMETHOD_KEYBOARD_LM_TRANSLIT_OPENFST_H_
#define INPUTMETHOD_KEYBOARD_LM_TRANSLIT_OPENFST_H_

#include <cstdint>

#include "absl/log/check.h"
#include "absl/log/log.h"

// Verbosity of OpenFst's inline verbose lines (defined in translit_util.cc).
extern int32_t lw_openfst_vlog_level;

#pragma push_macro("LOG")
#pragma push_macro("VLOG")
#pragma push_macro("CHECK")
#pragma push_macro("CHECK_EQ")
#pragma push_macro("CHECK_NE")
#pragma push_macro("CHECK_LT")
#pragma push_macro("CHECK_LE")
#pragma push_macro("CHECK_GT")
#pragma push_macro("CHECK_GE")
#pragma push_macro("DCHECK")
#pragma push_macro("DCHECK_EQ")
#pragma push_macro("DCHECK_NE")
#pragma push_macro("DCHECK_LT")
#pragma push_macro("DCHECK_LE")
#pragma push_macro("DCHECK_GT")
#pragma push_macro("DCHECK_GE")
#include "inputmethod/keyboard/lm/translit/openfst_undef_logging.inc"

#pragma push_macro("FLAGS_v")
#undef FLAGS_v
#define FLAGS_v lw_openfst_vlog_level
// The project's flags have a FlagRegisterer of their own; OpenFst's serves
// only its DEFINE_* macros, which nothing here uses.
#define FlagRegisterer LwOpenFstFlagRegisterer

#include <fst/arc-map.h>
#include <fst/arcfilter.h>
#include <fst/arcsort.h>
#include <fst/compose.h>
#include <fst/concat.h>
#include <fst/connect.h>
#include <fst/dfs-visit.h>
#include <fst/determinize.h>
#include <fst/invert.h>
#include <fst/minimize.h>
#include <fst/project.h>
#include <fst/prune.h>
#include <fst/push.h>
#include <fst/randgen.h>
#include <fst/rmepsilon.h>
#include <fst/shortest-distance.h>
#include <fst/shortest-path.h>
#include <fst/symbol-table.h>
#include <fst/vector-fst.h>

#pragma pop_macro("FLAGS_v")
#undef FlagRegisterer

#include "inputmethod/keyboard/lm/translit/openfst_undef_logging.inc"
#undef DECLARE_bool
#undef DECLARE_string
#undef DECLARE_int32
#undef DECLARE_int64
#undef DECLARE_uint64
#undef DECLARE_double
#undef DEFINE_VAR
#undef DEFINE_bool
#undef DEFINE_string
#undef DEFINE_int32
#undef DEFINE_int64
#undef DEFINE_uint64
#undef DEFINE_double
#undef SET_FLAGS
#undef ATTRIBUTE_DEPRECATED

#pragma pop_macro("LOG")
#pragma pop_macro("VLOG")
#pragma pop_macro("CHECK")
#pragma pop_macro("CHECK_EQ")
#pragma pop_macro("CHECK_NE")
#pragma pop_macro("CHECK_LT")
#pragma pop_macro("CHECK_LE")
#pragma pop_macro("CHECK_GT")
#pragma pop_macro("CHECK_GE")
#pragma pop_macro("DCHECK")
#pragma pop_macro("DCHECK_EQ")
#pragma pop_macro("DCHECK_NE")
#pragma pop_macro("DCHECK_LT")
#pragma pop_macro("DCHECK_LE")
#pragma pop_macro("DCHECK_GT")
#pragma pop_macro("DCHECK_GE")

#endif  // INPUTMETHOD_KEYBOARD_LM_TRANSLIT_OPENFST_H_
