#include "i18n/translit/icu_translit_rule_loader.h"

#include <algorithm>
#include <memory>

#include "absl/base/const_init.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "base/quillon_initializer.h"
#include "base/singleton.h"
#include "file/base/filefactory.h"
#include "file/base/inputbuffer.h"
#include "file/base/operation.h"
#include "file/path/path.h"
#include "file/util/embedded_memfiles.h"
#include "i18n/utils/internal/unicodestring.h"
#include "unicode/errorcode.h"
#include "unicode/strenum.h"
#include "unicode/translit.h"

ABSL_FLAG(std::string, translit_rules_dir,
          "/memfile/quillondata/i18n/translit",
          "Directory of the transliteration rule files.");

REGISTER_MODULE_INITIALIZER(icutranslitruleloader, {
  LOG(INFO) << "Mounting default icu rules";
  CHECK(Singleton<EmbeddedMemfiles>::get()->Import(
      embedded_transliteration_data_create(), "/memfile"))
      << "Import of the transliteration rules";
});
DECLARE_MODULE_INITIALIZER(mem);
REGISTER_MODULE_INITIALIZER_SEQUENCE(mem, icutranslitruleloader);

namespace i18n_translit {
namespace {

absl::Mutex icu_guard(absl::kConstInit);

// ICU lists an ID registered without a source under "Any-" + ID.
bool IsAvailable(const icu::UnicodeString& id) {
  const icu::UnicodeString any_id =
      id.indexOf(static_cast<UChar>(0x2D)) < 0
          ? icu::UnicodeString(u"Any-") + id
          : icu::UnicodeString();
  icu::ErrorCode err;
  std::unique_ptr<icu::StringEnumeration> ids(
      icu::Transliterator::getAvailableIDs(err));
  err.assertSuccess();
  VLOG(2) << "Available IDs:";
  for (const icu::UnicodeString* available = ids->snext(err);
       available != nullptr; available = ids->snext(err)) {
    err.assertSuccess();
    VLOG(2) << "  " << i18n_utils::StringFromUnicodeString(*available);
    if (*available == id || *available == any_id) return true;
  }
  err.assertSuccess();
  return false;
}

}  // namespace

void ICUTranslitRuleLoader::load(const std::string& name) {
  LoadRules(name,
            file::JoinPath(absl::GetFlag(FLAGS_translit_rules_dir),
                           absl::StrCat(name, ".txt")),
            FORWARD);
}

void ICUTranslitRuleLoader::LoadRules(const std::string& id,
                                      const std::string& path,
                                      TransDirection direction) {
  absl::MutexLock lock(&icu_guard);
  const icu::UnicodeString icu_id =
      i18n_utils::UnicodeStringFromStringPiece(id);
  VLOG(2) << "Trying to load " << id << " from file " << path;
  if (IsAvailable(icu_id)) {
    LOG(INFO) << "ID " << id << " has already been registered!";
    return;
  }

  icu::UnicodeString rules;
  {
    InputBuffer reader(file::OpenOrDie(path, "r", file::Defaults()));
    std::string line;
    while (reader.ReadLine(&line)) {
      if (line.empty() || line[0] == '#') continue;
      rules.append(i18n_utils::UnicodeStringFromStringPiece(line));
      rules.append(static_cast<UChar>(0x000A));
    }
  }
  VLOG(2) << "Done reading rules:\n"
          << i18n_utils::StringFromUnicodeString(rules);

  UTransDirection icu_direction = UTRANS_FORWARD;
  if (direction != FORWARD) {
    CHECK_EQ(REVERSE, direction) << "REVERSE == dir";
    icu_direction = UTRANS_REVERSE;
  }
  icu::ErrorCode err;
  UParseError parse_error = {};
  std::unique_ptr<icu::Transliterator> transliterator(
      icu::Transliterator::createFromRules(icu_id, rules, icu_direction,
                                           parse_error, err));
  if (!err.isSuccess()) {
    const int32_t start = std::max(0, parse_error.offset - 10);
    icu::UnicodeString context;
    rules.extract(start, 20, context);
    LOG(FATAL) << "Check failed: err.isSuccess() : " << err.errorName()
               << parse_error.offset << "[" << id << "]\n"
               << i18n_utils::StringFromUnicodeString(context);
  }
  const icu::UnicodeString registered_id = transliterator->getID();
  icu::Transliterator::registerInstance(transliterator.release());
  VLOG(1) << "Registered "
          << i18n_utils::StringFromUnicodeString(registered_id);
}

}  // namespace i18n_translit
