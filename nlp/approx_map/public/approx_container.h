// What every approximate-map container shares: the file code, the parameter
// block and the validation of the parameter messages.
//
// Container prefix (little-endian, each block followed by filler up to a
// multiple of the padding factor the caller passes):
//   "APPROX00"                 8 bytes
//   parameter size S           uint32
//   serialized parameters      S bytes (filler counts the 4 + S bytes)
#ifndef NLP_APPROX_MAP_PUBLIC_APPROX_CONTAINER_H_
#define NLP_APPROX_MAP_PUBLIC_APPROX_CONTAINER_H_

#include <cstdint>
#include <vector>

#include "absl/strings/string_view.h"

namespace nlp {

class ApproxParams;
class StructuredParams;

namespace approx_map {
class InputReader;
}  // namespace approx_map

class ApproxContainer {
 public:
  // "APPROX00" read as a little-endian word.
  static constexpr uint64_t kApproxFileCode = 0x3030584F52505041ull;
  static constexpr uint64_t kMaxCode = 0xFFFFFFFFFFFFFFFEull;
  // The code a lookup starts from before a table answers.
  static constexpr uint64_t kNullCode = 0xFFFFFFFFFFFFFFFFull;
  // Longest key of a structured map.
  static constexpr int kMaxKeyLen = 32;
  static constexpr float kAdmissibleDeviation = 0.1f;

  ApproxContainer() = delete;

  // Reads the file code and its filler; true if it is "APPROX00".
  static bool IsApproxContainerFile(approx_map::InputReader* reader,
                                    int padding_factor);
  // Read the parameter block into *out.
  static bool LoadApproxParams(approx_map::InputReader* reader,
                               int padding_factor, ApproxParams* out);
  static bool LoadStructuredParams(approx_map::InputReader* reader,
                                   int padding_factor, StructuredParams* out);
  static bool ValidateApproxParams(const ApproxParams& params);
  // Checks everything, logging each problem, before it answers.
  static bool ValidateStructuredParams(const StructuredParams& params);
  // Appends the comma-separated integers of text (strtol's way, clamped to
  // 32 bits, empty pieces dropped) to *out. Always true.
  static bool ParseToInts(absl::string_view text, std::vector<int>* out);
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_PUBLIC_APPROX_CONTAINER_H_
