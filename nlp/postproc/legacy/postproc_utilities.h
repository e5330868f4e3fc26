// Helpers of the postprocessors: punctuation and case tests on output
// texts, and separator decisions carried as token annotations for the
// annotation-based output path.
#ifndef NLP_POSTPROC_LEGACY_POSTPROC_UTILITIES_H_
#define NLP_POSTPROC_LEGACY_POSTPROC_UTILITIES_H_

#include <string>

#include "absl/strings/string_view.h"
#include "nlp/protos/segment.pb.h"

class Token;

namespace nlp {

extern const char kDefaultSeparator[];

// One output token with its separator decisions.
struct UserOutputToken {
  UserOutputToken() = default;
  // From the annotations of `token`; `legacy_token`, when given, supplies
  // the spacing flags and the output text.
  UserOutputToken(const ::Token* legacy_token, const nlp::Token& token,
                  int index);

  bool attach_annotated = false;
  bool attach_to_next = false;
  bool space_annotated = false;
  bool space_before = false;
  std::string separator = kDefaultSeparator;
  int rift_group = -1;
  int index = 0;
  std::string output;
};

class PostprocUtilities {
 public:
  PostprocUtilities() = delete;

  // A fixed list of punctuation texts (" - ", "，", ...) and every single
  // character that is a quote, bracket or sentence punctuation.
  static bool IsPunctuation(absl::string_view s);
  // The first character is in U+10A0-U+10FF or U+2D00-U+2D2F.
  static bool IsGeorgian(absl::string_view s);
  // After leading ASCII white space and punctuation, the text starts with a
  // lower-case letter that is not Georgian.
  static bool StartsWithLowerCase(absl::string_view s);

  static std::string GetDefaultSeparator();
  static bool IsDefaultSeparator(absl::string_view s);

  // The separator to write between two output tokens.
  static std::string GetSeparator(const UserOutputToken& left,
                                  const UserOutputToken& right);
  static std::string GetSeparator(const nlp::Token& left,
                                  const nlp::Token& right);
  // Records `separator` between the two tokens as annotations, so that
  // GetSeparator of them returns it.
  static void SetSeparator(const std::string& separator, nlp::Token* left,
                           nlp::Token* right);

  static bool IsTitleOrHeadline(const nlp::Segment& segment);
  static void SetTitleOrHeadline(bool flag, nlp::Segment* segment);
  static bool IsPartialSentence(const nlp::Segment& segment);
  static void SetPartialSentence(bool flag, nlp::Segment* segment);
};

}  // namespace nlp

namespace velkicu {

// Full Unicode case folding of UTF-8 text.
std::string Fold(absl::string_view text);

}  // namespace velkicu

#endif  // NLP_POSTPROC_LEGACY_POSTPROC_UTILITIES_H_
