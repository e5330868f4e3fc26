// The per-call context of the legacy file operations (file::Operation), and
// the shared option presets, file::Defaults() above all.
#ifndef FILE_BASE_OPERATION_H_
#define FILE_BASE_OPERATION_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "absl/time/time.h"
#include "file/base/file_internal.h"
#include "net/base/traffic_class.h"
#include "util/priority/priority.h"

// When not empty, the priority of every new operation: "besteffort",
// "expedited" or "assured"; any other name is a fatal configuration error.
ABSL_DECLARE_FLAG(std::string, fileops_default_priority);

namespace tech {
namespace file {
enum StatMask : int;
}  // namespace file
}  // namespace tech

namespace file {

class Options;

// Bits of a legacy match: 1 wildcards match a leading dot, 2 keep names
// ending in '~', 4 a third flag passed into the match options.
typedef int MatchType;

// Carries one call's deadline, priority, traffic class, tickets and data
// checksum in, and its status out. A call starts it and finishes it; one
// operation may serve a series of calls, never two at once.
class Operation {
 public:
  Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
  ~Operation();

  // Dies when the operation is active. Clears the status; the texts (the
  // operation's and the file's names) are not kept.
  void InternalStart(absl::string_view operation, absl::string_view filename);
  // Dies unless the operation is active.
  void InternalFinish();

  absl::Status status() const { return status_; }
  // Stored in the canonical error space.
  void set_status(const absl::Status& status);
  void ClearError() { status_ = absl::OkStatus(); }

  absl::Time deadline() const { return deadline_; }
  void set_deadline(absl::Time deadline) { deadline_ = deadline; }

  util::Priority priority() const { return priority_; }
  // Whether the options gave the priority.
  bool has_priority() const { return has_priority_; }

  const net_base::OptionalTrafficClass& traffic_class() const {
    return traffic_class_;
  }
  void set_traffic_class(const net_base::OptionalTrafficClass& traffic_class) {
    traffic_class_ = traffic_class;
  }

  // Owned copies; null when there is none.
  const slimseal::SlimSeal* slimseal() const { return slimseal_.get(); }
  const slimseal::SlimSeal* destination_slimseal() const {
    return destination_slimseal_.get();
  }
  void set_slimseal(const slimseal::SlimSeal& slimseal);
  void set_destination_slimseal(const slimseal::SlimSeal& slimseal);

  bool has_data_crc() const { return has_data_crc_; }
  // Dies unless has_data_crc().
  uint32_t data_crc() const;

  // Travels with flag_10 of the open options and flag_3 of the stat options.
  bool stat_flag() const { return stat_flag_; }

  const stats_census::CID& cid() const { return cid_; }
  const std::string& census_text() const { return census_text_; }

  // Every field but the state: the status shared, tickets and census
  // identifier copied.
  void CopyFrom(const Operation& other);

 private:
  enum State : uint8_t { NEW = 0, ACTIVE = 1, FINISHED = 2 };

  friend void OperationFromContextAndOptions(Operation* op,
                                             const Options& options);

  absl::Status status_;
  absl::Time deadline_ = absl::InfiniteFuture();
  util::Priority priority_ = 10;  // besteffort
  std::string census_text_;
  stats_census::CID cid_;
  net_base::OptionalTrafficClass traffic_class_;
  std::unique_ptr<slimseal::SlimSeal> slimseal_;
  std::unique_ptr<slimseal::SlimSeal> destination_slimseal_;
  uint32_t data_crc_ = 0;
  uint8_t state_ = NEW;
  bool stat_flag_ = false;
  bool has_priority_ = false;
  bool has_data_crc_ = false;
};

// Fills `op` from the current context's deadline (when finite) and from
// `options`: ticket, traffic class, priority, data checksum, the stat flag
// and the destination ticket (copy's, else snapshot's, else rename's;
// differing ones are logged). Dies when `op` is null.
void OperationFromContextAndOptions(Operation* op, const Options& options);
std::unique_ptr<Operation> NewOperationFromContextAndOptions(
    const Options& options);

// Takes the census identifier from the current trace context. There is none
// in this system: the identifier is left as it is.
void PopulateCidFromCurrentTraceContext(stats_census::CID* cid);

// Shared presets, created once and never freed. Defaults() has no field set;
// it is what callers without options of their own pass.
const Options& Defaults();
// Overwrite of rename and of copy.
const Options& Overwrite();
const Options& PartialRead();
const Options& PartialWrite();
// Flushes to the machine.
const Options& FromMachine();
// Closes make the file immutable.
const Options& ImmutableAfterClose();

// New options on every call.
Options AllowedPrefixes(const std::vector<std::string>& prefixes);
Options PreventParentTraversal();
// The mode of what an open or a directory creation creates.
Options CreationMode(uint16_t mode);
// Status queries fill the fields of `mask` (sign-extended to 64 bits).
Options StatMask(tech::file::StatMask mask);
Options MatchMode(MatchType type);

}  // namespace file

#endif  // FILE_BASE_OPERATION_H_
