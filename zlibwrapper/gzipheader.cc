#include "zlibwrapper/gzipheader.h"

#include <cstring>

#include "absl/log/check.h"

namespace {

constexpr unsigned char kMagic1 = 0x1f;
constexpr unsigned char kMagic2 = 0x8b;
constexpr unsigned char kMethodDeflate = 8;

constexpr int kFlagHeaderCrc = 0x02;
constexpr int kFlagExtra = 0x04;
constexpr int kFlagName = 0x08;
constexpr int kFlagComment = 0x10;
constexpr int kKnownFlags =
    kFlagHeaderCrc | kFlagExtra | kFlagName | kFlagComment;

}  // namespace

void GZipHeader::Reset() {
  state_ = kId1;
  flags_ = 0;
  fixed_left_ = 6;
  extra_left_ = 0;
  crc_left_ = 2;
}

GZipHeader::State GZipHeader::NextOptionalPart() const {
  if (flags_ & kFlagExtra) return kExtraLength0;
  if (flags_ & kFlagName) return kName;
  if (flags_ & kFlagComment) return kComment;
  if (flags_ & kFlagHeaderCrc) return kHeaderCrc;
  return kDone;
}

GZipHeader::Status GZipHeader::ReadMore(const char* inbuf, int inbuf_len,
                                        const char** header_end) {
  CHECK_GE(inbuf_len, 0);
  const unsigned char* pos = reinterpret_cast<const unsigned char*>(inbuf);
  const unsigned char* const end = pos + inbuf_len;
  while (pos < end && state_ != kDone) {
    switch (state_) {
      case kId1:
        if (*pos++ != kMagic1) return INVALID_HEADER;
        state_ = kId2;
        break;
      case kId2:
        if (*pos++ != kMagic2) return INVALID_HEADER;
        state_ = kMethod;
        break;
      case kMethod:
        if (*pos++ != kMethodDeflate) return INVALID_HEADER;
        state_ = kFlags;
        break;
      case kFlags:
        flags_ = *pos++ & kKnownFlags;
        state_ = kFixedTail;
        break;
      case kFixedTail: {
        const int n = end - pos < fixed_left_ ? end - pos : fixed_left_;
        pos += n;
        fixed_left_ -= n;
        if (fixed_left_ == 0) state_ = NextOptionalPart();
        break;
      }
      case kExtraLength0:
        extra_left_ = *pos++;
        state_ = kExtraLength1;
        break;
      case kExtraLength1:
        extra_left_ |= static_cast<uint16_t>(*pos++) << 8;
        state_ = kExtra;
        break;
      case kExtra: {
        const int n = end - pos < extra_left_ ? end - pos : extra_left_;
        pos += n;
        extra_left_ -= n;
        if (extra_left_ == 0) {
          flags_ &= ~kFlagExtra;
          state_ = NextOptionalPart();
        }
        break;
      }
      case kName:
      case kComment: {
        const void* zero = std::memchr(pos, 0, end - pos);
        if (zero == nullptr) {
          pos = end;
          break;
        }
        pos = static_cast<const unsigned char*>(zero) + 1;
        flags_ &= ~(state_ == kName ? kFlagName : kFlagComment);
        state_ = NextOptionalPart();
        break;
      }
      case kHeaderCrc: {
        const int n = end - pos < crc_left_ ? end - pos : crc_left_;
        pos += n;
        crc_left_ -= n;
        if (crc_left_ == 0) {
          flags_ &= ~kFlagHeaderCrc;
          state_ = kDone;
        }
        break;
      }
      case kDone:
        break;
    }
  }
  if (state_ != kDone) return INCOMPLETE_HEADER;
  *header_end = reinterpret_cast<const char*>(pos);
  return COMPLETE_HEADER;
}
