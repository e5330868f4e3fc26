// The parser behind UPP2Utilities::GetScriptEnumMap, open to tests.
#ifndef NLP_PREPROC_UPP2_SCRIPT_BACK_MAP_H_
#define NLP_PREPROC_UPP2_SCRIPT_BACK_MAP_H_

#include <cstdint>

#include "absl/container/node_hash_map.h"
#include "absl/strings/string_view.h"
#include "util/utf8/proptables/script_enum.h"

namespace nlp {
namespace universal_preprocessor {

// Reads a back-map table: lines split at line feeds; empty lines and lines
// starting with "#" are skipped; a data line holds three tab-separated
// fields (runs of tabs count as one): a hexadecimal code point or range
// "from..to", the old script name, the new script name (not read). The
// table is compiled in, so a line that does not parse or a repeated code
// point stops the process.
absl::node_hash_map<int32_t, UnicodeScript> ParseScriptBackMap(
    absl::string_view table);

}  // namespace universal_preprocessor
}  // namespace nlp

#endif  // NLP_PREPROC_UPP2_SCRIPT_BACK_MAP_H_
