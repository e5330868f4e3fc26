#include "wordferry/device/inference/optimizer/dead_command_elimination_pass.h"

#include "absl/log/log.h"
#include "util/task/status_macros.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

bool IsUsed(const Command& command) {
  switch (command.type()) {
    case Command::kStore:
    case Command::kSignalEvents:
    case Command::kWaitEvents:
      return true;
    default:
      break;
  }
  for (int i = 0; i < command.outputs().size(); ++i) {
    Value* output = command.outputs()[i];
    if (output != nullptr && !output->uses().empty()) return true;
  }
  return false;
}

}  // namespace

absl::Status DeadCommandEliminationPass::Run(Block* block) {
  // Backwards, so that erasing a command frees its producers in this walk.
  Command* command = block->commands().back();
  while (command != nullptr) {
    Command* preceding = block->commands().previous(command);
    if (!IsUsed(*command)) {
      VLOG(2) << "Removing unused command: " << command->DebugStringShort();
      RETURN_IF_ERROR(block->EraseCommand(command));
    }
    command = preceding;
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
