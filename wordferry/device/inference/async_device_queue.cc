#include "wordferry/device/inference/async_device_queue.h"

#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_replace.h"
#include "thread/member_thread.h"
#include "thread/thread_options.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/base/wait_handle.h"
#include "wordferry/device/inference/event.h"
#include "wordferry/device/inference/fence.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

constexpr size_t kArenaBlockSize = 8192;
constexpr size_t kRecordAlignment = alignof(std::max_align_t);

// Records are never destroyed one by one: resetting the arena drops them.
static_assert(std::is_trivially_destructible<AsyncDeviceQueue::FillBufferCmd>::value);
static_assert(std::is_trivially_destructible<AsyncDeviceQueue::WaitEventCmd>::value);
static_assert(std::is_trivially_destructible<AsyncDeviceQueue::DispatchCmd>::value);
static_assert(std::is_trivially_destructible<BufferBinding>::value);
static_assert(sizeof(AsyncDeviceQueue::CmdHeader) % kRecordAlignment == 0);

std::string WorkerName(const std::string& queue_name) {
  return absl::StrReplaceAll(queue_name, {{"/", "_"}, {":", "_"}}) + "_async";
}

int64_t CountCommands(const AsyncDeviceQueue::CmdList* list) {
  int64_t count = 0;
  for (auto* cmd = list->first; cmd != nullptr; cmd = cmd->next) ++count;
  return count;
}

}  // namespace

AsyncDeviceQueue::CmdList::CmdList() : arena(kArenaBlockSize) {}

AsyncDeviceQueue::AsyncDeviceQueue(std::unique_ptr<DeviceQueue> queue)
    : DeviceQueue(queue->driver(), queue->name(), queue->caps()),
      queue_(std::move(queue)) {
  thread::Options options;
  options.set_joinable(true);
  worker_ = std::make_unique<MemberThread<AsyncDeviceQueue>>(
      options, WorkerName(name()), this, &AsyncDeviceQueue::ThreadMain);
  worker_->Start();
}

AsyncDeviceQueue::~AsyncDeviceQueue() {
  {
    absl::MutexLock lock(&queue_mutex_);
    pending_count_ = -1;
  }
  worker_->Join();
  {
    absl::MutexLock lock(&queue_mutex_);
    CHECK(pending_cmd_lists_.empty()) << "pending_cmd_lists_.empty()";
  }
  {
    absl::MutexLock lock(&free_mutex_);
    free_cmd_lists_.clear();
  }
  if (current_cmd_list_ != nullptr && current_cmd_list_->first != nullptr) {
    LOG(WARNING) << "Async device queue " << name() << " dropped "
                 << CountCommands(current_cmd_list_.get())
                 << " recorded commands that were never submitted";
  }
}

bool AsyncDeviceQueue::CanUseBuffer(Buffer* buffer, BufferUsage usage) const {
  return queue_->CanUseBuffer(buffer, usage);
}

bool AsyncDeviceQueue::CanWaitEvent(Event* event) const {
  return queue_->CanWaitEvent(event);
}

absl::Status AsyncDeviceQueue::permanent_error() const {
  absl::MutexLock lock(&error_mutex_);
  return permanent_error_;
}

AsyncDeviceQueue::CmdHeader* AsyncDeviceQueue::AppendCmdHeader(
    CmdType type, size_t payload_size) {
  if (current_cmd_list_ == nullptr) {
    {
      absl::MutexLock lock(&free_mutex_);
      if (!free_cmd_lists_.empty()) {
        current_cmd_list_ = free_cmd_lists_.take(free_cmd_lists_.front());
      }
    }
    if (current_cmd_list_ == nullptr) {
      current_cmd_list_ = std::make_unique<CmdList>();
    }
  }
  CmdList* list = current_cmd_list_.get();
  const size_t size = sizeof(CmdHeader) + payload_size;
  void* memory = list->arena.GetMemory(size, kRecordAlignment);
  std::memset(memory, 0, size);
  auto* header = static_cast<CmdHeader*>(memory);
  header->next = nullptr;
  header->type = type;
  if (list->last != nullptr) {
    list->last->next = header;
  } else {
    list->first = header;
  }
  list->last = header;
  return header;
}

absl::Span<const BufferBinding> AsyncDeviceQueue::AppendBufferBindings(
    absl::Span<const BufferBinding> bindings) {
  CHECK(current_cmd_list_ != nullptr) << "current_cmd_list_";
  if (bindings.empty()) return {};
  void* memory = current_cmd_list_->arena.GetMemory(
      sizeof(BufferBinding) * bindings.size(), alignof(BufferBinding));
  auto* copies = static_cast<BufferBinding*>(memory);
  for (size_t i = 0; i < bindings.size(); ++i) {
    new (&copies[i]) BufferBinding(bindings[i]);
  }
  return absl::MakeConstSpan(copies, bindings.size());
}

