#include "i18n/identifiers/languagetagtables.h"

#include <array>

// tools/gen_language_subtags.py reads kGrandfatheredTags, kLanguageAliases
// and kMacrolanguages from this file: every language they name must be a
// valid language subtag. Keep each table one concatenation of literals.

namespace i18n_identifiers {
namespace language_tag_tables {
namespace {

constexpr std::array<unsigned char, 256> MakeNormalizationTable() {
  std::array<unsigned char, 256> table = {};
  for (int c = 'a'; c <= 'z'; ++c) table[c] = c;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = c - 'A' + 'a';
  for (int c = '0'; c <= '9'; ++c) table[c] = c;
  table['-'] = '-';
  table['_'] = '-';
  table[';'] = ';';
  table[','] = ';';
  table['='] = '=';
  table['@'] = '@';
  return table;
}

}  // namespace

const char kPseudoLanguages[] =
    "x-bork, x-elmer, x-hacker, x-klingon, x-piglatin, x-pirate";

const char kGrandfatheredTags[] =
    "art-lojban:jbo, cel-gaulish:xtg, en-gb-oed:en-gb, i-ami:ami, "
    "i-bnn:bnn, i-default:en, i-enochian:und, i-hak:hak, i-klingon:tlh, "
    "i-lux:lb, i-navajo:nv, i-mingo:see, i-pwn:pwn, i-tao:tao, i-tay:tay, "
    "i-tsu:tsu, no-bok:nb, no-nyn:nn, sgn-be-fr:sfb, sgn-be-nl:vgt, "
    "sgn-ch-de:sgg, zh-hakka:hak, zh-min:nan, zh-min-nan:nan, zh-xiang:hsn, "
    "zh-guoyu:cmn, xx-bork:x-bork, xx-elmer:x-elmer, xx-hacker:x-hacker, "
    "xx-klingon:x-klingon, xx-piglatin:x-piglatin, xx-pirate:x-pirate";

const char kLanguageAliases[] =
    "x-klingon:tlh, aam:aas, adp:dz, agp:apf, ais:ami, aju:jrb, als:sq, "
    "arb:ar, asd:snz, aue:ktz, ayr:ay, ayx:nun, azj:az, baz:nvo, bcc:bal, "
    "bcl:bik, bgm:bcg, bh:bho, bhk:fbl, bic:bir, bjd:drl, bjq:bzc, bkb:ebk, "
    "blg:iba, btb:beb, bxk:luy, bxr:bua, ccq:rki, cjr:mom, cka:cmr, "
    "cld:syr, cmk:xch, cmn:zh, cnr:sr-ME, coy:pij, cqu:quh, cwd:cr, "
    "daf:dnj, dap:njz, dgo:doi, dhd:mwr, dik:din, diq:zza, dit:dif, "
    "djl:dze, dkl:aqd, drh:mn, drr:kzk, drw:fa-AF, dud:uth, duj:dwu, "
    "dwl:dbt, ekk:et, elp:amq, emk:man, esk:ik, fat:ak, fuc:ff, gav:dev, "
    "gaz:om, gbc:wny, gbo:grb, gfx:vaj, ggn:gvr, ggo:esg, ggr:gtu, gio:aou, "
    "gli:kzk, gno:gon, gti:nyc, gug:gn, guv:duz, gya:gba, hdn:hai, he:iw, "
    "hea:hmn, him:srx, hrr:jal, ibi:opa, ike:iu, ill:ilm, ilw:gal, in:id, "
    "izi:eza, jar:jgk, jeg:oyb, ji:yi, jw:jv, kdv:zkd, kgc:tdf, kgd:ncq, "
    "kgh:kml, khk:mn, kmr:ku, knc:kr, kng:kg, knn:kok, koj:kwv, kpp:jkm, "
    "kpv:kv, krm:bmf, ktr:dtp, kvs:gdj, kwq:yam, kxe:tvd, kxl:kru, kzh:dgl, "
    "kzj:dtp, kzt:dtp, lbk:bnc, leg:enl, lii:raq, llo:ngt, lmm:rmx, lvs:lv, "
    "meg:cir, mgx:jbk, mhr:chm, mnk:man, mnt:wnn, mo:ro, mof:xnt, mst:mry, "
    "mup:raj, mwd:dmw, mwj:vaj, myd:aog, myt:mry, nad:xny, nb:no, nbf:nru, "
    "nbx:ekc, ncp:kdz, nln:azd, nlr:nrk, nns:nbr, nnx:ngv, noo:dtd, npi:ne, "
    "nts:pij, nxu:bpp, ojg:oj, ory:or, oun:vaj, pat:kxr, pbu:ps, pcr:adx, "
    "pes:fa, plt:mg, pmc:huw, pmu:phr, pnb:lah, ppa:bfy, ppr:lcq, pry:prt, "
    "puz:pub, quz:qu, rmr:emx, rmy:rom, sap:aqt, sca:hle, scc:sr, scr:hr, "
    "sgl:isk, sh:sr-Latn, skk:oyb, spy:kln, src:sc, sul:sgd, sum:ulw, "
    "swh:sw, tdu:dtp, tgg:bjp, thc:tpo, thw:ola, thx:oyb, tid:itd, tie:ras, "
    "tkk:twm, tl:fil, tlw:weo, tmp:tyj, tne:kak, tnf:fa-AF, tsf:taj, "
    "ttq:tmh, tw:ak, umu:del, unp:wro, uok:ema, uzn:uz, wgw:wgb, wit:nol, "
    "wiw:nwo, xba:cax, xia:acn, xkh:waw, xpe:kpe, xrq:dmw, xsj:suj, "
    "xsl:den, ybd:rki, ydd:yi, yen:ynq, yiy:yrm, yma:lrr, ymt:mtm, yos:zom, "
    "yuu:yug, zai:zap, zir:scv, zsm:ms, zyb:za";

const char kRegisteredVariants[] =
    "polytoni, posix, revised, saaho, pseudo, psaccent, psbidi, pscrack, "
    "1606nict, 1694acad, 1901, 1959acad, 1994, 1996, abl1943, akuapem, "
    "alalc97, aluku, ao1990, aranes, arevela, arevmda, arkaika, asante, "
    "auvern, baku1926, balanka, barla, basiceng, bauddha, biscayan, biske, "
    "bohoric, boont, bornholm, cisaup, colb1945, cornu, creiss, dajnko, "
    "ekavsk, emodeng, fonipa, fonkirsh, fonnapa, fonupa, fonxsamp, gallo, "
    "gascon, grclass, grital, grmistr, hepburn, heploc, hognorsk, hsistemo, "
    "ijekavsk, itihasa, ivanchov, jauer, jyutping, kkcor, kociewie, kscor, "
    "laukika, lemosin, lengadoc, lipaw, luna1918, metelko, monoton, ndyuka, "
    "nedis, newfound, nicard, njiva, nulik, osojs, oxendict, pahawh2, "
    "pahawh3, pahawh4, pamaka, peano, petr1708, pinyin, polyton, provenc, "
    "puter, rigik, rozaj, rumgr, scotland, scouse, simple, solba, sotav, "
    "spanglis, surmiran, sursilv, sutsilv, synnejyl, tarask, tongyong, "
    "tunumiit, uccor, ucrcor, ulster, unifon, vaidika, valencia, vallader, "
    "vecdruka, vivaraup, wadegile, xsistemo";

const char kMacrolanguages[] =
    "ar aao abh abv acm acq acw acx acy adf aeb aec afb ajp apc apd arb arq "
    "ars ary arz auz avl ayh ayl ayn ayp bbz pga shu ssh;kok gom knn;lv ltg "
    "lvs;ms bjn btj bve bvu coa dup hji jak jax kvb kvr kxd lce lcf liw max "
    "meo mfa mfb min mqg msi mui orn ors pel pse tmw urk vkk vkt xmm zlm "
    "zmi zsm;sgn ads aed aen afg ase asf asp asq asw bfi bfk bog bqn bqy "
    "bvl bzs cds csc csd cse csf csg csl csn csq csr csx doq dse dsl ecs "
    "ehs esl esn eso eth fcs fse fsl fss gds gse gsg gsm gss gus hab haf "
    "hds hks hos hps hsh hsl icl iks ils inl ins ise isg isr jcs jhs jks "
    "jls jos jsl jus kgi kvk lbs lls lsb lsg lsl lsn lso lsp lst lsv lsy "
    "lws mdl mfs mre msd msr mzc mzg mzy nbs ncs nsi nsl nsp nsr nzs okl "
    "pgz pks prl prz psc psd psg psl pso psp psr pys rms rsi rsl rsm sdl "
    "sfb sfs sgg sgx slf sls sqk sqs sqx ssp ssr svk swl syy szs tse tsm "
    "tsq tss tsy tza ugn ugy ukl uks vgt vsi vsl vsv wbs xki xml xms yds "
    "ygs yhs ysl ysm zib zsl;sw swc swh;uz uzn uzs;zh cdo cjy cmn cnp cpx "
    "csp czh czo gan hak hsn lzh mnp nan wuu yue";

const char kLegacyKeywords[] =
    "calendar:ca, cf:cf, colalternate:ka, colbackwards:kb, colcasefirst:kf, "
    "colcaselevel:kc, colhiraganaquaternary:kh, collation:co, "
    "colnormalization:kk, colnumeric:kn, colreorder:kr, colstrength:ks, "
    "cst6cdt:cst6cdt, cuba:cuhav, currency:cu, dictionary:dict, "
    "egypt:egcai, eire:iedub, est:utcw05, est5edt:est5edt, "
    "ethiopic-amete-alem:ethioaa, fw:fw, gb:gblon, gb-eire:gblon, "
    "gb2312han:gb2312, gmt:gmt, gmt-0:gmt, gmt0:gmt, greenwich:gmt, "
    "gregorian:gregory, hongkong:hkhkg, hours:hc, hst:utcw10, "
    "iceland:isrey, identical:identic, imperial:uksystem, iran:irthr, "
    "islamic-civil:islamicc, israel:jeruslm, jamaica:jmkin, japan:jptyo, "
    "kv:kv, kwajalein:mhkwa, libya:lytip, measure:ms, mst:utcw07, "
    "mst7mdt:mst7mdt, navajo:usden, no:false, non-ignorable:noignore, "
    "numbers:nu, nz:nzakl, nz-chat:nzcht, phonebook:phonebk, poland:plwaw, "
    "portugal:ptlis, prc:cnsha, primary:level1, pst8pdt:pst8pdt, "
    "quarternary:level4, quaternary:level4, roc:twtpe, rok:krsel, "
    "secondary:level2, singapore:sgsin, tertiary:level3, timezone:tz, "
    "turkey:trist, uct:utc, universal:utc, utc:utc, variabletop:vt, "
    "w-su:rumow, yes:, zulu:utc";

const char kExtensionTypes[] =
    "account, adlm, adp, aed, afa, afn, ahom, alk, all, amd, ang, aoa, aok, "
    "aon, aor, aqams, ara, arab, arabext, arl, arm, armn, armnlow, arp, "
    "ars, ats, aud, awg, azm, azn, bad, bali, bam, ban, bbd, bdt, bec, bef, "
    "bel, beng, bgl, bgm, bgn, bgo, bhd, bhks, bif, big5han, bmd, bnd, bob, "
    "bol, bop, bov, brah, brb, brc, bre, brl, brn, brr, brz, bsd, btn, "
    "buddhist, buk, bwp, byb, byn, byr, bzd, cad, cakm, cdf, cham, che, "
    "chf, chinese, chw, cle, clf, clp, cnckg, cnh, cnhrb, cnkhg, cnx, cny, "
    "compat, cop, coptic, cou, crc, csd, csk, cuc, cup, currency, cve, cyp, "
    "cyrl, czk, dangi, ddm, dem, deva, diak, direct, djf, dkk, dop, ducet, "
    "dzd, ecs, ecv, eek, egp, emoji, eor, ern, esa, esb, esp, etb, ethi, "
    "ethiopic, eur, fim, finance, fjd, fkp, frf, fri, fullwide, gaza, gbp, "
    "gek, gel, geor, ghc, ghs, gip, gmd, gnf, gns, gong, gonm, gqe, grd, "
    "grek, greklow, gtq, gujr, guru, gwe, gwp, gyd, h11, h12, h23, h24, "
    "hanidays, hanidec, hans, hansfin, hant, hantfin, hebr, hebrew, hkd, "
    "hmng, hmnp, hnl, hrd, hrk, htg, huf, idr, iep, ilp, ilr, ils, indian, "
    "inr, iqd, irr, isj, isk, islamic, islamic-civil, islamic-rgsa, "
    "islamic-tbla, islamic-umalqura, iso8601, itl, japanese, java, jmd, "
    "jod, jpan, jpanfin, jpanyear, jpy, kali, kes, kgs, khmr, khr, kmf, "
    "knda, kpw, krh, kro, krw, kwd, kyd, kzt, lak, lana, lanatham, laoo, "
    "latn, lbp, lepc, limb, lkr, lower, lrd, lsl, ltl, ltt, luc, luf, lul, "
    "lvl, lvr, lyd, mad, maf, mathbold, mathdbl, mathmono, mathsanb, "
    "mathsans, mcf, mdc, mdl, metric, mga, mgf, mkd, mkn, mlf, mlym, mmk, "
    "mnt, modi, mon, mong, mop, mro, mroo, mru, mtei, mtl, mtp, mur, mvp, "
    "mvr, mwk, mxn, mxp, mxv, mymr, mymrshan, mymrtlng, myr, mze, mzm, mzn, "
    "nad, native, newa, ngn, nic, nio, nkoo, nlg, nok, npr, nzd, olck, omr, "
    "orya, osma, pab, pei, pen, persian, pes, pgk, phonetic, php, pinyin, "
    "pkr, pln, plz, pte, punct, pyg, qar, reformed, rhd, roc, rohg, rol, "
    "roman, romanlow, ron, rsd, rub, rur, rwf, sar, sat, saur, sbd, scr, "
    "sdd, sdg, sdp, search, searchjl, segment, sek, sgd, shifted, shp, "
    "shrd, sind, sinh, sit, skk, sle, sll, sora, sos, space, srd, srg, ssp, "
    "standard, std, stn, stroke, sun, sund, sur, svc, symbol, syp, szl, "
    "takr, talu, taml, tamldec, telu, thai, thb, thu, tibt, tirh, tjr, tjs, "
    "tmm, tmt, tnd, tnsa, top, tpe, trl, try, ttd, tue, twd, tzs, uah, uak, "
    "ugs, ugx, unihan, upper, usd, usn, usnavajo, uss, ussystem, uyi, uyp, "
    "uyu, uyw, uzs, vaii, veb, ved, vef, ves, vnd, vnn, vuv, wara, wcho, "
    "wed, wst, xaf, xag, xau, xba, xbb, xbc, xbd, xcd, xdr, xeu, xfo, xfu, "
    "xof, xpd, xpf, xpt, xre, xsu, xts, xua, xxx, ydd, yer, yud, yum, yun, "
    "yur, zal, zar, zhuyin, zmk, zmw, zrn, zrz, zwd, zwl, zwr";

const char kCommonLanguageCodes[] =
    "en,fr,es,de,ja,ko,ru,it,pl,tr,nl,th,pt,zh,ar,cs,da,el,fi,he,iw,hi,hu,"
    "id,in,ms,nb,no,sv,uk,vi,ro,sk,sl,sr,hr,bg,ca,et,lv,lt,fa,ur,bn,ta,te,"
    "mr,gu,kn,ml,af,sq,am,hy,az,eu,be,bs,my,km,lo,ka,is,ga,mk,mn,ne,si,sw,"
    "tl,fil,cy,zu,ht,gl,eo,la,lb,mt,mi,sm,so,su,tg,uz,yi,yo,ig,ha,jv,jw,"
    "ceb,haw,hmn,ny,ps,sd,ku,ky,xh,st,sn,gd,fy,co,mg,yue,EN,FR,ES,DE,JA,"
    "en-US,en-us,en_US,en-GB,en-gb,en_GB,en-AU,en-CA,en-IN,en-IE,en-NZ,"
    "en-ZA,en-SG,en-PH,en-001,en-150,fr-FR,fr-fr,fr_FR,fr-CA,fr-ca,fr-BE,"
    "fr-CH,es-ES,es-es,es_ES,es-419,es-MX,es-US,es-AR,es-CO,es-CL,"
    "es-ES_tradnl,de-DE,de-de,de_DE,de-AT,de-CH,it-IT,it-it,ja-JP,ja-jp,"
    "ja_JP,ko-KR,ko-kr,ko_KR,ru-RU,ru-ru,pl-PL,tr-TR,nl-NL,nl-BE,th-TH,"
    "pt-BR,pt-br,pt_BR,pt-PT,pt-pt,pt_PT,zh-CN,zh-cn,zh_CN,zh-TW,zh-tw,"
    "zh_TW,zh-HK,zh-hk,zh_HK,zh-SG,zh-MO,zh-Hans,zh-Hant,zh-hans,zh-hant,"
    "zh_Hans,zh_Hant,zh-Hans-CN,zh-Hant-TW,zh-Hant-HK,zh-Hans-SG,sv-SE,"
    "da-DK,fi-FI,nb-NO,no-NO,he-IL,iw-IL,ar-SA,ar-EG,ar-AE,el-GR,cs-CZ,"
    "hu-HU,ro-RO,sk-SK,uk-UA,vi-VN,id-ID,ms-MY,hi-IN,bn-IN,bn-BD,ta-IN,"
    "fa-IR,ur-PK,bg-BG,hr-HR,sr-RS,sr-Latn,sr-Cyrl,sr-Latn-RS,sr-ME,ca-ES,"
    "et-EE,lv-LV,lt-LT,sl-SI,fil-PH,tl-PH,sw-KE,*,*/*,q=0.5,null,"
    "undefined,English,english,eng,fra,deu,en-us.";

const std::array<unsigned char, 256> kAsciiToLowerAndNormalize =
    MakeNormalizationTable();

bool IsValidLanguageSubtag(absl::string_view subtag) {
  for (char c : subtag) {
    if (c < 'a' || c > 'z') return false;
  }
  int index;
  if (subtag.size() == 2) {
    index = (subtag[0] - 'a') * 26 + (subtag[1] - 'a');
  } else if (subtag.size() == 3) {
    index = 676 + (subtag[0] - 'a') * 676 + (subtag[1] - 'a') * 26 +
            (subtag[2] - 'a');
  } else {
    return false;
  }
  if (index >= kLanguageSubtagBits) return false;
  return (language_subtag_bitset[index / 64] >> (index % 64)) & 1;
}

}  // namespace language_tag_tables
}  // namespace i18n_identifiers
