#include "nlp/sweet/translit/api/content_provider_by_file_handle.h"

#include <utility>

#include "wordferry/device/mt/embedded/file_handle.h"

namespace translit {
namespace api {

ContentProviderByFileHandle::ContentProviderByFileHandle(
    TranslitModelConfig::FileMap files)
    : file_handles_(std::move(files)) {}

absl::string_view ContentProviderByFileHandle::GetContent(
    absl::string_view name) const {
  auto it = file_handles_.find(name);
  if (it == file_handles_.end() || it->second == nullptr ||
      it->second->data() == nullptr) {
    return absl::string_view();
  }
  return absl::string_view(static_cast<const char*>(it->second->data()),
                           static_cast<size_t>(it->second->length()));
}

}  // namespace api
}  // namespace translit
