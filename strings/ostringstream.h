// An output stream that appends everything written to it to a caller's
// string, with no buffer in between.
#ifndef STRINGS_OSTRINGSTREAM_H_
#define STRINGS_OSTRINGSTREAM_H_

#include <ostream>
#include <streambuf>
#include <string>

namespace VANTRx_strings {

class OStringStream : private std::basic_streambuf<char>, public std::ostream {
 public:
  // `target` is not owned and must outlive the stream.
  explicit OStringStream(std::string* target)
      : std::ostream(this), target_(target) {}

  std::string* str() { return target_; }
  const std::string* str() const { return target_; }

 protected:
  using Buffer = std::basic_streambuf<char>;

  Buffer::int_type overflow(Buffer::int_type c) override {
    if (!Buffer::traits_type::eq_int_type(c, Buffer::traits_type::eof())) {
      target_->push_back(static_cast<char>(c));
    }
    return 1;
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    target_->append(s, static_cast<size_t>(n));
    return n;
  }

 private:
  std::string* target_;
};

}  // namespace VANTRx_strings

#endif  // STRINGS_OSTRINGSTREAM_H_
