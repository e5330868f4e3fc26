#include "file/base/operation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "absl/time/time.h"
#include "base/context.h"
#include "credential_schemas/slimseal.pb.h"
#include "file/base/file_internal.h"
#include "file/base/options.pb.h"
#include "util/priority/priority.h"
#include "util/task/status.h"
#include "util/ztl/lazy_static_ptr.h"

ABSL_FLAG(std::string, fileops_default_priority, "",
          "Priority of file operations: besteffort, expedited or assured; "
          "empty for besteffort.");

namespace file {

Operation::Operation() {
  if (!absl::GetFlag(FLAGS_fileops_default_priority).empty()) {
    CHECK(::util::String2Priority(absl::GetFlag(FLAGS_fileops_default_priority),
                                  &priority_))
        << "Unknown priority " << absl::GetFlag(FLAGS_fileops_default_priority);
  }
}

Operation::~Operation() {
  CHECK(state_ != ACTIVE) << ": deleting active operation";
}

void Operation::InternalStart(absl::string_view operation,
                              absl::string_view filename) {
  CHECK(state_ != ACTIVE) << ": restarting active operation";
  state_ = ACTIVE;
  status_ = absl::OkStatus();
}

void Operation::InternalFinish() {
  CHECK(state_ == ACTIVE) << ": finishing operation that was not started";
  state_ = FINISHED;
}

void Operation::set_status(const absl::Status& status) {
  status_ = util::ToCanonical(status);
}

void Operation::set_slimseal(const slimseal::SlimSeal& slimseal) {
  slimseal_ = std::make_unique<slimseal::SlimSeal>(slimseal);
}

void Operation::set_destination_slimseal(const slimseal::SlimSeal& slimseal) {
  destination_slimseal_ = std::make_unique<slimseal::SlimSeal>(slimseal);
}

uint32_t Operation::data_crc() const {
  CHECK(has_data_crc_);
  return data_crc_;
}

namespace {

std::unique_ptr<slimseal::SlimSeal> CopyOrNull(const slimseal::SlimSeal* ticket) {
  if (ticket == nullptr) return nullptr;
  return std::make_unique<slimseal::SlimSeal>(*ticket);
}

}  // namespace

void Operation::CopyFrom(const Operation& other) {
  if (&other == this) return;
  status_ = other.status_;
  deadline_ = other.deadline_;
  priority_ = other.priority_;
  census_text_ = other.census_text_;
  cid_.CopyFrom(other.cid_);
  traffic_class_ = other.traffic_class_;
  slimseal_ = CopyOrNull(other.slimseal_.get());
  destination_slimseal_ = CopyOrNull(other.destination_slimseal_.get());
  data_crc_ = other.data_crc_;
  stat_flag_ = other.stat_flag_;
  has_priority_ = other.has_priority_;
  has_data_crc_ = other.has_data_crc_;
}

void OperationFromContextAndOptions(Operation* op, const Options& options) {
  CHECK(op != nullptr);
  const absl::Time deadline = base::CurrentContext().deadline();
  if (deadline != absl::InfiniteFuture()) op->deadline_ = deadline;
  if (options.has_slimseal()) op->set_slimseal(options.slimseal());
  if (options.has_traffic_class()) {
    op->traffic_class_ = {true, options.traffic_class()};
  }
  if (options.has_priority()) {
    op->priority_ = options.priority();
    op->has_priority_ = true;
  }
  if (options.write().has_data_crc()) {
    op->data_crc_ = options.write().data_crc();
    op->has_data_crc_ = true;
  }
  if (options.open_file().flag_10() || options.stat().flag_3()) {
    op->stat_flag_ = true;
  }

  // The destination ticket: copy's, else snapshot's, else rename's.
  const bool has_copy = options.copy().has_destination_slimseal();
  const bool has_snapshot = options.snapshot().has_destination_slimseal();
  const bool has_rename = options.rename_options().has_destination_slimseal();
  const slimseal::SlimSeal& copy = options.copy().destination_slimseal();
  const slimseal::SlimSeal& snapshot = options.snapshot().destination_slimseal();
  const slimseal::SlimSeal& rename =
      options.rename_options().destination_slimseal();
  if (has_copy) {
    op->set_destination_slimseal(copy);
    if (has_snapshot && !slimseal::IsEqual(copy, snapshot)) {
      LOG(ERROR) << "Copy and Snapshot options have different slimseals. "
                    "Preferring Copy to Snapshot.";
    }
    if (has_rename && !slimseal::IsEqual(copy, rename)) {
      LOG(ERROR) << "Copy and Rename options have different slimseals. "
                    "Preferring Copy to Rename.";
    }
  } else if (has_snapshot) {
    op->set_destination_slimseal(snapshot);
    if (has_rename && !slimseal::IsEqual(snapshot, rename)) {
      LOG(ERROR) << "Snapshot and Rename options have different slimseals. "
                    "Preferring Snapshot to Rename.";
    }
  } else if (has_rename) {
    op->set_destination_slimseal(rename);
  }

  PopulateCidFromCurrentTraceContext(&op->cid_);
}

std::unique_ptr<Operation> NewOperationFromContextAndOptions(
    const Options& options) {
  auto op = std::make_unique<Operation>();
  OperationFromContextAndOptions(op.get(), options);
  return op;
}

void PopulateCidFromCurrentTraceContext(stats_census::CID* cid) {}

namespace {

// The shared presets other than Defaults(), built together on first use.
struct SharedPresets {
  SharedPresets() {
    overwrite.mutable_rename_options()->set_overwrite(true);
    overwrite.mutable_copy()->set_overwrite(true);
    partial_read.mutable_read()->set_allow_partial_read(true);
    partial_write.mutable_write()->set_allow_partial_write(true);
    from_machine.mutable_flush()->set_type(
        tech::file::FlushOptions::FROM_MACHINE);
    immutable_after_close.mutable_close()->set_mutability(
        tech::file::CloseOptions::IMMUTABLE);
  }

