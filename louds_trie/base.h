// Limits, error codes and configuration flags of the LOUDS trie library, and
// the macros that raise its exceptions.
//
// This library alone reports failures by throwing (marisa_quillon::Exception);
// its callers catch everything at their boundary.
#ifndef LOUDS_TRIE_BASE_H_
#define LOUDS_TRIE_BASE_H_

#include <cstddef>
#include <cstdint>

#define MARISA_QUILLON_UINT32_MAX 4294967295U
#define MARISA_QUILLON_SIZE_MAX SIZE_MAX

namespace marisa_quillon {

typedef std::uint8_t UInt8;
typedef std::uint32_t UInt32;
typedef std::uint64_t UInt64;

enum ErrorCode : std::int32_t {
  MARISA_STATE_ERROR = 1,
  MARISA_NULL_ERROR = 2,
  MARISA_BOUND_ERROR = 3,
  MARISA_RANGE_ERROR = 4,
  MARISA_CODE_ERROR = 5,
  MARISA_RESET_ERROR = 6,
  MARISA_SIZE_ERROR = 7,
  MARISA_MEMORY_ERROR = 8,
  MARISA_IO_ERROR = 9,
  MARISA_FORMAT_ERROR = 10,
};

// Number of trie levels (bits 0-6 of the configuration flags).
enum NumTries {
  MARISA_MIN_NUM_TRIES = 0x00001,
  MARISA_MAX_NUM_TRIES = 0x0007F,
  MARISA_DEFAULT_NUM_TRIES = 0x00003,
};

// A divisor of the number of keys that sizes the first level's cache.
enum CacheLevel {
  MARISA_CACHE_HUGE = 0x00080,
  MARISA_CACHE_LARGE = 0x00100,
  MARISA_CACHE_NORMAL = 0x00200,
  MARISA_CACHE_SMALL = 0x00400,
  MARISA_CACHE_TINY = 0x00800,
  MARISA_DEFAULT_CACHE = MARISA_CACHE_NORMAL,
};

enum TailMode {
  MARISA_TAIL_TEXT = 0x01000,
  MARISA_TAIL_BINARY = 0x02000,
  MARISA_DEFAULT_TAIL = MARISA_TAIL_TEXT,
};

enum NodeOrder {
  MARISA_ORDER_LABEL = 0x10000,
  MARISA_ORDER_WEIGHT = 0x20000,
  MARISA_DEFAULT_ORDER = MARISA_ORDER_WEIGHT,
};

enum ConfigMask {
  MARISA_NUM_TRIES_MASK = 0x0007F,
  MARISA_CACHE_LEVEL_MASK = 0x00F80,
  MARISA_TAIL_MODE_MASK = 0x0F000,
  MARISA_NODE_ORDER_MASK = 0xF0000,
  MARISA_CONFIG_MASK = 0xFFFFF,
};

// Which key a reverse lookup by node id gives.
enum ReverseLookupType : std::int32_t {
  MARISA_REVERSE_LOOKUP_EDGE = 0,
  MARISA_REVERSE_LOOKUP_KEY = 1,
};

}  // namespace marisa_quillon

#define MARISA_QUILLON_INT_TO_STR_(value) #value
#define MARISA_QUILLON_LINE_TO_STR_(line) MARISA_QUILLON_INT_TO_STR_(line)
#define MARISA_QUILLON_LINE_STR MARISA_QUILLON_LINE_TO_STR_(__LINE__)

// Throws an Exception whose message is "<file>:<line>: <code name>: <text>";
// `error_message` is a string literal.
#define MARISA_QUILLON_THROW(error_code, error_message)                    \
  throw ::marisa_quillon::Exception(                                       \
      __FILE__, __LINE__, ::marisa_quillon::error_code,                    \
      __FILE__ ":" MARISA_QUILLON_LINE_STR ": " #error_code ": " error_message)

// Throws when `condition` holds; the message quotes the condition as written.
#define MARISA_QUILLON_THROW_IF(condition, error_code)   \
  do {                                                   \
    if (condition) {                                     \
      MARISA_QUILLON_THROW(error_code, #condition);      \
    }                                                    \
  } while (false)

#include "louds_trie/exception.h"

#endif  // LOUDS_TRIE_BASE_H_
