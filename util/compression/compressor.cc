#include "util/compression/compressor.h"

namespace util {
namespace compression {

Compressor::~Compressor() = default;

}  // namespace compression
}  // namespace util
