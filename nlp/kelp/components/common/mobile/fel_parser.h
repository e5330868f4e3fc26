// Lexer and recursive-descent parser of feature expressions:
//
//   text    = { feature } END
//   feature = NAME [ "(" param { "," param } ")" ] [ ":" (NAME | STRING) ]
//             [ "." NAME feature-rest | "{" { NAME feature-rest } "}" ]
//   param   = NAME "=" (NAME | NUMBER | STRING) | NUMBER
//
// with "#" comments to the end of the line. Expressions come from model
// data, so a syntax error is reported (with line, column and the line up to
// the error) and answered with false, never with a crash.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_FEL_PARSER_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_FEL_PARSER_H_

#include <cstddef>
#include <string>

namespace nlp_kelp {
namespace mobile {

class FeatureExtractorDescriptor;
class FeatureFunctionDescriptor;

class FELParser {
 public:
  // Item types; any other item is one character and its type is its code.
  enum ItemTypes {
    END = 0,
    NAME = -1,
    NUMBER = -2,
    STRING = -3,
  };

  // Features nest at most this deep; real models use four or five levels.
  static constexpr int kMaxNestingDepth = 64;

  // Appends one descriptor per top-level feature of `source` to `result`.
  // On a syntax error reports it and returns false; descriptors appended
  // before the error stay.
  bool Parse(const std::string& source, FeatureExtractorDescriptor* result);

  // Copies the source, rewinds to its start and reads the first item.
  bool Initialize(const std::string& source);
  // Reads the next item into the current item.
  bool NextItem();
  // Consumes one character and returns it, counting lines.
  int Next();
  // The byte at the current position (0..255); outside the text reports
  // "Unsafe char read" and gives 0.
  int CurrentChar() const;
  // Parses what follows the type name of `result` (the current item).
  bool ParseFeature(FeatureFunctionDescriptor* result);
  bool ParseParameter(FeatureFunctionDescriptor* result);
  // Logs "Error in feature model, line L, position P: <message>" with the
  // current line up to the current position.
  void ReportError(const std::string& message) const;

 private:
  bool ParseNested(FeatureFunctionDescriptor* result);

  std::string source_;
  size_t current_ = 0;
  int line_number_ = 1;
  size_t line_start_ = 0;

  size_t item_start_ = 0;
  int item_line_number_ = 1;
  int item_type_ = END;
  std::string item_text_;

  // Nesting level of the feature being parsed (1 at top level).
  int depth_ = 0;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_FEL_PARSER_H_
