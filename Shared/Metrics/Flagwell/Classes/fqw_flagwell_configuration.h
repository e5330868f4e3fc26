// The flag configuration of one package: declared ahead here for the
// service interfaces that pass it; the flag library defines it.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_CONFIGURATION_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_CONFIGURATION_H_

class VANTRx_FQWFlagwellConfiguration;

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_CONFIGURATION_H_
