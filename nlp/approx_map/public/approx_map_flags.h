// Process-wide settings of the approximate-map library.
#ifndef NLP_APPROX_MAP_PUBLIC_APPROX_MAP_FLAGS_H_
#define NLP_APPROX_MAP_PUBLIC_APPROX_MAP_FLAGS_H_

#include <cstdint>
#include <string>

#include "absl/flags/declare.h"

// Lock loaded array data in memory.
ABSL_DECLARE_FLAG(bool, approx_map_mlock_varwidtharray);
// Comma-separated shifts of the false-positive rate per key length, applied
// right after a structured map loads; empty leaves the rates alone.
ABSL_DECLARE_FLAG(std::string, increase_false_pos_rate);
// Settings of the building side.
ABSL_DECLARE_FLAG(std::string, approx_map_temp_file_dir);
ABSL_DECLARE_FLAG(int32_t, approx_map_working_mem_mb);
ABSL_DECLARE_FLAG(int32_t, approx_map_max_build_attempts);
ABSL_DECLARE_FLAG(int32_t, approx_map_padding_factor);
ABSL_DECLARE_FLAG(int32_t, approx_map_random_seed);
ABSL_DECLARE_FLAG(bool, approx_map_sorted_input);

#endif  // NLP_APPROX_MAP_PUBLIC_APPROX_MAP_FLAGS_H_
