#include "nlp/preproc/upp2/universal_token_list.h"

namespace nlp {
namespace universal_preprocessor {

// Columns are separated by tabs.
const char kUniversalTokenList[] = R"list(# Tokens that the universal preprocessor keeps intact.
#
# Each line lists one token:
#
#   LANGUAGE	TOKEN	[options]
#
# LANGUAGE is a language name or code, e.g. GERMAN or de.
# TOKEN is the text that must stay one token when tokenising.
# options is a ':'-separated list of key=value pairs. The only key is
#   is_case_sensitive=<bool>  (default false)
# A case-sensitive token matches only when spelt exactly as listed;
# the others match in any letter case.
#
# Columns are separated by tabs or spaces. Lines that start with '#'
# are comments, and empty lines are skipped.
#
# The universal preprocessor ignores LANGUAGE: every token listed here
# is kept intact in every language.
#
# Capitalised words are case-sensitive: some of them are ordinary words
# in other languages, and these words often end a sentence ("Sun.").
#
# Named entities
ENGLISH		Yahoo!	is_case_sensitive=true
ENGLISH		Quillon+	is_case_sensitive=true

# English abbreviations
ENGLISH		Bros.	is_case_sensitive=true
ENGLISH		Co.	is_case_sensitive=true
ENGLISH		Col.	is_case_sensitive=true
ENGLISH		Corp.	is_case_sensitive=true
ENGLISH		Dept.	is_case_sensitive=true
ENGLISH		Gen.	is_case_sensitive=true
ENGLISH		Gov.	is_case_sensitive=true
ENGLISH		Inc.	is_case_sensitive=true
ENGLISH		Jr.	is_case_sensitive=true
ENGLISH		Ltd.	is_case_sensitive=true
ENGLISH		Lt.	is_case_sensitive=true
ENGLISH		Mr.	is_case_sensitive=true
ENGLISH		Mrs.	is_case_sensitive=true
ENGLISH		Ms.	is_case_sensitive=true
ENGLISH		No.	is_case_sensitive=true
ENGLISH		Prof.	is_case_sensitive=true
ENGLISH		Sen.	is_case_sensitive=true
ENGLISH		Sr.	is_case_sensitive=true
ENGLISH		Rev.	is_case_sensitive=true
ENGLISH		cf.
ENGLISH		etc.
ENGLISH		lb.
ENGLISH		lit.
ENGLISH		vs.

# Latin alphabet initials
ENGLISH		A.	is_case_sensitive=true
ENGLISH		B.	is_case_sensitive=true
ENGLISH		C.	is_case_sensitive=true
ENGLISH		D.	is_case_sensitive=true
ENGLISH		E.	is_case_sensitive=true
ENGLISH		F.	is_case_sensitive=true
ENGLISH		G.	is_case_sensitive=true
ENGLISH		H.	is_case_sensitive=true
ENGLISH		I.	is_case_sensitive=true
ENGLISH		J.	is_case_sensitive=true
ENGLISH		K.	is_case_sensitive=true
ENGLISH		L.	is_case_sensitive=true
ENGLISH		M.	is_case_sensitive=true
ENGLISH		N.	is_case_sensitive=true
ENGLISH		O.	is_case_sensitive=true
ENGLISH		P.	is_case_sensitive=true
ENGLISH		Q.	is_case_sensitive=true
ENGLISH		R.	is_case_sensitive=true
ENGLISH		S.	is_case_sensitive=true
ENGLISH		T.	is_case_sensitive=true
ENGLISH		U.	is_case_sensitive=true
ENGLISH		V.	is_case_sensitive=true
ENGLISH		W.	is_case_sensitive=true
ENGLISH		X.	is_case_sensitive=true
ENGLISH		Y.	is_case_sensitive=true
ENGLISH		Z.	is_case_sensitive=true

# English addresses and locations
ENGLISH		Ave.	is_case_sensitive=true
ENGLISH		Blvd.	is_case_sensitive=true
ENGLISH		Dr.	is_case_sensitive=true
ENGLISH		Mt.	is_case_sensitive=true
ENGLISH		St.	is_case_sensitive=true

# English months
ENGLISH		Jan.	is_case_sensitive=true
ENGLISH		Feb.	is_case_sensitive=true
ENGLISH		Mar.	is_case_sensitive=true
ENGLISH		Apr.	is_case_sensitive=true
ENGLISH		Aug.	is_case_sensitive=true
ENGLISH		Sept.	is_case_sensitive=true
ENGLISH		Sep.	is_case_sensitive=true
ENGLISH		Oct.	is_case_sensitive=true
ENGLISH		Nov.	is_case_sensitive=true
ENGLISH		Dec.	is_case_sensitive=true

# English weekdays
ENGLISH		Sun.	is_case_sensitive=true
ENGLISH		Mon.	is_case_sensitive=true
ENGLISH		Tues.	is_case_sensitive=true
ENGLISH		Tue.	is_case_sensitive=true
ENGLISH		Wed.	is_case_sensitive=true
ENGLISH		Thurs.	is_case_sensitive=true
ENGLISH		Thu.	is_case_sensitive=true
ENGLISH		Fri.	is_case_sensitive=true
ENGLISH		Sat.	is_case_sensitive=true

# Emoticons
ENGLISH		:-)	is_case_sensitive=true
ENGLISH		;-)	is_case_sensitive=true
ENGLISH		:)	is_case_sensitive=true
ENGLISH		:-(	is_case_sensitive=true
ENGLISH		:-D	is_case_sensitive=true
ENGLISH		:-P	is_case_sensitive=true
ENGLISH		(^_^)	is_case_sensitive=true

# Composed symbols
ENGLISH		<=>
ENGLISH		+/-
ENGLISH		???
ENGLISH		...
ENGLISH		::
ENGLISH		>>
ENGLISH		<<

# German abbreviations
GERMAN		Dr.	is_case_sensitive=true
GERMAN		Mio.	is_case_sensitive=true
GERMAN		Mrd.	is_case_sensitive=true
GERMAN		Prof.	is_case_sensitive=true
GERMAN		bzw.
GERMAN		ca.
GERMAN		etc.
GERMAN		evtl.
GERMAN		geb.
GERMAN		ggf.
GERMAN		usw.
GERMAN		vs.

# German weekday abbreviations
GERMAN		So.	is_case_sensitive=true
GERMAN		Mo.	is_case_sensitive=true
GERMAN		Di.	is_case_sensitive=true
GERMAN		Mi.	is_case_sensitive=true
GERMAN		Do.	is_case_sensitive=true
GERMAN		Fr.	is_case_sensitive=true
GERMAN		Sa.	is_case_sensitive=true

# German months
GERMAN		Jan.	is_case_sensitive=true
GERMAN		Feb.	is_case_sensitive=true
GERMAN		Mär.	is_case_sensitive=true
GERMAN		Apr.	is_case_sensitive=true
GERMAN		Aug.	is_case_sensitive=true
GERMAN		Sept.	is_case_sensitive=true
GERMAN		Sep.	is_case_sensitive=true
GERMAN		Okt.	is_case_sensitive=true
GERMAN		Nov.	is_case_sensitive=true
GERMAN		Dez.	is_case_sensitive=true

# Romanian abbreviations
ROMANIAN	dvs.

# Cyrillic initials
RUSSIAN	Ё.	is_case_sensitive=true
RUSSIAN	Є.	is_case_sensitive=true
RUSSIAN	І.	is_case_sensitive=true
RUSSIAN	Ї.	is_case_sensitive=true
RUSSIAN	Ў.	is_case_sensitive=true
RUSSIAN	А.	is_case_sensitive=true
RUSSIAN	Б.	is_case_sensitive=true
RUSSIAN	В.	is_case_sensitive=true
RUSSIAN	Г.	is_case_sensitive=true
RUSSIAN	Д.	is_case_sensitive=true
RUSSIAN	Е.	is_case_sensitive=true
RUSSIAN	Ж.	is_case_sensitive=true
RUSSIAN	З.	is_case_sensitive=true
RUSSIAN	И.	is_case_sensitive=true
RUSSIAN	Й.	is_case_sensitive=true
RUSSIAN	К.	is_case_sensitive=true
RUSSIAN	Л.	is_case_sensitive=true
RUSSIAN	М.	is_case_sensitive=true
RUSSIAN	Н.	is_case_sensitive=true
RUSSIAN	О.	is_case_sensitive=true
RUSSIAN	П.	is_case_sensitive=true
RUSSIAN	Р.	is_case_sensitive=true
RUSSIAN	С.	is_case_sensitive=true
RUSSIAN	Т.	is_case_sensitive=true
RUSSIAN	У.	is_case_sensitive=true
RUSSIAN	Ф.	is_case_sensitive=true
RUSSIAN	Х.	is_case_sensitive=true
RUSSIAN	Ц.	is_case_sensitive=true
RUSSIAN	Ч.	is_case_sensitive=true
RUSSIAN	Ш.	is_case_sensitive=true
RUSSIAN	Щ.	is_case_sensitive=true
RUSSIAN	Ъ.	is_case_sensitive=true
RUSSIAN	Э.	is_case_sensitive=true
RUSSIAN	Ю.	is_case_sensitive=true
RUSSIAN	Я.	is_case_sensitive=true
RUSSIAN	Ґ.	is_case_sensitive=true

# Belarusian abbreviations
BELARUSIAN	г.

)list";

}  // namespace universal_preprocessor
}  // namespace nlp
