// The experiment tokens of one package: declared ahead here for the token
// cache services that keep them; the flag library defines them.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_EXPERIMENT_TOKENS_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_EXPERIMENT_TOKENS_H_

class VANTRx_FQWFlagwellExperimentTokens;

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_EXPERIMENT_TOKENS_H_
