// The recurrent decoder's result for one sentence: the target pieces and the
// attention each source position gave them.
#ifndef NLP_PAGELIGHT_NMT_DECODER_DECODE_OUT_H_
#define NLP_PAGELIGHT_NMT_DECODER_DECODE_OUT_H_

#include <string>
#include <vector>

namespace translating {
namespace offline {

struct DecodeOut {
  // Target pieces in output order, without the end token.
  std::vector<std::string> tokens;
  // One row per source word plus a last row for the source end token; entry
  // k of a row is the attention that position received when token k was
  // emitted, so every row has as many entries as `tokens`.
  std::vector<std::vector<float>> align_prob;
};

}  // namespace offline
}  // namespace translating

#endif  // NLP_PAGELIGHT_NMT_DECODER_DECODE_OUT_H_
