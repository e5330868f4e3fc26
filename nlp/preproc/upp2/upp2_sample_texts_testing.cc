#include "nlp/preproc/upp2/upp2_sample_texts_testing.h"

namespace nlp {
namespace universal_preprocessor {

const std::string& MixedTextUnit() {
  static const std::string* const unit = new std::string(
      "\xE2\x80\x9CThe price (in USD) is $12.50, isn't it?\xE2\x80\x9D "
      "she asked on 2023-05-01 at 10:30. Mail bob@example.com or see "
      "https://example.com/a?b=c. \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5"
      "\xD1\x82, \xE4\xB8\x96\xE7\x95\x8C\xE4\xBD\xA0\xE5\xA5\xBD! "
      "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85 \xEF\xBC\xA1\xEF"
      "\xBC\xA2\xEF\xBC\xA3 \xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8"
      "\xAA\xE0\xB8\x94\xE0\xB8\xB5 :-) well-known U.S. 3/4 ");
  return *unit;
}

const std::string& MixedText() {
  static const std::string* const text = [] {
    auto* text = new std::string;
    while (text->size() < 16 * 1024) *text += MixedTextUnit();
    return text;
  }();
  return *text;
}

const std::vector<SampleSentences>& ShortSentences() {
  static const auto* const sentences = new std::vector<SampleSentences>{
      {i18n::languages::ENGLISH,
       "English",
       {
           "The quick brown fox jumps over the lazy dog while the farmer "
           "watches from the porch.",
           "Please save your changes before closing the window, or they will "
           "be lost.",
           "Your order #4521 was shipped on May 3rd and should arrive within "
           "5 business days.",
           "I can't open the file because it's being used by another program "
           "right now.",
           "Tap \"Settings\" to change the language, the font size (small, "
           "medium or large) and the theme.",
           "Dr. Smith will see you at 10:30 a.m. tomorrow; please bring your "
           "insurance card.",
           "The download failed: check your connection and try again in a "
           "few minutes.",
           "We've sent a confirmation e-mail to anna@example.org with a link "
           "that expires in 24 hours.",
       }},
      {i18n::languages::GERMAN,
       "German",
       {
           "Bitte speichern Sie Ihre Änderungen, bevor Sie das Fenster "
           "schließen, sonst gehen sie verloren.",
           "Die Datei konnte nicht geöffnet werden, weil sie gerade von einem "
           "anderen Programm verwendet wird.",
           "Ihre Bestellung wurde am 3. Mai verschickt und sollte innerhalb "
           "von fünf Werktagen ankommen.",
           "Wählen Sie „Einstellungen“, um die Sprache, die Schriftgröße und "
           "das Farbschema zu ändern.",
           "Der Download ist fehlgeschlagen: Überprüfen Sie Ihre Verbindung "
           "und versuchen Sie es später erneut.",
           "Wir haben Ihnen eine Bestätigung geschickt; der Link darin ist 24 "
           "Stunden lang gültig.",
       }},
      {i18n::languages::RUSSIAN,
       "Russian",
       {
           "Пожалуйста, сохраните изменения перед закрытием окна, иначе они "
           "будут потеряны.",
           "Не удалось открыть файл, потому что он сейчас используется другой "
           "программой.",
           "Ваш заказ был отправлен 3 мая и должен прибыть в течение пяти "
           "рабочих дней.",
           "Нажмите «Настройки», чтобы изменить язык, размер шрифта и тему "
           "оформления.",
           "Загрузка не удалась: проверьте подключение к сети и повторите "
           "попытку через несколько минут.",
           "Мы отправили вам письмо с подтверждением; ссылка в нём "
           "действительна 24 часа.",
       }},
      {i18n::languages::CHINESE,
       "Chinese",
       {
           "请在关闭窗口之前保存您的更改，否则这些更改将会丢失。",
           "无法打开该文件，因为它现在正在被另一个程序使用。",
           "您的订单已于5月3日发货，预计将在五个工作日内送达。",
           "点击“设置”可以更改界面语言、字体大小和显示主题。",
           "下载失败：请检查您的网络连接，然后在几分钟后重试。",
           "我们已经向您发送了一封确认邮件，其中的链接在24小时内有效。",
       }},
      {i18n::languages::THAI,
       "Thai",
       {
           "โปรดบันทึกการเปลี่ยนแปลงของคุณก่อนปิดหน้าต่าง "
           "มิฉะนั้นการเปลี่ยนแปลงจะสูญหาย",
           "ไม่สามารถเปิดไฟล์ได้เนื่องจากโปรแกรมอื่นกำลังใช้งานอยู่ในขณะนี้",
           "คำสั่งซื้อของคุณถูกจัดส่งเมื่อวันที่ 3 พฤษภาคม "
           "และจะมาถึงภายในห้าวันทำการ",
           "แตะ \"การตั้งค่า\" เพื่อเปลี่ยนภาษา ขนาดตัวอักษร และธีม",
           "การดาวน์โหลดล้มเหลว "
           "โปรดตรวจสอบการเชื่อมต่อแล้วลองอีกครั้งในอีกไม่กี่นาที",
           "เราได้ส่งอีเมลยืนยันให้คุณแล้ว ลิงก์ในอีเมลจะหมดอายุภายใน 24 "
           "ชั่วโมง",
       }},
  };
  return *sentences;
}

}  // namespace universal_preprocessor
}  // namespace nlp