  Options overwrite;
  Options partial_read;
  Options partial_write;
  Options from_machine;
  Options immutable_after_close;
};

const SharedPresets& Presets() {
  static ztl::LazyStaticPtr<const SharedPresets> presets;
  return *presets;
}

}  // namespace

const Options& Defaults() {
  static ztl::LazyStaticPtr<const Options> defaults;
  return *defaults;
}

const Options& Overwrite() { return Presets().overwrite; }
const Options& PartialRead() { return Presets().partial_read; }
const Options& PartialWrite() { return Presets().partial_write; }
const Options& FromMachine() { return Presets().from_machine; }
const Options& ImmutableAfterClose() { return Presets().immutable_after_close; }

Options AllowedPrefixes(const std::vector<std::string>& prefixes) {
  Options options;
  SecurityOptions* security = options.mutable_security();
  for (const std::string& prefix : prefixes) {
    security->add_allowed_prefixes(prefix);
  }
  return options;
}

Options PreventParentTraversal() {
  Options options;
  options.mutable_security()->set_prevent_parent_traversal(true);
  return options;
}

Options CreationMode(uint16_t mode) {
  Options options;
  options.mutable_create_dir()->mutable_stat()->set_mode(mode);
  options.mutable_open_file()->mutable_stat()->set_mode(mode);
  return options;
}

Options StatMask(tech::file::StatMask mask) {
  Options options;
  options.mutable_stat()->set_stat_mask(static_cast<int64_t>(mask));
  return options;
}

Options MatchMode(MatchType type) {
  if (type == 0) return Defaults();
  Options options;
  tech::file::MatchOptions* match = options.mutable_match();
  if (type & 1) match->set_match_dot_files(true);
  if (type & 2) match->set_flag_2(true);
  if (type & 4) match->set_flag_3(true);
  return options;
}

}  // namespace file
