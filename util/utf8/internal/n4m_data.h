// The matching normalisation data "n4m", built into the program: an ICU
// common-data package whose single item is lwn4m/n4m.nrm. The build makes
// it from Unicode data (tools/gen_n4m_rules.py, ICU's gennorm2 and icupkg).
#ifndef UTIL_UTF8_INTERNAL_N4M_DATA_H_
#define UTIL_UTF8_INTERNAL_N4M_DATA_H_

// The package name under which ICU is given the data.
inline constexpr char kN4mPackageName[] = "lwn4m";

// The package, for udata_setAppData(kN4mPackageName, ...).
extern "C" const void* uprv_getICUData_n4m();

#endif  // UTIL_UTF8_INTERNAL_N4M_DATA_H_
