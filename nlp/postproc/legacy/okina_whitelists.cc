#include "nlp/postproc/legacy/okina_whitelists.h"

namespace nlp {
namespace legacy_postproc {

// Words separated by spaces and line feeds.
const char kHawaiianOkinaInitialWords[] = R"(ʻo ʻa ʻi ʻe ʻoku ʻia ʻana ʻoe ʻoukou ʻaʻole ʻikai ʻole ʻike ʻai ʻaoʻao ʻene ʻiseraʻela ʻotuá ʻaki ʻeku ʻeni ʻokú ʻeikí
ʻaho ʻiloʻi ʻano ʻalamā ʻalu ʻohana ʻilo ʻenau ʻení ʻelua ʻio ʻuhane ʻiate ʻino ʻaʻohe ʻimi ʻoua ʻoiaʻiʻo ʻosi
ʻaigupita ʻofa ʻoi ʻekolu ʻiʻo ʻeletā ʻaupito ʻokoʻa ʻuluaki ʻoihana ʻae ʻaha ʻomi ʻuhinga ʻamanaki ʻehiku ʻoliʻoli
ʻala ʻeiki ʻumi ʻetau ʻoluʻolu ʻehā ʻenemi ʻotua ʻoki ʻelima ʻave ʻili ʻapi ʻaʻarona ʻao ʻamelika ʻalo ʻolua ʻoia
ʻaneʻi ʻapí ʻeke ʻemau ʻuʻuku ʻauana ʻaʻahu ʻena ʻailiki ʻeā ʻeha ʻaberahama ʻaila ʻahaʻaina ʻahó ʻisilelí ʻaina ʻakau
ʻaʻahi ʻula ʻeono ʻolokeʻa ʻaposetolo ʻono ʻoiai ʻumikumamālua ʻema ʻaloʻofa ʻaonga ʻumaʻā ʻelele ʻoatu ʻilihune
ʻaloʻofá ʻepeleli ʻeta ʻomai ʻupena ʻauhea ʻatamaí ʻafioʻi ʻeuanelio ʻuluakí ʻamona ʻulaʻula ʻekalesia ʻeperaima ʻikea
ʻisaʻaka ʻisileli ʻewalu ʻohi ʻasuria ʻaloʻi ʻona ʻoange ʻauʻau ʻauamo ʻaó ʻilonga ʻehia ʻita ʻofefine ʻeleʻele ʻau
ʻiai ʻaló ʻohaiō ʻabesaloma ʻulu ʻea ʻaihue ʻikepili ʻaukai ʻoni ʻaʻa ʻakahi ʻelia ʻilima ʻunivēsiti ʻedoma ʻahiʻahiʻi
ʻohe ʻofá ʻofeina ʻiló ʻehaʻeha ʻawa ʻauhau ʻasi ʻapōpō ʻohovale ʻotu ʻilelani ʻekitivitī ʻaia ʻosí ʻesau ʻahaba ʻafio
ʻotuá” ʻolunga ʻiʻini ʻinoʻino ʻikemaka ʻeli ʻokatopa ʻawaʻawa ʻamora ʻelemakule ʻeulopa ʻaʻā ʻaiʻē ʻiutā ʻewa
ʻaposetoló ʻaokosi ʻaʻeva ʻakaú ʻisaia ʻoli ʻiloa ʻeleazara ʻapelila ʻokiʻoki ʻaʻaliʻi ʻamuleki ʻulú ʻepa ʻale
ʻoʻoleʻa ʻuala ʻabimeleka ʻapo ʻakilisi ʻulungāanga ʻokakopa ʻōlapa ʻaukake ʻahiʻahi ʻesetera ʻekemu ʻeiwa ʻasa
ʻalamaá ʻahiʻahí ʻaberama ʻabenera ʻakaʻaka ʻoniʻoni ʻanuʻu ʻuhingá ʻisipité ʻelisai ʻekahi ʻaiā ʻuhí ʻoka ʻiutaá
ʻenehana ʻauha ʻako ʻolu ʻisemaʻela ʻanga ʻameliká ʻahahui ʻepekema ʻazaria ʻohake ʻatā ʻaneʻane ʻalaʻala ʻumikumamāhā
ʻuku ʻikena ʻinitanetí ʻalawa ʻoho ʻalemanaka ʻioke ʻeikí” ʻauʻa ʻasera ʻalua ʻumikumamākahi ʻiunaiteti ʻiongi ʻiole
ʻaʻahí ʻakí ʻapiako ʻanakala ʻumiʻumi ʻuli ʻolelo ʻoiauē ʻilaisiā ʻehu ʻaʻala ʻauinalā ʻauheʻe ʻoʻoná ʻoliva ʻeu
ʻaukaí ʻami ʻahaʻōlelo ʻukulele ʻoʻopa ʻaʻana ʻahaza ʻumikumamāwalu ʻauwai ʻakolu ʻiwalani ʻiongí ʻohu ʻisipite ʻefesō
ʻaealingi ʻisakara ʻiliʻili ʻezera ʻanoʻi ʻamazia ʻamalekaia ʻalapia ʻaeʻa ʻoiʻoi ʻumikumamālima ʻoʻoi ʻevelini ʻaʻaku
ʻufiʻufi ʻonautolú ʻolungá ʻemo ʻauwana ʻahazia ʻume ʻoʻokú ʻeleu ʻeka ʻapa ʻaoa ʻiolani ʻikuā ʻaʻo ʻataʻatā ʻasapa
ʻalī ʻaka ʻaitiopa ʻaisake ʻaelike ʻohofi ʻoa ʻamanakí ʻadamu ʻuria ʻulupā ʻuhaʻuha ʻuha ʻoaka ʻisimelí ʻisikeli
ʻeikitau ʻatamai ʻahā ʻahasuero ʻabiatara ʻunu ʻumeke ʻeʻe ʻetuate ʻela ʻaʻau ʻasetarota ʻanoʻai ʻamelikaí ʻaisaké
ʻupu ʻewaʻewa ʻelama ʻekeʻeke ʻaono ʻamonaihaá ʻalohi ʻopihi ʻepeso ʻekeʻi ʻaukā ʻateni ʻanakē ʻamenona ʻalú ʻonipaʻa
ʻolokaʻa ʻivi ʻeuá ʻapiakó ʻakolo ʻofaʻangá ʻoakesi ʻitá ʻilinoisi ʻete ʻekitivitií ʻaá ʻatita ʻata ʻanalū ʻamaleka
ʻalaneo ʻakapulu ʻaeto ʻuzia ʻunivēsití ʻulí ʻuluʻi ʻōlelo ʻohā ʻian ʻení” ʻenaʻena ʻaʻano ʻawapuhi ʻarenona ʻapelika
ʻaositelēlia ʻanāʻanā ʻalesoná ʻaiʻangakai ʻumikumamākolu ʻoā ʻie ʻianuali ʻenelani ʻele ʻekesōtosi ʻamui ʻameleka
ʻaiana ʻadoniia ʻabisai ʻuʻumi ʻumikumamāono ʻohʻŌ ʻisimeli ʻiliahi ʻilaiase ʻikuwā ʻeliaba ʻaʻe ʻawelike ʻauwae
ʻamenai ʻakapulú ʻahu ʻoʻopu ʻoga ʻiwa ʻiloange ʻeva ʻepisetole ʻelepani ʻanoʻano ʻalihi ʻolopana ʻitamara ʻeuperate
ʻauhá ʻatikala ʻapitanga ʻaloʻí ʻaleʻale ʻakisa ʻakelanika ʻuao ʻofefiné ʻobededoma ʻobadia ʻelala ʻaʻai ʻarabia
ʻanetioka ʻane ʻanae ʻamato ʻaluʻalu ʻalipate ʻahitopela ʻuza ʻuwā ʻumikūmāiwa ʻofisi ʻiulope ʻisapela ʻinitaviu
ʻinasi ʻilikai ʻeveʻeva ʻesifeilaulau ʻelekana ʻekerona ʻaʻaná ʻaʻaka ʻawahia ʻasedoda ʻamolone ʻamelikai ʻalā ʻailana
ʻahikama ʻahiia ʻuwao ʻumikūmākahi ʻonesi ʻohukaniʻōhiʻa ʻoala ʻiʻiwi ʻiukuleiní ʻioʻio ʻinikua ʻiliwai ʻihiʻihi
ʻedena ʻatalia ʻasahela ʻaminadaba ʻamaʻama ʻamalekaí ʻalae ʻaeʻae ʻaealingí ʻuziʻela ʻumikūmālua ʻoʻe ʻou
ʻosiʻosingamālie ʻomeri ʻololī ʻolokā ʻoiʻenehana ʻohina ʻihe ʻeʻehia ʻelemākule ʻaʻaki ʻawe ʻaumākua ʻaroera
ʻapinetai ʻanautolu ʻamerama ʻamasa ʻalopeke ʻafilika ʻabiia ʻuwī ʻoumā ʻopeʻope ʻokina ʻokana ʻinidonesia ʻilikini
ʻihi ʻiaa ʻeuʻeu ʻepekemaola ʻenuhe ʻelisama ʻawalu ʻauwaha ʻaumakua ʻaui ʻataá ʻaseterota ʻapinetaí ʻanapu ʻalima
ʻalani ʻalalā ʻakika ʻaitahō ʻahituba ʻahimeleka ʻahiku ʻuʻu ʻulungāangá ʻuhila ʻua ʻoʻona ʻoupeni ʻopiʻopi ʻope
ʻonitelea ʻoneʻi ʻoneki ʻolapa ʻoiwi ʻobeda ʻiʻi ʻimiloa ʻifalemí ʻeʻena ʻeʻa ʻeua ʻelipaza ʻeliezera ʻeliasiba
ʻeliakima ʻeho ʻaretasaseta ʻanopili ʻanitainīfailīhaí ʻanautolú ʻamulone ʻamalekaiá ʻalihikaua ʻakaka ʻaikalima
ʻaekai ʻabela ʻabedenego ʻuʻina ʻunuʻunu ʻulono ʻuhola ʻoʻolokū ʻonou ʻoliveta ʻohomohe ʻofisa ʻioté ʻioké ʻinitiá
ʻingilani ʻifalemi ʻiao ʻeʻepa ʻeʻeke ʻenoka ʻeni” ʻelelo ʻegelona ʻebera ʻaupito” ʻapu ʻapasia ʻapapane ʻaositelelia
ʻanatota ʻamuloné ʻamulekí ʻamo ʻamaria ʻakaʻakai ʻailakele ʻahiʻahiʻí ʻahimaʻaza ʻabigaila ʻuo ʻumikūmāono
ʻumikūmālima ʻumikumamāiwa ʻumikumamāhiku ʻuhū ʻolāʻolā ʻoloʻolo ʻolo ʻohai ʻoehaʻa ʻinoke ʻeá ʻezekiʻela ʻesilī
ʻeperona ʻenekini ʻekuatoa ʻaupuni ʻauliʻi ʻauhuhu ʻapē ʻanania ʻanakola ʻaloʻalo ʻalisoni ʻaiwa ʻaikanaka ʻaiea ʻahi
ʻafió ʻumikūmāwalu ʻuhá ʻuaʻu ʻoʻoki ʻorenana ʻonana ʻolohaka ʻofeiná ʻofaʻanga ʻiseboseta ʻimina ʻimera ʻido ʻiae
ʻeliʻeli ʻeletaá ʻekuatoá ʻehunuikaimalino ʻaʻoe ʻaʻaronalorenzo ʻawahua ʻaunaki ʻapokekolo ʻanederea ʻalonisou ʻalaea
ʻakepaikana ʻakaia ʻaimoku ʻageripa ʻagaga ʻaeʻoia ʻabinadaba ʻabihu ʻuʻulu ʻuzi ʻumikūmāhiku ʻuma ʻulīʻulī ʻuliʻuli
ʻopera ʻonina ʻonika ʻolumepika ʻoliwa ʻohiʻohi ʻohifo ʻiu ʻitalia ʻinitia ʻina ʻiloʻí ʻiloʻiló ʻilinoe ʻihaʻiha ʻera
ʻeperata ʻepelelí ʻeniʹ ʻenitasoni ʻemepela ʻelisabeta ʻelimeleka ʻelihu ʻelelū ʻekalekia ʻaʻapo ʻaʻama ʻaukuʻu ʻaua
ʻatá ʻarama ʻanaka ʻamanitā ʻaleʻo ʻalesona ʻalepania ʻalapama ʻalamihi ʻakani ʻakahikuleana ʻaiʻai ʻailolo ʻadara
ʻabirama ʻabia)";

const char kSamoanOkinaInitialWords[] =
    "ʻo ʻua ʻae ʻe ʻa ʻou ʻekalesia ʻau ʻuma ʻotautolú ʻeseʻese ʻaua";

}  // namespace legacy_postproc
}  // namespace nlp