absl::Status AsyncDeviceQueue::FlushCmdList() {
  if (current_cmd_list_ == nullptr || current_cmd_list_->first == nullptr) {
    return absl::OkStatus();
  }
  return EnqueueCmdList(std::move(current_cmd_list_));
}

absl::Status AsyncDeviceQueue::EnqueueCmdList(std::unique_ptr<CmdList> list) {
  absl::MutexLock lock(&queue_mutex_);
  if (pending_count_ != -1) ++pending_count_;
  ++in_flight_count_;
  pending_cmd_lists_.push_back(std::move(list));
  return absl::OkStatus();
}

void AsyncDeviceQueue::ThreadMain() {
  while (true) {
    std::unique_ptr<CmdList> list;
    {
      absl::MutexLock lock(&queue_mutex_);
      queue_mutex_.Await(absl::Condition(
          +[](int64_t* count) { return *count != 0; }, &pending_count_));
      if (!pending_cmd_lists_.empty()) {
        list = pending_cmd_lists_.take(pending_cmd_lists_.front());
        if (pending_count_ != -1) pending_count_ = pending_cmd_lists_.size();
      } else if (pending_count_ == -1) {
        return;
      }
    }
    if (list == nullptr) continue;
    ProcessCmdList(std::move(list));
    absl::MutexLock lock(&queue_mutex_);
    --in_flight_count_;
  }
}

void AsyncDeviceQueue::ProcessCmdList(std::unique_ptr<CmdList> list) {
  for (CmdHeader* cmd = list->first; cmd != nullptr; cmd = cmd->next) {
    const absl::Status error = permanent_error();
    if (!error.ok()) {
      if (cmd->type == kSignalEvent) {
        absl::Status status =
            reinterpret_cast<SignalEventCmd*>(cmd + 1)->event->Fail(error);
        if (!status.ok()) {
          LOG(ERROR) << "Failed to notify event of a permanent failure: "
                     << status;
        }
      } else if (cmd->type == kNotifyFence) {
        absl::Status status =
            reinterpret_cast<NotifyFenceCmd*>(cmd + 1)->fence->Fail(error);
        if (!status.ok()) {
          LOG(ERROR) << "Failed to notify fence of a permanent failure: "
                     << status;
        }
      }
      continue;
    }
    absl::Status status = ProcessCmd(cmd);
    if (!status.ok()) {
      LOG(ERROR) << "DeviceQueue failure while executing command; "
                    "permanently failing all future commands: "
                 << status;
      absl::MutexLock lock(&error_mutex_);
      permanent_error_ = std::move(status);
    }
  }
  list->first = nullptr;
  list->last = nullptr;
  list->arena.Reset();
  absl::MutexLock lock(&free_mutex_);
  free_cmd_lists_.push_back(std::move(list));
}

absl::Status AsyncDeviceQueue::ProcessCmd(CmdHeader* header) {
  void* payload = header + 1;
  switch (header->type) {
    case kNotifyFence:
      return queue_->NotifyFence(static_cast<NotifyFenceCmd*>(payload)->fence);
    case kSignalEvent:
      return queue_->SignalEvent(static_cast<SignalEventCmd*>(payload)->event);
    case kWaitEvent: {
      auto* cmd = static_cast<WaitEventCmd*>(payload);
      return queue_->WaitEvent(cmd->event, cmd->deadline);
    }
    case kFillBuffer: {
      auto* cmd = static_cast<FillBufferCmd*>(payload);
      return queue_->FillBuffer(cmd->buffer, cmd->offset, cmd->length,
                                cmd->value);
    }
    case kDiscardBuffer:
      return queue_->DiscardBuffer(
          static_cast<DiscardBufferCmd*>(payload)->buffer);
    case kReadBuffer: {
      auto* cmd = static_cast<ReadBufferCmd*>(payload);
      return queue_->ReadBuffer(cmd->source, cmd->source_offset, cmd->target,
                                cmd->target_offset, cmd->length);
    }
    case kWriteBuffer: {
      auto* cmd = static_cast<WriteBufferCmd*>(payload);
      return queue_->WriteBuffer(cmd->source, cmd->source_offset, cmd->target,
                                 cmd->target_offset, cmd->length);
    }
    case kCopyBuffer: {
      auto* cmd = static_cast<CopyBufferCmd*>(payload);
      return queue_->CopyBuffer(cmd->source, cmd->source_offset, cmd->target,
                                cmd->target_offset, cmd->length);
    }
    case kDispatch:
      return queue_->Dispatch(static_cast<DispatchCmd*>(payload)->request);
  }
  return util::DataLossErrorBuilder()
         << "Unrecognized command type " << static_cast<int32_t>(header->type)
         << "; corrupt buffer?";
}

