// The operations of input_engine_operations_fuzzer: the byte that names
// each one in the fuzzer's input, shared with the seed writer.
#ifndef FUZZ_INPUT_ENGINE_OPERATIONS_H_
#define FUZZ_INPUT_ENGINE_OPERATIONS_H_

#include <cstdint>

namespace lw_fuzz {

// The model package the engine reads (the input's first byte).
enum EngineModelVariant : uint8_t {
  kPlainModel = 0,
  kWordTagModel = 1,
  kNoViterbiModel = 2,
  kEngineModelVariantCount = 3,
};

// One operation byte, then its arguments: a position is a byte (255 for
// 0x7fff, else the byte modulo the last input vertex + 3, minus 1); a range
// is two positions; an index is a byte modulo the count + 2, minus 1; a
// text is a length byte and that many letter bytes (modulo the letters).
enum EngineOperation : uint8_t {
  kAppendStep = 0,        // alternatives (1 + byte % 3): letter, score; type
  kAppendText,            // text (spaces among its letters), type 4
  kAddInputEdge,          // range, letter, type
  kBulkInput,             // sequences (1 + byte % 3) of texts; range choice
  kBulkInputTargetTokens, // as kBulkInput
  kSetSeparator,          // position, level byte % 4
  kSetTokenSeparator,     // position, set (odd) or remove (even)
  kDelete,                // range
  kFillCandidateList,     // range
  kHighlightCandidate,    // candidate index
  kSelectCandidate,       // candidate index
  kDeleteCandidate,       // candidate index
  kSelectRange,           // range
  kSelectRangeText,       // range, text (odd choice byte: a candidate's)
  kUnconvertSegments,     // start position; end: converted end (odd) or one
  kSelectTokens,          // segment index, token count byte, bogus (odd)
  kUnselectTokens,        // range
  kFillTokenCandidates,   // range, token candidate index
  kFillPredictions,       // none
  kBeginBatchEditing,     // none
  kEndBatchEditing,       // none
  kReset,                 // none
  kResetUserId,           // user byte % 3: "u", "v" (other settings), "w"
  kRefreshData,           // none
  kEngineOperationCount,
};

// The letters of texts and steps, by byte modulo their count; the first
// three are tokens of the model, " " splits words of a text.
inline constexpr const char* kEngineLetters[] = {"a", "b", "c", "{", "}",
                                                 "x", " ", "\xC3\xA9"};

}  // namespace lw_fuzz

#endif  // FUZZ_INPUT_ENGINE_OPERATIONS_H_
