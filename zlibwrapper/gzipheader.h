// GZipHeader: an incremental parser of the gzip member header (RFC 1952).
// Input may arrive in pieces of any size; each call continues where the
// previous one stopped.
//
//   GZipHeader header;
//   const char* end;
//   switch (header.ReadMore(data, length, &end)) { ... }
#ifndef ZLIBWRAPPER_GZIPHEADER_H_
#define ZLIBWRAPPER_GZIPHEADER_H_

#include <cstdint>

class GZipHeader {
 public:
  enum Status {
    INCOMPLETE_HEADER = 0,  // more input needed
    COMPLETE_HEADER = 1,    // *header_end points after the header
    INVALID_HEADER = 2,     // not a gzip (deflate) header
  };

  GZipHeader() { Reset(); }

  // Forgets any partly read header.
  void Reset();

  // Reads up to `inbuf_len` (>= 0) more bytes of header. On
  // COMPLETE_HEADER, *header_end points just past the header inside
  // `inbuf` (at `inbuf + inbuf_len` when the header ended with this input).
  Status ReadMore(const char* inbuf, int inbuf_len, const char** header_end);

 private:
  enum State {
    kId1,
    kId2,
    kMethod,
    kFlags,
    kFixedTail,  // modification time, extra flags, operating system
    kExtraLength0,
    kExtraLength1,
    kExtra,
    kName,
    kComment,
    kHeaderCrc,
    kDone,
  };

  // The state after the fixed part or after a finished optional part.
  State NextOptionalPart() const;

  State state_;
  int flags_;            // the optional parts still to read (mask 0x1E)
  int fixed_left_;       // bytes of the fixed tail still to skip
  uint16_t extra_left_;  // bytes of the extra field still to skip
  int crc_left_;         // bytes of the header CRC still to skip
};

#endif  // ZLIBWRAPPER_GZIPHEADER_H_
