// UnicodeText over untrusted bytes: borrowed and owned texts appended to
// one another, with every overlap of source and target, give the bytes a
// plain string model gives.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "absl/log/check.h"
#include "fuzz/fuzz_input.h"
#include "util/utf8/internal/unicodetext.h"
#include "util/utf8/internal/unilib.h"

namespace {

std::string Bytes(const UnicodeText& text) {
  return std::string(text.utf8_data(), text.utf8_length());
}

UnicodeText::const_iterator At(const UnicodeText& text, int characters) {
  auto it = text.begin();
  for (int i = 0; i < characters && it != text.end(); ++i) ++it;
  return it;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  const uint8_t positions[4] = {input.Byte(), input.Byte(), input.Byte(),
                                input.Byte()};
  const uint8_t ops = input.Byte();
  const absl::string_view bytes = input.TakeRest();

  UnicodeText owner;
  owner.CopyUTF8(bytes.data(), static_cast<int>(bytes.size()));
  const std::string owner_bytes = Bytes(owner);
  CHECK(UniLib::IsInterchangeValid(owner_bytes));
  const int characters = owner.size();

  int p[4];
  for (int i = 0; i < 4; ++i) p[i] = positions[i] % (characters + 1);
  if (p[0] > p[1]) std::swap(p[0], p[1]);
  if (p[2] > p[3]) std::swap(p[2], p[3]);
  const auto offset = [&](int i) {
    return static_cast<size_t>(At(owner, p[i]).utf8_data() -
                               owner.utf8_data());
  };

  UnicodeText target, source;
  if (ops & 1) {
    target.PointTo(At(owner, p[0]), At(owner, p[1]));
  } else {
    target.CopyUTF8(owner_bytes.data() + offset(0),
                    static_cast<int>(offset(1) - offset(0)));
  }
  source.PointTo(At(owner, p[2]), At(owner, p[3]));
  std::string want = owner_bytes.substr(offset(0), offset(1) - offset(0)) +
                     owner_bytes.substr(offset(2), offset(3) - offset(2));
  if (ops & 2) {
    target.append(source);
  } else {
    target.append(source.begin(), source.end());
  }
  CHECK_EQ(Bytes(target), want);
  if (ops & 4) {
    // Self-append, then a part of itself.
    target.append(target);
    want += want;
    CHECK_EQ(Bytes(target), want);
    UnicodeText middle;
    middle.PointTo(At(target, p[0]), At(target, p[1]));
    const std::string middle_bytes = Bytes(middle);
    target.append(middle);
    want += middle_bytes;
    CHECK_EQ(Bytes(target), want);
  }
  if (ops & 8) {
    // Copying from its own bytes.
    const std::string tail = want.substr(want.size() / 2);
    target.UnsafeCopyUTF8(target.utf8_data() + want.size() / 2,
                          static_cast<int>(tail.size()));
    CHECK_EQ(Bytes(target), tail);
  }
  CHECK_EQ(Bytes(owner), owner_bytes);
  return 0;
}
