#include "nlp/postproc/legacy/korean_postprocessor.h"

#include "absl/strings/str_split.h"
#include "i18n/utf8/encodingutils.h"
#include "nlp/postproc/legacy/char_classes.h"
#include "nlp/preproc/internal/preproc_text.h"

namespace nlp {
namespace legacy_postproc {
namespace {

// Particles and endings, one a line; the text starts and ends with a line
// feed.
constexpr char kKoreanParticles[] = R"(
가
가는
가요
간에
갑니다
갔습니다
거나
거다
거든요
거야
게나
겠군요
겠나
겠다
겠다고
겠습니까
겠습니다
과
과는
과의
구나
군요
기구
기도
기로
기를
기만
기에
기할
까요
까지
까지는
까지도
까지만
까지의
께서는
께요
끼리
나요
납니다
났다
났습니다
내는
내어
냅니다
느라
는
는데
는지
는지에
능한
니까
니까요
니다
님께
다고
다는
다면
다시피
달라고
답지
당하는
당한
당했습니다
대로
더라도
데도
도
도록
됐거나
됐는데
됐다
됐다고
됐던
됐으나
됐으며
됐지만
되거나
되게
되고
되기
되기까지
되기도
되기를
되는
되는데
되는지
되다
되던
되도록
되며
되면
되면서
되므로
되어
되어서
되어서는
되어야
되었거나
되었고
되었나
되었는데
되었는지
되었다
되었다가
되었다고
되었다는
되었던
되었습니다
되었으며
되었으므로
되었을
되었음을
되었지만
되자
되지
되지는
되지만
된다
된다고
된다는
된다면
됨에
됨을
됩니까
됩니다
두고
두기
두면
드립니다
든지
들
들과
들도
들로
들로부터
들만
들만을
들만이
들에
들에게
들에게는
들에게도
들에게만
들에게서
들에는
들에서
들은
들을
들의
들이
들이거나
들이기에
들이다
들이여
들입니다
들조차도
들처럼
듯한
라고
라고도
라기보다
라나
라는
라도
라며
라면
라서
려고
려는
려면
로
로나
로는
로도
로드
로든
로만
로부터
로서
로서는
로서의
로써
로운
를
리겠습니다
리는
리라고는
리스
리스트
립니다
마다
만으로
만으로는
만으로도
만은
만을
만의
만이
만큼
만큼만
만큼이나
만한
먼트
메일로
면
면서
면서도
므로
받는
받습니다
받으며
받은
받을
받지
베이스
별로
보고
보고자
보기
보다
보다는
보다도
보세요
보실
보십시오
보아야
봤을
봤자
부터
부터는
뿐
뿐만
뿐일
뿐입니다
상에
상에는
상에서
상으로
상은
상의
서나
서는
서도
서든
서만
서야
성에
성을
성이
세요
셔서
셔야
셨습니까
셨어요
소서
수록
스러운
스러워
스러워서
스런
스럽게
스럽게도
스럽고
스럽습니다
스럽지
습니까
습니다
시
시겠습니까
시고
시기
시길
시나
시는
시다
시면
시오
시켜
시켜야
시켰다
시켰습니다
시키고
시키기
시키기만
시키는
시키다
시키도록
시키려는
시키려면
시키면서
시키십시오
시키지
시킨
시킨다
시킬
시킴으로써
시킵니다
시피
식으로
식이
신가요
신다면
십니까
십시오
아요
았다
야만
야말로
어나
어도
어야
어요
어진
업자
없고
없는
없이
었고
었기
었나
었다
었다면
었던
었습니다
었을
었지만
에
에게
에게나
에게는
에게도
에게로
에게만
에게서
에겐
에는
에도
에만
에서
에서나
에서는
에서도
에서든
에서든지
에서라도
에서만
에서만도
에서부터
에서의
에야
에요
예요
여
였다
였던
였습니까
였습니다
였으며
오고
오나
오다
옵니다
와
와는
와의
왔다
용으로
용으로만
웠다
웨어
위원회
위한
으나
으니
으로
으로나
으로나마
으로는
으로도
으로만
으로부터
으로서
으로서도
으로서의
으로선
으로써
으며
으므로
은
을
을지
음에도
음을
의
이
이거나
이거스
이게
이겠습니까
이고
이기
이기는
이기도
이기를
이긴
이나
이냐고
이다
이더라도
이던
이든
이든지
이라
이라고
이라고도
이라는
이라도
이라면
이라면서
이라서
이란
이를
이며
이면
이면서
이면서도
이므로
이션
이십니까
이야
이어서
이어야
이었고
이었는데
이었다
이었다고
이었던
이었습니다
이었으며
이었을
이었음을
이에요
이자
이지
이지만
이트
인가
인가를
인가요
인데
인데도
인양
인인
인지
인지는
인지를
인지에
인할
일까요
일지도
임에
임을
임이
입니까
입니다
있게
있는
있다
있어
있어서
있었습니다
있으세요
있을
자가
자는
자를
자인
저기서
적으로
적이거나
적이고
적이라고
적이며
적이어야
적인
적일
적임
적입니다
졌고
졌다
졌습니다
졌으며
졌지만
조차
조차도
주게
주고
주기
주는
주세요
주십시오
주었습니다
주의
주지
줌으로써
줍니다
중인
줬고
줬으면
지가
지게
지고
지기
지나
지는
지다
지도
지듯
지라도
지를
지만
지며
지면
지면서
지었습니다
지지
진다
진다는
집니다
짜리
쪽에
쪽으로
처럼
칩니다
테니까
하거나
하건
하게
하게도
하겠다
하겠다고
하겠다는
하겠습니까
하겠습니다
하겠으니
하고
하고만
하고자
하곤
하기
하기가
하기도
하기로
하기를
하기만
하기에
하기에는
하기에도
하길
하나요
하네요
하는
하는데
하는지
하는지에
하니
하다
하다가
하다고
하다는
하다면
하더라도
하던
하도록
하되
하든
하라
하라고
하라는
하러
하려
하려고
하려는
하려면
하리라고
하며
하면
하면서
하면서도
하므로
하세요
하셔야
하셨습니까
하셨습니다
하시기
하시기를
하시는
하시면
하시오
하시지
하신
하실
하십니까
하십니다
하십시오
하에
하여
하여야
하였고
하였습니다
하였으나
하였으며
하자
하자마자
하자면
하지
하지는
하지도
하지만
학과
한가요
한다
한다고
한다는
한다면
한데
한지
한지는
한지를
할까요
할만한
할수록
할지
할지는
함과
함에
함으로써
함은
함을
함이
합니까
합니다
합시다
해도
해라
해볼
해서
해서는
해야
해야만
해야할
해온
해주어야
해지기
해진
해진다
해질
했거나
했고
했기
했는데
했는지
했는지에
했다
했다고
했다는
했다면
했던
했듯이
했습니까
했습니다
했었다
했었습니다
했으나
했으며
했으면
했을
했을지
했음을
했지만
화되고
화되어
화된
화될
화물
화에
화하고
화한
화할
)";

// The code point of s when s is exactly one UTF-8 character.
bool SingleCharacter(const std::string& s, int* c) {
  if (s.empty()) return false;
  return EncodingUtils::DecodeUTF8Char(s.data(), s.size(), c) ==
         static_cast<int>(s.size());
}

}  // namespace

KoreanPostProcessor::KoreanPostProcessor(Language lang)
    : BasePostProcessor(lang) {
  for (absl::string_view particle : absl::StrSplit(kKoreanParticles, '\n')) {
    particle_set_.emplace(particle);
  }
}

bool KoreanPostProcessor::PostProcess(Language language,
                                      absl::string_view source_sentence,
                                      bool keep_initial_case, bool case_hint,
                                      PreProcText* text) const {
  SetSpace(text);
  return true;
}

void KoreanPostProcessor::SetSpace(PreProcText* text) const {
  int apostrophes = 0;
  int quotes = 0;
  for (int u = 0; u < text->NUnits(); ++u) {
    SetSpaceUnit(text->GetUnit(u), &apostrophes, &quotes);
  }
}

void KoreanPostProcessor::SetSpaceUnit(TextUnit* unit, int* apostrophes,
                                       int* quotes) const {
  ::Token* prev = nullptr;
  bool space = false;
  for (int t = 0; t < unit->NTokens(); ++t) {
    ::Token* cur = unit->GetToken(t);
    bool after = true;
    if (cur->text == "-") {
      after = false;
      space = false;
    } else if (cur->text == "--") {
      cur->text = "-";
      cur->raw = "-";
    }
    bool particle_rule = true;
    bool opening_quote = false;
    int c;
    if (SingleCharacter(cur->text, &c)) {
      particle_rule = false;
      if (c == '"' || c == '\'') {
        after = false;
        const int count = c == '"' ? ++*quotes : ++*apostrophes;
        space = count % 2 == 1;
      } else if (CharClasses::IsCloseQuote(c)) {
        after = false;
        space = false;
      } else if (CharClasses::IsOpenQuote(c)) {
        after = false;
        cur->space_before = true;
        opening_quote = true;
      } else if (CharClasses::IsEndSentencePunctuation(c) ||
                 CharClasses::IsCloseExpressionPunctuation(c) || c == ',' ||
                 c == ';') {
        space = false;
      } else if (CharClasses::IsOpenExpressionPunctuation(c)) {
        after = false;
      } else {
        particle_rule = true;
      }
    }
    if (!opening_quote) {
      if (particle_rule) space = space && particle_set_.count(cur->text) == 0;
      cur->space_before = space;
      if (prev != nullptr && !space) prev->attach_to_next_token = true;
    }
    space = after;
    prev = cur;
  }
  if (unit->NTokens() > 0) unit->GetToken(0)->space_before = false;
}

}  // namespace legacy_postproc
}  // namespace nlp
