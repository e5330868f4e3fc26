// Writes the test models of the finite-state transliteration engine:
// <out>/translit_<code>/model.fst for the eleven languages. The letters are
// CLDR's exemplar characters of each language; the segments are every
// letter alone and, for the Indic scripts, every consonant followed by each
// dependent vowel sign and by the virama; each segment's romanisation is
// ICU's. Every segment is one cycle through a final start state, reading
// the romanisation and writing the segment at cost 1, so that the cheapest
// reading of a word uses the fewest segments.
//
//   gen_fst_translit_models <cldr main directory> <output directory>
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "absl/strings/str_replace.h"
#include "inputmethod/keyboard/lm/translit/openfst.h"
#include "inputmethod/keyboard/lm/translit/translit_util.h"
#include "unicode/translit.h"
#include "unicode/uchar.h"
#include "unicode/unistr.h"
#include "unicode/uniset.h"
#include "unicode/usetiter.h"

namespace {

struct Language {
  const char* code;
  const char* icu_id;
  bool indic;
};

constexpr Language kLanguages[] = {
    {"ar", "Arabic-Latin", false},    {"bn", "Bengali-Latin", true},
    {"el", "Greek-Latin", false},     {"gu", "Gujarati-Latin", true},
    {"hi", "Devanagari-Latin", true}, {"kn", "Kannada-Latin", true},
    {"mr", "Devanagari-Latin", true}, {"ta", "Tamil-Latin", true},
    {"te", "Telugu-Latin", true},     {"th", "Thai-Latin", false},
    {"ur", "Arabic-Latin", false},
};

// The main exemplar set of a CLDR locale file (the element without a type).
bool ReadExemplars(const std::string& path, icu::UnicodeSet* exemplars) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  const std::string xml = text.str();
  const std::string open = "<exemplarCharacters>";
  const size_t begin = xml.find(open);
  if (!file || begin == std::string::npos) return false;
  const size_t end = xml.find("</exemplarCharacters>", begin);
  if (end == std::string::npos) return false;
  const std::string pattern = absl::StrReplaceAll(
      xml.substr(begin + open.size(), end - begin - open.size()),
      {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
       {"&apos;", "'"}});
  UErrorCode status = U_ZERO_ERROR;
  exemplars->applyPattern(icu::UnicodeString::fromUTF8(pattern), status);
  return U_SUCCESS(status);
}

std::string Utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool WriteModel(const Language& language, const std::string& cldr_dir,
                const std::string& out_dir) {
  icu::UnicodeSet exemplars;
  if (!ReadExemplars(cldr_dir + "/" + language.code + ".xml", &exemplars)) {
    std::cerr << "no exemplar characters for " << language.code << "\n";
    return false;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> romaniser(
      icu::Transliterator::createInstance(language.icu_id, UTRANS_FORWARD,
                                          status));
  if (U_FAILURE(status) || romaniser == nullptr) {
    std::cerr << "no ICU transliterator " << language.icu_id << "\n";
    return false;
  }
  std::vector<icu::UnicodeString> letters, consonants, signs;
  for (icu::UnicodeSetIterator it(exemplars); it.next();) {
    if (it.isString()) {
      letters.push_back(it.getString());
      continue;
    }
    const UChar32 c = it.getCodepoint();
    letters.emplace_back(c);
    if (!language.indic) continue;
    switch (u_getIntPropertyValue(c, UCHAR_INDIC_SYLLABIC_CATEGORY)) {
      case U_INSC_CONSONANT:
        consonants.emplace_back(c);
        break;
      case U_INSC_VOWEL_DEPENDENT:
      case U_INSC_VIRAMA:
      case U_INSC_PURE_KILLER:
        signs.emplace_back(c);
        break;
      default:
        break;
    }
  }
  std::set<icu::UnicodeString> segments(letters.begin(), letters.end());
  for (const auto& consonant : consonants) {
    for (const auto& sign : signs) segments.insert(consonant + sign);
  }
  fst::StdVectorFst model;
  model.SetStart(model.AddState());
  model.SetFinal(model.Start(), fst::StdArc::Weight::One());
  for (const icu::UnicodeString& segment : segments) {
    icu::UnicodeString romanised = segment;
    romaniser->transliterate(romanised);
    keyboard::transliteration::AddPaths(Utf8(segment), Utf8(romanised), 1.0,
                                        &model, 0);
  }
  const std::string dir = out_dir + "/translit_" + language.code;
  mkdir(out_dir.c_str(), 0755);
  mkdir(dir.c_str(), 0755);
  if (!model.Write(dir + "/model.fst")) {
    std::cerr << "cannot write " << dir << "/model.fst\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " <cldr main dir> <output dir>\n";
    return 2;
  }
  for (const Language& language : kLanguages) {
    if (!WriteModel(language, argv[1], argv[2])) return 1;
  }
  return 0;
}
