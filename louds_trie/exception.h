// The one exception type of the LOUDS trie library.
#ifndef LOUDS_TRIE_EXCEPTION_H_
#define LOUDS_TRIE_EXCEPTION_H_

#include "louds_trie/base.h"

namespace marisa_quillon {

// What failed and where. The texts are string literals made by the throwing
// macros of base.h, so copying an Exception never allocates.
class Exception {
 public:
  Exception(const char* filename, int line, ErrorCode error_code,
            const char* error_message)
      : filename_(filename),
        line_(line),
        error_code_(error_code),
        error_message_(error_message) {}

  const char* filename() const { return filename_; }
  int line() const { return line_; }
  ErrorCode error_code() const { return error_code_; }
  // "<file>:<line>: <code name>: <failed condition>".
  const char* error_message() const { return error_message_; }
  const char* what() const { return error_message_; }

 private:
  const char* filename_;
  std::int32_t line_;
  ErrorCode error_code_;
  const char* error_message_;
};

}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_EXCEPTION_H_
