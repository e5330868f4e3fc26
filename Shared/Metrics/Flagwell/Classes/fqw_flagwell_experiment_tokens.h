// The experiment tokens of one package as committed for one user: its own
// tokens, the cross tokens other packages pass it, and external experiment
// ids. Usage-log events carry them as an experiment-ids message.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_EXPERIMENT_TOKENS_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_EXPERIMENT_TOKENS_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "platform/toolbox_log/log_arguments.h"

namespace experiments {
namespace tidemark {
class ExperimentIds;
}  // namespace tidemark
}  // namespace experiments

// Token lists hold bytes.
using FQWTokenList = std::vector<std::string>;

// Kinds of cross tokens, from the provenance of each.
enum FQWCrossTokenKind : int64_t {
  kFQWCrossTokenAccountDiverted = 0,
  kFQWCrossTokenPseudonymous = 1,
  kFQWCrossTokenAlways = 2,
  kFQWCrossTokenOther = 3,
};
using FQWCrossTokens = std::map<int64_t, FQWTokenList>;

class VANTRx_FQWFlagwellExperimentTokens : public platform::Describable {
 public:
  using Ptr = std::shared_ptr<const VANTRx_FQWFlagwellExperimentTokens>;

  VANTRx_FQWFlagwellExperimentTokens(
      absl::optional<std::string> user, absl::optional<FQWTokenList> tokens,
      absl::optional<FQWCrossTokens> crossTokens,
      const experiments::tidemark::ExperimentIds* externalExperimentIDs =
          nullptr);
  ~VANTRx_FQWFlagwellExperimentTokens() override;

  static Ptr initWithUser(
      absl::optional<std::string> user, absl::optional<FQWTokenList> tokens,
      absl::optional<FQWCrossTokens> crossTokens,
      const experiments::tidemark::ExperimentIds* externalExperimentIDs =
          nullptr);

  const absl::optional<std::string>& user() const { return user_; }
  const absl::optional<FQWTokenList>& tokens() const { return tokens_; }
  const absl::optional<FQWCrossTokens>& crossTokens() const {
    return cross_tokens_;
  }
  // A copy; null when there are none.
  std::unique_ptr<experiments::tidemark::ExperimentIds> externalExperimentIDs()
      const;
  const experiments::tidemark::ExperimentIds* externalExperimentIDsView() const {
    return external_ids_.get();
  }

  // Token lists compare as sets; absent lists count as empty.
  bool isEqual(const VANTRx_FQWFlagwellExperimentTokens& other) const;
  size_t hash() const;
  std::string description() const override;

  // The experiment ids an event of `userID` carries: every set's own tokens,
  // its account-diverted cross tokens only when its user is `userID`, its
  // other cross tokens, and the clear bytes of its external ids. Null when
  // that holds no token and no clear bytes.
  static std::unique_ptr<experiments::tidemark::ExperimentIds>
  experimentIDsWithTokensArray(const std::vector<Ptr>& tokensArray,
                               absl::string_view userID);
  // The standard Base64 text of the serialised ids above.
  static absl::optional<std::string> experimentIDsStringWithTokensArray(
      const std::vector<Ptr>& tokensArray, absl::string_view userID);

 private:
  absl::optional<std::string> user_;
  absl::optional<FQWTokenList> tokens_;
  absl::optional<FQWCrossTokens> cross_tokens_;
  std::shared_ptr<const experiments::tidemark::ExperimentIds> external_ids_;
};

// An ids message whose clear blob is set but empty counts as absent.
bool VANTRx_FQWFlagwellExternalExperimentIDsEqual(
    const experiments::tidemark::ExperimentIds* a,
    const experiments::tidemark::ExperimentIds* b);

// The same object (both null included), or both present and equal.
template <typename T>
bool VANTRx_FQWFlagwellAreEqualOrBothNil(const T* a, const T* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return a->isEqual(*b);
}

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_EXPERIMENT_TOKENS_H_
