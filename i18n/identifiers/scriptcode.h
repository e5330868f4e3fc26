// Script subtags as one-byte values. The numbering is ICU's UScriptCode
// except that 0 and 103 trade places: here 0 is the unknown script "Zzzz"
// and 103 the common script "Zyyy".

#ifndef I18N_IDENTIFIERS_SCRIPTCODE_H_
#define I18N_IDENTIFIERS_SCRIPTCODE_H_

#include <cstdint>

namespace i18n_identifiers {

// Each value is named by its ISO 15924 code. Value 1 is "Qaai", ICU's
// inherited script.
enum ScriptCode : uint8_t {
  Zzzz = 0, Qaai = 1, Arab = 2, Armn = 3, Beng = 4, Bopo = 5,
  Cher = 6, Copt = 7, Cyrl = 8, Dsrt = 9, Deva = 10, Ethi = 11,
  Geor = 12, Goth = 13, Grek = 14, Gujr = 15, Guru = 16, Hani = 17,
  Hang = 18, Hebr = 19, Hira = 20, Knda = 21, Kana = 22, Khmr = 23,
  Laoo = 24, Latn = 25, Mlym = 26, Mong = 27, Mymr = 28, Ogam = 29,
  Ital = 30, Orya = 31, Runr = 32, Sinh = 33, Syrc = 34, Taml = 35,
  Telu = 36, Thaa = 37, Thai = 38, Tibt = 39, Cans = 40, Yiii = 41,
  Tglg = 42, Hano = 43, Buhd = 44, Tagb = 45, Brai = 46, Cprt = 47,
  Limb = 48, Linb = 49, Osma = 50, Shaw = 51, Tale = 52, Ugar = 53,
  Hrkt = 54, Bugi = 55, Glag = 56, Khar = 57, Sylo = 58, Talu = 59,
  Tfng = 60, Xpeo = 61, Bali = 62, Batk = 63, Blis = 64, Brah = 65,
  Cham = 66, Cirt = 67, Cyrs = 68, Egyd = 69, Egyh = 70, Egyp = 71,
  Geok = 72, Hans = 73, Hant = 74, Hmng = 75, Hung = 76, Inds = 77,
  Java = 78, Kali = 79, Latf = 80, Latg = 81, Lepc = 82, Lina = 83,
  Mand = 84, Maya = 85, Mero = 86, Nkoo = 87, Orkh = 88, Perm = 89,
  Phag = 90, Phnx = 91, Plrd = 92, Roro = 93, Sara = 94, Syre = 95,
  Syrj = 96, Syrn = 97, Teng = 98, Vaii = 99, Visp = 100, Xsux = 101,
  Zxxx = 102, Zyyy = 103, Cari = 104, Jpan = 105, Lana = 106, Lyci = 107,
  Lydi = 108, Olck = 109, Rjng = 110, Saur = 111, Sgnw = 112, Sund = 113,
  Moon = 114, Mtei = 115, Armi = 116, Avst = 117, Cakm = 118, Kore = 119,
  Kthi = 120, Mani = 121, Phli = 122, Phlp = 123, Phlv = 124, Prti = 125,
  Samr = 126, Tavt = 127, Zmth = 128, Zsym = 129, Bamu = 130, Lisu = 131,
  Nkgb = 132, Sarb = 133, Bass = 134, Dupl = 135, Elba = 136, Gran = 137,
  Kpel = 138, Loma = 139, Mend = 140, Merc = 141, Narb = 142, Nbat = 143,
  Palm = 144, Sind = 145, Wara = 146, Afak = 147, Jurc = 148, Mroo = 149,
  Nshu = 150, Shrd = 151, Sora = 152, Takr = 153, Tang = 154, Wole = 155,
  Hluw = 156, Khoj = 157, Tirh = 158, Aghb = 159, Mahj = 160, Ahom = 161,
  Hatr = 162, Modi = 163, Mult = 164, Pauc = 165, Sidd = 166, Adlm = 167,
  Bhks = 168, Marc = 169, Newa = 170, Osge = 171, Hanb = 172, Jamo = 173,
  Zsye = 174, Gonm = 175, Soyo = 176, Zanb = 177, Dogr = 178, Gong = 179,
  Maka = 180, Medf = 181, Rohg = 182, Sogd = 183, Sogo = 184, Elym = 185,
  Hmnp = 186, Nand = 187, Wcho = 188, Chrs = 189, Diak = 190, Kits = 191,
  Yezi = 192, Cpmn = 193, Ougr = 194, Tnsa = 195, Toto = 196, Vith = 197,
};

}  // namespace i18n_identifiers

#endif  // I18N_IDENTIFIERS_SCRIPTCODE_H_
