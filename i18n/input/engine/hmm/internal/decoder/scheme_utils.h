// Reading the two scheme files of a model package (the data scheme and the
// setting scheme) from a file or a buffer and enrolling them into an engine
// factory's managers. Only the binary form is read; the file name decides
// the format when none is given.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SCHEME_UTILS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SCHEME_UTILS_H_

#include <cstdint>
#include <utility>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class HmmEngineFactory;

enum SchemeFileFormat : int32_t {
  // Decided from the file name's suffix.
  AUTOMATIC_SCHEME_FILE = 0,
  BINARY_SCHEME_FILE = 1,
  // Refused: only the binary form is read.
  TEXTPB_SCHEME_FILE = 2,
};

// Searched in this order; the first equal name wins.
inline constexpr std::pair<absl::string_view, SchemeFileFormat>
    kStringToSchemeFileFormatMapping[] = {
        {"binary", BINARY_SCHEME_FILE},
        {"BINARY_SCHEME_FILE", BINARY_SCHEME_FILE},
        {"text", TEXTPB_SCHEME_FILE},
        {"TEXTPB_SCHEME_FILE", TEXTPB_SCHEME_FILE},
        {"auto", AUTOMATIC_SCHEME_FILE},
};

// Case-sensitive; a name not in the table gives AUTOMATIC_SCHEME_FILE.
SchemeFileFormat SchemeFileFormatFromString(absl::string_view name);

// Parses `contents` in the format given or taken from `file_name`; false,
// logged, for an unknown suffix, the text format or bytes that do not
// parse.
bool GetDataScheme(absl::string_view file_name, absl::string_view contents,
                   SchemeFileFormat format, proto::DataScheme* scheme);

// A data scheme file that cannot be read enrols as an empty scheme. With a
// base directory (the package's), it replaces the scheme's own and relative
// locations become absolute paths below it; a scheme with a location that
// leaves the directory ("..", or an absolute path) is refused whole.
// Without one the caller vouches for the scheme, which enrols as
// DataManager::EnrollDataScheme takes it.
bool EnrollDataSchemeFromFile(absl::string_view file_name,
                              SchemeFileFormat format,
                              absl::string_view base_directory,
                              HmmEngineFactory* factory);
// `file_name` serves only the format decision and the messages.
bool EnrollDataSchemeFromBuffer(absl::string_view file_name,
                                absl::string_view contents,
                                SchemeFileFormat format,
                                HmmEngineFactory* factory);

// An empty engine id takes the scheme's own; false when both are empty or
// the file cannot be read.
bool EnrollSettingSchemeFromFile(absl::string_view file_name,
                                 SchemeFileFormat format,
                                 absl::string_view engine_id,
                                 absl::string_view user_id,
                                 HmmEngineFactory* factory);
bool EnrollSettingSchemeFromBuffer(absl::string_view file_name,
                                   absl::string_view contents,
                                   SchemeFileFormat format,
                                   absl::string_view engine_id,
                                   absl::string_view user_id,
                                   HmmEngineFactory* factory);

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SCHEME_UTILS_H_
