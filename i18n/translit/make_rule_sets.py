#!/usr/bin/env python3
"""Writes the built-in rule-set files that are not exported from ICU:
Unihan readings, romanisations from Unicode character names, short fixed
rule texts and the placeholder files no operation loads.

  make_rule_sets.py OUT_DIR UNIHAN_READINGS_BZ2 UNICODE_DATA
"""
import bz2
import re
import sys

# The rule sets the rule-based engine loads, in byte order.
LOADED = [
    "Arabic_Latin_UNGEGN", "Belarusian-Latin", "Burmese-Latin",
    "Han-JyutpingBase", "Hanja-Hangul", "Italian-Katakana", "Kazakh-Latin",
    "Khmer-Latin_vatrinel", "Kyrgyz-Latin", "Lao-Latin",
    "Malayalam-Latin_additional", "Mongolian-Latin", "Persian-Latin",
    "PolyphoneHan-Latin", "PostprocessArabic", "PostprocessHan",
    "PostprocessHindi", "PreprocessArabic", "PreprocessHan", "PreprocessHindi",
    "Russian-Latin_BGNpelmofix", "Sinhalese-Latin", "Tajik-Latin",
    "Tibetan-Latin", "Uyghur-UyghurPhonemic", "Uzbek-Latin",
    "VietnameseUnaccent",
]

# Carried but loaded by no operation.
UNLOADED = [
    "ALALC-Russian", "Albanian-AlbanianPhonemic", "Amharic-AmharicPhonemic",
    "Arabic_Latin_Buckwalter", "Azerbaijani-Cyrillic", "BoPoMoFo-Key",
    "CastilianSpanish-LatinAmericanSpanish", "Chamorro-ChamorroPhonemic",
    "Chinese-Japanese", "ConjoiningJamo-ConjoiningJamoPhonemic",
    "Czech-CzechPhonemic", "CzechPhonemic-Japanese", "CzechPhonemic-Korean",
    "Esperanto-EsperantoPhonemic", "Han-BoPoMoFoKey", "Hangul-IPA",
    "HepburnRomajiDeapostrophize", "HepburnRomajiUnaccent",
    "Hungarian-HungarianPhonemic", "IPA-XSampa", "ISO9-Russian",
    "Icelandic-IcelandicPhonemix", "Interlingua-InterlinguaPhonemic",
    "Italian-Amharic", "Japanese-Korean", "Japanese-Russian",
    "Katakana-HepburnRomaji", "Kazakh-KazakhPhonemic", "Khmer-Latin_pelmo",
    "Kinyarwanda-KinyarwandaPhonemic", "Klingon-KlingonPhonemic",
    "Korean-KoreanPhonemic", "Korean_Latin_RR", "Kyrgyz-KyrgyzPhonemic",
    "Latin-English", "Latin-LatinPhonemic",
    "LowerSorbian-LowerSorbianPhonemic", "MandarinPinyin-Russian",
    "Pinyin-BoPoMoFo", "Polish-PolishPhonemic", "PolishPhonemic-Japanese",
    "Polivanov-GUGK", "Romanian-RomanianPhonemic", "RomanianPhonemic-Japanese",
    "Russian-Japanese", "Russian-MandarinSimplified", "Slovak-SlovakPhonemic",
    "SlovakPhonemic-Japanese", "Spanish-Russian", "Spanish-SpanishPhonemic",
    "SpanishPhonemic-Amharic", "SpanishPhonemic-Japanese",
    "SpanishPhonemic-MandarinSimplified", "Swahili-SwahiliPhonemic",
    "Tatar-TatarPhonemic", "Uzbek-Cyrillic", "Welsh-WelshPhonemic",
]
SPECS = ["bopomofo_spec", "transliterator_spec"]

FIXED = {
    "VietnameseUnaccent": [
        "::NFD;", "::[:Mn:] Remove;", "\\u0111 > d;", "\\u0110 > D;",
        "::NFC;"],
    "Malayalam-Latin_additional": ["::Malayalam-Latin;"],
    "PreprocessHan": ["::NFC;", "::Han-Spacedhan;"],
    "PostprocessHan": ["::NFC;"],
    "PreprocessHindi": ["::NFC;"],
    "PostprocessHindi": ["::NFKC;"],
    "PreprocessArabic": ["::NFKC;"],
    "PostprocessArabic": ["::NFC;"],
}

# Scripts romanised from their character names: (first, last) code points.
BY_NAME = {
    "Lao-Latin": (0x0E80, 0x0EFF),
    "Khmer-Latin_vatrinel": (0x1780, 0x17FF),
    "Sinhalese-Latin": (0x0D80, 0x0DFF),
    "Tibetan-Latin": (0x0F00, 0x0FFF),
}

DIGITS = "zero one two three four five six seven eight nine".split()


def escape(code_point):
    if code_point > 0xFFFF:
        return "\\U%08X" % code_point
    return "\\u%04X" % code_point


def quote(text):
    return "'" + text.replace("'", "''") + "'"


def write(out_dir, name, lines):
    with open("%s/%s.txt" % (out_dir, name), "w", encoding="utf-8") as out:
        out.write("# %s\n" % name)
        for line in lines:
            out.write(line + "\n")


def unihan_rules(readings, field, pick):
    rules = []
    for code_point, values in sorted(readings.get(field, {}).items()):
        target = pick(values)
        if target:
            rules.append("%s > %s;" % (escape(code_point), quote(target)))
    return rules


def name_rules(unicode_data, first, last):
    rules = []
    for code_point, name, digit in unicode_data:
        if not first <= code_point <= last:
            continue
        if digit != "":
            target = digit
        else:
            match = re.search(r" (?:LETTER|VOWEL SIGN|SIGN|VOWEL) (.+)$", name)
            if not match:
                continue
            target = re.sub(r"[^a-z]", "", match.group(1).lower())
        if target:
            rules.append("%s > %s;" % (escape(code_point), quote(target)))
    return rules


def main():
    out_dir, unihan_path, unicode_data_path = sys.argv[1:4]
    readings = {}
    with bz2.open(unihan_path, "rt", encoding="utf-8") as unihan:
        for line in unihan:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            readings.setdefault(field, {})[int(code[2:], 16)] = value.split()
    unicode_data = []
    with open(unicode_data_path, encoding="utf-8") as data:
        for line in data:
            fields = line.split(";")
            unicode_data.append((int(fields[0], 16), fields[1], fields[8]))

    write(out_dir, "Han-JyutpingBase",
          unihan_rules(readings, "kCantonese", lambda v: v[0]))
    write(out_dir, "Hanja-Hangul",
          unihan_rules(readings, "kHangul", lambda v: v[0].split(":")[0]))
    write(out_dir, "PolyphoneHan-Latin",
          unihan_rules(readings, "kMandarin",
                       lambda v: v[0] if len(v) > 1 else None))
    for name, (first, last) in BY_NAME.items():
        write(out_dir, name, name_rules(unicode_data, first, last))
    for name, lines in FIXED.items():
        write(out_dir, name, lines)
    for name in UNLOADED:
        write(out_dir, name, [])
    spec = ['rule_file { id: "%s" file: "%s.txt" direction: FORWARD }'
            % (name, name) for name in LOADED]
    for name in SPECS:
        write(out_dir, name, spec)


if __name__ == "__main__":
    main()
