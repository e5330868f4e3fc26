// A writer of connection-cost images from a dense matrix. Test and tool
// code.
#ifndef I18N_CJK_JA_I18N_YOMIRA_WRITER_CONNECTION_WRITER_H_
#define I18N_CJK_JA_I18N_YOMIRA_WRITER_CONNECTION_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/status/statusor.h"

namespace i18n_yomira {
namespace writer {

// No explicit cost for the pair: the reader gives the row's default.
constexpr int kNoConnectionValue = -1;

// The image of the n x n `values` (values[rid][lid], stored values: the
// reader multiplies them by `resolution`; below 256 when resolution is
// not 1, else below 65536) with one default cost per rid.
absl::StatusOr<std::string> WriteConnectionImage(
    const std::vector<std::vector<int>>& values,
    const std::vector<uint16_t>& default_costs, uint16_t resolution);

}  // namespace writer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_WRITER_CONNECTION_WRITER_H_
