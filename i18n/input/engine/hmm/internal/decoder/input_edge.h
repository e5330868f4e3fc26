// The records of typed input: alternatives of one step, tokens of bulk
// sequences, and the input lattice's edges with the units that tokens read
// them through.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_INPUT_EDGE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_INPUT_EDGE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// How input arrived: 0 a single step, 1 and 2 bulk input, 3 an input whose
// token strings are shown normalised, 4 a whole string split by the engine.
using InputType = int32_t;

inline constexpr int32_t kUnknownInputLanguage = 26;

// One alternative of one input step.
struct ScoredInput {
  std::string text;
  float score = 0;
  float second_score = 0;
};

// One token of a bulk sequence.
struct InputToken {
  std::string text;
  int32_t language = kUnknownInputLanguage;

  bool Equals(const InputToken& other) const {
    return text == other.text && language == other.language;
  }
};

// One alternative reading of a bulk input.
struct ScoredTokenSequence {
  std::vector<InputToken> tokens;
  float score = 0;
  float second_score = 0;
};

// An edge of the input lattice; ranked by `score` (ScoredEdgeComparator).
struct InputEdge : ScoredEdge {
  InputEdge() = default;
  InputEdge(float score, float second_score, bool confident,
            InputType input_type, std::string input_string,
            std::string confident_string, int32_t source_index,
            int32_t language, int16_t start_vertex, int16_t end_vertex)
      : ScoredEdge{start_vertex, end_vertex, score},
        second_score(second_score),
        confident(confident),
        input_type(input_type),
        input_string(std::move(input_string)),
        confident_string(std::move(confident_string)),
        source_index(source_index),
        language(language) {}
  InputEdge(float score, float second_score, bool confident,
            InputType input_type, std::string input_string,
            std::string confident_string, int16_t start_vertex,
            int16_t end_vertex)
      : InputEdge(score, second_score, confident, input_type,
                  std::move(input_string), std::move(confident_string), -1,
                  kUnknownInputLanguage, start_vertex, end_vertex) {}
  // Not confident; no confident string.
  InputEdge(float score, float second_score, InputType input_type,
            std::string input_string, int16_t start_vertex, int16_t end_vertex)
      : InputEdge(score, second_score, false, input_type,
                  std::move(input_string), std::string(), start_vertex,
                  end_vertex) {}

  float second_score = 0;
  bool confident = false;
  InputType input_type = 0;
  std::string input_string;
  std::string confident_string;
  int32_t source_index = -1;
  int32_t language = kUnknownInputLanguage;
};

using InputLattice =
    lib::lattice::Lattice<InputEdge, ScoredEdgeComparator, false>;

// One input edge as a token reads it.
struct InputUnit {
  const InputEdge* edge = nullptr;

  // The confident reading when `confident`, else the typed one; "" without
  // an edge.
  std::string GetString(bool confident) const {
    if (edge == nullptr) return std::string();
    return confident ? edge->confident_string : edge->input_string;
  }
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_INPUT_EDGE_H_
