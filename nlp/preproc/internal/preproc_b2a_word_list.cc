#include "nlp/preproc/internal/preproc_b2a_word_list.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"

namespace nlp {
namespace {

constexpr const char* kHeader[] = {
    "# List of British to American spelling variants.",
    "#",
    "# Format: British spelling, a tab, American spelling.",
    "# All lower-case ASCII.",
    "#",
    "#",
};

// Put out of use: "dialogue" is as common in American text.
constexpr std::pair<const char*, const char*> kDisabledPairs[] = {
    {"dialogue", "dialog"},
    {"dialogues", "dialogs"},
    {"dialoguing", "dialoging"},
};

// The last "s" between "i" or "y" and one of "a", "e", "i" becomes "z".
constexpr const char* kIzeKeys[] = {
    "acclimatisation", "actualisation", "actualise", "aggrandisement",
    "agonise", "agonised", "agonising", "agonisingly", "americanisation",
    "americanised", "amortisation", "amortised", "analyse", "analysed",
    "analyser", "analysers", "analyses", "analysing", "annalise", "annualised",
    "antagonise", "antagonised", "antagonising", "apologise", "apologised",
    "apologises", "apologising", "appetiser", "appetising", "arabisation",
    "authorisation", "authorisations", "authorise", "authorised", "authorises",
    "authorising", "baptised", "breathalysed", "brutalised", "brutalising",
    "cannibalise", "cannibalising", "canonisation", "capitalisation",
    "capitalise", "capitalised", "capitalises", "capitalising", "casualisation",
    "catalyse", "categorisation", "categorise", "categorised", "categorising",
    "centralisation", "centralise", "centralised", "centralising", "channelise",
    "characterisation", "characterise", "characterised", "characterises",
    "characterising", "civilisation", "civilisational", "civilisations",
    "civilised", "civilising", "cognisance", "cognisant", "colonisation",
    "colonise", "colonised", "colonisers", "colonising", "commercialisation",
    "commercialise", "commercialised", "commercialising", "computerisation",
    "computerise", "computerised", "conceptualised", "containerised",
    "criminalisation", "criminalise", "criminalised", "criminalising",
    "criticise", "criticised", "criticises", "criticising", "crystallise",
    "crystallised", "customisable", "customisation", "customise", "customised",
    "customising", "decentralisation", "decentralise", "decentralised",
    "decentralising", "decolonisation", "decriminalisation", "decriminalise",
    "decriminalised", "decriminalising", "dehumanising", "dematerialised",
    "demilitarisation", "demilitarise", "demilitarised", "demobilisation",
    "demobilise", "demobilised", "democratisation", "democratise",
    "democratising", "demonisation", "demonise", "demonised", "demonising",
    "demoralise", "demoralised", "demoralising", "demutualisation",
    "demutualise", "demutualised", "denuclearisation", "deputise", "deputised",
    "deputising", "destabilisation", "destabilise", "destabilised",
    "destabilising", "digitisation", "digitise", "digitised", "digitising",
    "disorganisation", "disorganised", "dramatisation", "dramatise",
    "dramatised", "empathise", "emphasise", "emphasised", "emphasises",
    "emphasising", "energise", "energised", "energising", "epitomise",
    "epitomised", "epitomises", "equalisation", "equalise", "equalised",
    "equaliser", "equalisers", "equalising", "eulogised", "eulogising",
    "evangelisation", "externalisation", "externalising", "familiarisation",
    "familiarise", "familiarised", "familiarising", "fantasise", "fantasised",
    "fantasising", "fertilisation", "fertilise", "fertilised", "fertiliser",
    "fertilisers", "fictionalised", "finalisation", "finalise", "finalised",
    "finalises", "finalising", "formalisation", "formalise", "formalised",
    "formalising", "fossilised", "frise", "galvanise", "galvanised",
    "galvanising", "generalisation", "generalisations", "generalise",
    "generalised", "globalisation", "globalise", "globalised", "globalising",
    "harmonisation", "harmonise", "harmonised", "harmonising",
    "hospitalisation", "hospitalisations", "hospitalised", "hydrolysate",
    "hypnotised", "idealised", "idolise", "idolised", "immobilise",
    "immobilised", "immobiliser", "immortalised", "immunisation",
    "immunisations", "immunise", "immunised", "incentivise", "incentivised",
    "indigenisation", "individualised", "industrialisation", "industrialised",
    "institutionalisation", "institutionalise", "institutionalised",
    "institutionalising", "internalise", "internalised", "internationalisation",
    "internationalise", "internationalised", "ionising", "islamisation",
    "itemised", "jeopardise", "jeopardised", "jeopardises", "jeopardising",
    "keiser", "legalisation", "legalise", "legalised", "legalising",
    "legitimise", "legitimised", "legitimises", "legitimising",
    "liberalisation", "liberalise", "liberalised", "liberalising",
    "localisation", "localise", "localised", "marginalisation", "marginalise",
    "marginalised", "marginalising", "materialise", "materialised",
    "materialises", "materialising", "maximisation", "maximise", "maximised",
    "maximises", "maximising", "mechanisation", "mechanised", "memorise",
    "memorised", "memorising", "mesmerised", "mesmerising", "militarisation",
    "militarised", "mineralisation", "mineralised", "miniaturisation",
    "miniaturised", "minimisation", "minimise", "minimised", "minimises",
    "minimising", "mobilisation", "mobilise", "mobilised", "mobilises",
    "mobilising", "modernisation", "modernise", "modernised", "moderniser",
    "modernisers", "modernising", "moisturiser", "moisturising", "monetisation",
    "monopolise", "monopolised", "monopolising", "moralising", "motorised",
    "nationalisation", "nationalise", "nationalised", "nationalising",
    "naturalisation", "naturalised", "neutralisation", "neutralise",
    "neutralised", "neutralising", "normalisation", "normalise", "normalised",
    "normalising", "operationalisation", "operationalise", "operationalised",
    "optimisation", "optimise", "optimised", "optimises", "optimising",
    "organisation", "organisational", "organisations", "organise", "organised",
    "organiser", "organisers", "organises", "organising", "ostracised",
    "paralyse", "paralysed", "paralyses", "paralysing", "pasteurised",
    "patronise", "patronised", "patronising", "pedestrianisation",
    "pedestrianised", "penalise", "penalised", "penalises", "penalising",
    "personalisation", "personalise", "personalised", "personalising",
    "picturised", "plagiarised", "polarisation", "polarise", "polarised",
    "polarising", "politicisation", "politicise", "politicised", "politicising",
    "popularise", "popularised", "popularising", "pressurise", "pressurised",
    "pressurising", "prioritisation", "prioritise", "prioritised",
    "prioritising", "prise", "prised", "prising", "privatisation",
    "privatisations", "privatise", "privatised", "privatising", "proselytising",
    "publicise", "publicised", "publicising", "pulverised", "radicalisation",
    "radicalised", "randomised", "rationalisation", "rationalise",
    "rationalised", "rationalising", "realisable", "realisation",
    "realisations", "realise", "realised", "realises", "realising",
    "recapitalisation", "recapitalise", "recognisable", "recognise",
    "recognised", "recognises", "recognising", "regionalisation",
    "regularisation", "regularise", "regularised", "regularising",
    "reorganisation", "reorganise", "reorganised", "reorganising", "reprised",
    "revitalisation", "revitalise", "revitalised", "revitalising",
    "revolutionise", "revolutionised", "revolutionising", "romanticised",
    "sanitise", "sanitised", "sanitising", "scandalised", "scrutinise",
    "scrutinised", "scrutinises", "scrutinising", "securitisation",
    "securitised", "sensationalised", "sensitisation", "sensitise",
    "sensitised", "sensitising", "serialisation", "serialised", "socialisation",
    "socialise", "socialised", "socialising", "sodomised", "sodomising",
    "solemnised", "specialisation", "specialisations", "specialise",
    "specialised", "specialises", "specialising", "stabilisation", "stabilise",
    "stabilised", "stabiliser", "stabilisers", "stabilises", "stabilising",
    "standardisation", "standardise", "standardised", "standardising",
    "sterilisation", "sterilise", "sterilised", "sterilising", "stigmatisation",
    "stigmatise", "stigmatised", "stigmatising", "stylised", "subsidisation",
    "subsidise", "subsidised", "subsidises", "subsidising", "summarise",
    "summarised", "summarises", "summarising", "symbolise", "symbolised",
    "symbolises", "symbolising", "sympathise", "sympathised", "sympathiser",
    "sympathisers", "sympathises", "sympathising", "synchronisation",
    "synchronise", "synchronised", "synchronising", "synergise", "synthesised",
    "synthesiser", "tantalising", "tantalisingly", "terrorise", "terrorised",
    "terrorising", "theorised", "totalisator", "tranquilliser",
    "tranquillisers", "traumatised", "trivialise", "trivialised",
    "trivialising", "unauthorised", "uncivilised", "underutilised", "unionised",
    "unorganised", "unrealised", "unrecognisable", "unrecognised", "unutilised",
    "urbanisation", "urbanised", "utilisation", "utilise", "utilised",
    "utilises", "utilising", "vandalisation", "vandalise", "vandalised",
    "vandalising", "victimisation", "victimise", "victimised", "victimising",
    "visualisation", "visualise", "visualised", "visualising", "westernised",
    "womaniser", "womanising",
};

// The last "our" becomes "or".
constexpr const char* kOrKeys[] = {
    "arbour", "ardour", "armour", "armoured", "armouries", "armoury",
    "behaviour", "behavioural", "behaviours", "candour", "clamour", "clamoured",
    "clamouring", "colour", "coloured", "coloureds", "colourful", "colourfully",
    "colouring", "colourings", "colourless", "colours", "demeanour",
    "discoloured", "dishonour", "dishonourable", "dishonoured", "enamoured",
    "endeavour", "endeavoured", "endeavouring", "endeavours", "favour",
    "favourable", "favourably", "favoured", "favouring", "favourite",
    "favourites", "favouritism", "favours", "fervour", "flavour", "flavoured",
    "flavouring", "flavourings", "flavours", "fribourg", "glamour", "harbour",
    "harboured", "harbouring", "harbours", "harbourside", "honour",
    "honourable", "honourably", "honoured", "honouring", "honours", "humour",
    "humoured", "humourless", "labour", "laboured", "labourer", "labourers",
    "labouring", "labourites", "labours", "misbehaviour", "misdemeanour",
    "misdemeanours", "mourne", "multicoloured", "neighbour", "neighbourhood",
    "neighbourhoods", "neighbouring", "neighbourliness", "neighbourly",
    "neighbours", "odour", "odourless", "odours", "parlour", "parlours",
    "rancour", "rigour", "rigours", "rumour", "rumoured", "rumours", "saviour",
    "saviours", "savour", "savoured", "savouring", "savours", "savoury",
    "splendour", "succour", "technicolour", "tricolour", "tricolours", "tumour",
    "tumours", "unfavourable", "unfavourably", "unsavoury", "valour", "vapour",
    "vapours", "velour", "vigour", "watercolour", "watercolours",
};

// The last "ll" becomes "l".
constexpr const char* kSingleLKeys[] = {
    "backpedalled", "backpedalling", "barrelled", "barrelling", "bedevilled",
    "bedevilling", "bejewelled", "cancelled", "cancelling", "channelled",
    "channelling", "councillor", "councillors", "councillorship", "counselled",
    "counselling", "counsellor", "counsellors", "dialled", "dialler",
    "diallers", "dialling", "dishevelled", "duelled", "duelling", "empanelled",
    "equalled", "equalling", "fuelled", "fuelling", "funnelled", "funnelling",
    "grovelling", "gruelling", "imperilled", "initialled", "jewelled",
    "jeweller", "jewellers", "jewellery", "labelled", "labelling", "levelled",
    "leveller", "levelling", "libellous", "marvelled", "marvelling",
    "marvellous", "marvellously", "medalled", "medallist", "medallists",
    "modelled", "modelling", "panelled", "panelling", "parcelled", "pedalled",
    "pedalling", "pencilled", "pencilling", "pummelled", "pummelling",
    "quarrelled", "quarrelling", "refuelled", "refuelling", "remodelled",
    "remodelling", "revelled", "reveller", "revellers", "revelling", "rivalled",
    "rivalling", "shovelled", "shovelling", "shrivelled", "signalled",
    "signallers", "signalling", "spiralled", "spiralling", "swivelled",
    "swivelling", "teetotaller", "totalled", "totalling", "towelling",
    "tranquillity", "travelled", "traveller", "travellers", "travelling",
    "tunnelling", "unequalled", "unravelled", "unravelling", "unrivalled",
    "untrammelled", "woollen",
};

// The last "re" becomes "er".
constexpr const char* kErKeys[] = {
    "amphitheatre", "calibre", "centimetre", "centimetres", "centre",
    "centrepiece", "centres", "centreville", "entendre", "entendres",
    "epicentre", "fibre", "fibreglass", "fibres", "hectolitres", "kilolitre",
    "kilolitres", "kilometre", "kilometres", "krein", "lacklustre", "litre",
    "litres", "lustre", "meagre", "metre", "metres", "millilitre",
    "millilitres", "millimetre", "millimetres", "mitre", "nanometre",
    "nanometres", "ochre", "orchestre", "predy", "prest", "sabre", "sabres",
    "saltires", "sceptre", "sempre", "sepulchre", "spectre", "spectres",
    "spires", "theatre", "theatregoers", "theatres",
};

// The first "ae" becomes "e".
constexpr const char* kAeKeys[] = {
    "aeros", "aesthete", "aesthetician", "anaemia", "anaemic", "anaesthesia",
    "anaesthetic", "anaesthetics", "anaesthetist", "anaesthetists",
    "archaeology", "archaeopteryx", "caesium", "glycaemic", "gynaecological",
    "gynaecologist", "gynaecologists", "gynaecology", "haematocrit",
    "haematology", "haematoma", "haemodialysis", "haemoglobin", "haemophiliacs",
    "ischaemic", "leukaemia", "orthopaedic", "orthopaedics", "paediatric",
    "paediatrician", "paedophile", "paedophiles", "paedophilia", "pangaea",
    "septicaemia", "thalassaemia",
};

// The first "oe" becomes "e".
constexpr const char* kOeKeys[] = {
    "apnoea", "coeliac", "diarrhoea", "diarrhoeal", "foetal", "foeticide",
    "foetus", "foetuses", "gonorrhoea", "homoeopathy", "oedema", "oesophagus",
    "oestrogen", "perchloroethylene", "phoenicia", "siloed",
    "tetrachloroethylene", "trichloroethylene",
};

// The last "ce" becomes "se".
constexpr const char* kSeKeys[] = {
    "defence", "defenceless", "defenceman", "defencemen", "defences", "licence",
    "licenced", "licences", "offence", "offences", "pretence", "pretences",
};

// Spellings that follow none of the rules above.
constexpr std::pair<const char*, const char*> kIrregularPairs[] = {
    {"acknowledgement", "acknowledgment"},
    {"acknowledgements", "acknowledgments"}, {"adaptor", "adapter"},
    {"adaptors", "adapters"}, {"aerogel", "airgel"}, {"aeroplane", "airplane"},
    {"aeroplanes", "airplanes"}, {"ageing", "aging"}, {"aluminium", "aluminum"},
    {"anaesthetised", "anesthetized"}, {"arse", "ass"}, {"arses", "asses"},
    {"axe", "ax"}, {"behoves", "behooves"}, {"caddie", "caddy"},
    {"catalogue", "catalog"}, {"catalogued", "cataloged"},
    {"catalogues", "catalogs"}, {"cataloguing", "cataloging"},
    {"centred", "centered"}, {"centring", "centering"}, {"cheque", "check"},
    {"chequebook", "checkbook"}, {"chequebooks", "checkbooks"},
    {"chequer", "checker"}, {"chequered", "checkered"},
    {"chequers", "checkers"}, {"cheques", "checks"}, {"cosier", "cozier"},
    {"cosy", "cozy"}, {"cosying", "cozying"}, {"dependant", "dependent"},
    {"dependants", "dependents"}, {"doughnut", "donut"},
    {"doughnuts", "donuts"}, {"draught", "draft"}, {"draughts", "drafts"},
    {"draughtsman", "draftsman"}, {"dreamt", "dreamed"}, {"enquire", "inquire"},
    {"enquired", "inquired"}, {"enquires", "inquires"},
    {"enquiries", "inquiries"}, {"enquiring", "inquiring"},
    {"enquiry", "inquiry"}, {"enrol", "enroll"}, {"enrolment", "enrollment"},
    {"enrolments", "enrollments"}, {"enthral", "enthrall"}, {"faggot", "fagot"},
    {"faggots", "fagots"}, {"fogey", "fogy"}, {"formulae", "formulas"},
    {"fulfil", "fulfill"}, {"fulfilment", "fulfillment"},
    {"fulfils", "fulfills"}, {"grey", "gray"}, {"greyer", "grayer"},
    {"greying", "graying"}, {"greys", "grays"}, {"gybe", "jibe"},
    {"hurrah", "hurray"}, {"instalment", "installment"},
    {"instalments", "installments"}, {"judgement", "judgment"},
    {"judgemental", "judgmental"}, {"judgements", "judgments"},
    {"kerb", "curb"}, {"kerbs", "curbs"}, {"kilogramme", "kilogram"},
    {"kilogrammes", "kilograms"}, {"learnt", "learned"},
    {"licencing", "licensing"}, {"lupin", "lupine"},
    {"manoeuvrability", "maneuverability"}, {"manoeuvre", "maneuver"},
    {"manoeuvred", "maneuvered"}, {"manoeuvres", "maneuvers"},
    {"manoeuvring", "maneuvering"}, {"misjudgement", "misjudgment"},
    {"mould", "mold"}, {"moulded", "molded"}, {"moulding", "molding"},
    {"mouldings", "moldings"}, {"moulds", "molds"}, {"mouldy", "moldy"},
    {"moustache", "mustache"}, {"moustaches", "mustaches"}, {"nosey", "nosy"},
    {"nought", "naught"}, {"outmanoeuvred", "outmaneuvered"},
    {"plough", "plow"}, {"ploughed", "plowed"}, {"ploughing", "plowing"},
    {"ploughman", "plowman"}, {"ploughs", "plows"},
    {"ploughshares", "plowshares"}, {"practise", "practice"},
    {"practised", "practiced"}, {"practises", "practices"},
    {"practising", "practicing"}, {"programme", "program"},
    {"programmes", "programs"}, {"pyjama", "pajama"}, {"pyjamas", "pajamas"},
    {"queueing", "queuing"}, {"rouble", "ruble"}, {"roubles", "rubles"},
    {"saleable", "salable"}, {"sceptic", "skeptic"}, {"sceptical", "skeptical"},
    {"scepticism", "skepticism"}, {"sceptics", "skeptics"},
    {"smoulder", "smolder"}, {"smouldering", "smoldering"},
    {"specialities", "specialties"}, {"speciality", "specialty"},
    {"spelt", "spelled"}, {"spilt", "spilled"}, {"spoilt", "spoiled"},
    {"sulphur", "sulfur"}, {"sulphuric", "sulfuric"}, {"syphon", "siphon"},
    {"tyre", "tire"}, {"tyres", "tires"}, {"waggoner", "wagoner"},
    {"whiskies", "whiskeys"}, {"whisky", "whiskey"}, {"whizz", "whiz"},
    {"wilful", "willful"}, {"wilfully", "willfully"},
    {"worshipped", "worshiped"}, {"worshipper", "worshiper"},
    {"worshippers", "worshipers"}, {"worshipping", "worshiping"},
};

std::string ReplaceAt(const std::string& word, size_t at, size_t length,
                      const char* replacement) {
  CHECK_NE(at, std::string::npos) << word;
  return absl::StrCat(word.substr(0, at), replacement,
                      word.substr(at + length));
}

// "organise" -> "organize", "analyses" -> "analyzes".
std::string IseToIze(const std::string& word) {
  for (size_t i = word.size() - 1; i-- > 1;) {
    if (word[i] == 's' && (word[i - 1] == 'i' || word[i - 1] == 'y') &&
        (word[i + 1] == 'a' || word[i + 1] == 'e' || word[i + 1] == 'i')) {
      return ReplaceAt(word, i, 1, "z");
    }
  }
  LOG(FATAL) << "No -ise in " << word;
}

std::string ReplaceLast(const std::string& word, const char* from,
                        const char* to) {
  return ReplaceAt(word, word.rfind(from), std::char_traits<char>::length(from),
                   to);
}

std::string ReplaceFirst(const std::string& word, const char* from,
                         const char* to) {
  return ReplaceAt(word, word.find(from), std::char_traits<char>::length(from),
                   to);
}

template <size_t N, typename Rule>
void AddByRule(const char* const (&keys)[N], Rule rule,
               std::vector<std::pair<std::string, std::string>>* lines) {
  for (const char* key : keys) lines->emplace_back(key, rule(key));
}

std::string BuildWordList() {
  // (British, American) with the disabled ones keyed "#british", so that
  // sorting by British spelling keeps them in their places.
  std::vector<std::pair<std::string, std::string>> lines;
  AddByRule(kIzeKeys, IseToIze, &lines);
  AddByRule(kOrKeys, [](const std::string& w) {
    return ReplaceLast(w, "our", "or");
  }, &lines);
  AddByRule(kSingleLKeys, [](const std::string& w) {
    return ReplaceLast(w, "ll", "l");
  }, &lines);
  AddByRule(kErKeys, [](const std::string& w) {
    return ReplaceLast(w, "re", "er");
  }, &lines);
  AddByRule(kAeKeys, [](const std::string& w) {
    return ReplaceFirst(w, "ae", "e");
  }, &lines);
  AddByRule(kOeKeys, [](const std::string& w) {
    return ReplaceFirst(w, "oe", "e");
  }, &lines);
  AddByRule(kSeKeys, [](const std::string& w) {
    return ReplaceLast(w, "ce", "se");
  }, &lines);
  for (const auto& [british, american] : kIrregularPairs) {
    lines.emplace_back(british, american);
  }
  for (const auto& [british, american] : kDisabledPairs) {
    lines.emplace_back(absl::StrCat("#", british), american);
  }
  const auto key = [](const std::pair<std::string, std::string>& line) {
    return absl::string_view(line.first).substr(line.first[0] == '#' ? 1 : 0);
  };
  std::sort(lines.begin(), lines.end(), [&key](const auto& a, const auto& b) {
    return key(a) < key(b);
  });
  std::string text = "\n";
  for (const char* line : kHeader) absl::StrAppend(&text, line, "\n");
  for (const auto& [british, american] : lines) {
    absl::StrAppend(&text, british, "\t", american, "\n");
  }
  return text;
}

}  // namespace

absl::string_view GetB2AWordList() {
  static const std::string* const kWordList = new std::string(BuildWordList());
  return *kWordList;
}

}  // namespace nlp