absl::Status AsyncDeviceQueue::Synchronize(const char* reason) {
  RETURN_IF_ERROR(ValidateSynchronize(reason));
  {
    absl::MutexLock lock(&queue_mutex_);
    const bool has_commands =
        current_cmd_list_ != nullptr && current_cmd_list_->first != nullptr;
    if (!has_commands && in_flight_count_ == 0) return permanent_error();
  }
  ref_ptr<Fence> fence = make_ref<Fence>(reason == nullptr ? "" : reason);
  WaitHandle handle = fence->OnNotify();
  RETURN_IF_ERROR(NotifyFence(fence.get()));
  WaitHandle* handles[] = {&handle};
  return WaitHandle::WaitAll(handles, absl::InfiniteFuture());
}

absl::Status AsyncDeviceQueue::NotifyFence(Fence* fence) {
  RETURN_IF_ERROR(ValidateNotifyFence(fence));
  AppendCmd<NotifyFenceCmd>(kNotifyFence)->fence = fence;
  return FlushCmdList();
}

absl::Status AsyncDeviceQueue::SignalEvent(Event* event) {
  RETURN_IF_ERROR(ValidateSignalEvent(event));
  AppendCmd<SignalEventCmd>(kSignalEvent)->event = event;
  event->set_live();
  RETURN_IF_ERROR(FlushCmdList());
  return absl::OkStatus();
}

absl::Status AsyncDeviceQueue::WaitEvent(Event* event, absl::Time deadline) {
  RETURN_IF_ERROR(ValidateWaitEvent(event, deadline));
  auto* cmd = AppendCmd<WaitEventCmd>(kWaitEvent);
  cmd->event = event;
  cmd->deadline = deadline;
  RETURN_IF_ERROR(FlushCmdList());
  return absl::OkStatus();
}

absl::Status AsyncDeviceQueue::FillBuffer(Buffer* buffer, uint64_t offset,
                                          uint64_t length, ScalarValue value) {
  RETURN_IF_ERROR(ValidateFillBuffer(buffer, offset, length, value));
  auto* cmd = AppendCmd<FillBufferCmd>(kFillBuffer);
  cmd->buffer = buffer;
  cmd->offset = offset;
  cmd->length = length;
  cmd->value = value;
  return absl::OkStatus();
}

absl::Status AsyncDeviceQueue::DiscardBuffer(Buffer* buffer) {
  RETURN_IF_ERROR(ValidateDiscardBuffer(buffer));
  AppendCmd<DiscardBufferCmd>(kDiscardBuffer)->buffer = buffer;
  return absl::OkStatus();
}

absl::Status AsyncDeviceQueue::ReadBuffer(Buffer* source,
                                          uint64_t source_offset, void* target,
                                          uint64_t target_offset,
                                          uint64_t length) {
  RETURN_IF_ERROR(ValidateReadBuffer(source, source_offset, target,
                                     target_offset, length));
  *AppendCmd<ReadBufferCmd>(kReadBuffer) = {source, source_offset, target,
                                  target_offset, length};
  return absl::OkStatus();
}

absl::Status AsyncDeviceQueue::WriteBuffer(const void* source,
                                           uint64_t source_offset,
                                           Buffer* target,
                                           uint64_t target_offset,
                                           uint64_t length) {
  RETURN_IF_ERROR(ValidateWriteBuffer(source, source_offset, target,
                                      target_offset, length));
  *AppendCmd<WriteBufferCmd>(kWriteBuffer) = {source, source_offset, target,
                                  target_offset, length};
  return absl::OkStatus();
}

absl::Status AsyncDeviceQueue::CopyBuffer(Buffer* source,
                                          uint64_t source_offset,
                                          Buffer* target,
                                          uint64_t target_offset,
                                          uint64_t length) {
  RETURN_IF_ERROR(ValidateCopyBuffer(source, source_offset, target,
                                     target_offset, length));
  *AppendCmd<CopyBufferCmd>(kCopyBuffer) = {source, source_offset, target,
                                  target_offset, length};
  return absl::OkStatus();
}

absl::Status AsyncDeviceQueue::Dispatch(const DispatchRequest& request) {
  RETURN_IF_ERROR(ValidateDispatch(request));
  auto* cmd = AppendCmd<DispatchCmd>(kDispatch);
  cmd->request.executable = request.executable;
  cmd->request.variant = request.variant;
  cmd->request.predication = request.predication;
  cmd->request.inputs = AppendBufferBindings(request.inputs);
  cmd->request.outputs = AppendBufferBindings(request.outputs);
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
