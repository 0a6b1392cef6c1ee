/*
 * Turns caught errors into a sentence and details for a message box, translating through the
 * language module. Errors in the service range are split at the first full-width colon, and their
 * details are split at full-width commas with each part translated. A user deleted meanwhile gets
 * a fixed sentence. Every other error becomes a general program-failure sentence, with its own
 * text and number as the details.
 */
#include "windows/common/error_message.h"

#include <QStringList>

#include "component/save_refusal.h"
#include "component/service_contract.h"
#include "i18n/language.h"
#include "windows/common/message_box.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

// Both ends of the range are inclusive.
bool isServiceError(int number) {
    return number >= kServiceErrorFirst && number <= kServiceErrorLast;
}

bool english() { return GetLangID() == kLangEnglish; }

QString asSentence(QString text) {
    // Adds the stop of the current language unless the text already ends with either kind of stop.
    if (!text.isEmpty() && !text.endsWith(u'.') && !text.endsWith(u'。')) {
        text += english() ? u"."_s : u"。"_s;
    }
    return text;
}

// Details name things, then give causes after full-width commas; the parts that are our own
// words are translated, names and the engine's words are left as they are.
QString detailsText(const QString& details) {
    // "A，B" becomes translated A, then ", " in English or "，" otherwise, then translated B.
    QStringList parts = details.split(u'，');
    for (QString& part : parts) {
        part = GetErrorText(part);
    }
    return parts.join(english() ? u", "_s : u"，"_s);
}

ErrorParts programFailure(const QString& details) {
    return {
        GetLangText(
            u"操作未能完成，程序内部出错。请重试；如果问题仍然存在，请将下面的详细信息告知系统管理员。"_s),
        details};
}

}  // namespace

ErrorParts SplitErrorText(const QString& description) {
    const qsizetype colon = description.indexOf(u'：');
    ErrorParts parts;
    // Without a colon, the whole description becomes the sentence and the details stay empty.
    parts.sentence = asSentence(GetLangText(colon < 0 ? description : description.first(colon)));
    if (colon >= 0) {
        parts.details = detailsText(description.sliced(colon + 1));
    }
    return parts;
}

ErrorParts ErrorPartsOf(const AutomationError& error) {
    // Checked before the service range, so this error always gets the same sentence, whatever the
    // range holds.
    if (error.number() == kUnknownUserError) {
        return {GetLangText(UserGoneText()), GetErrorText(error.description())};
    }
    if (isServiceError(error.number())) {
        return SplitErrorText(error.description());
    }
    // A description "X" with number 13 gives the details "X (13)", with X passed through
    // GetErrorText.
    return programFailure(GetErrorText(error.description()) + u" ("_s +
                          QString::number(error.number()) + u")"_s);
}

ErrorParts ErrorPartsOf(const std::exception& error) {
    // what() is read as text in the local 8-bit encoding.
    return programFailure(QString::fromLocal8Bit(error.what()));
}

void ShowFailure(const ErrorParts& parts, const QString& title, const QString& lead) {
    // The lead is joined directly to the sentence, so it carries its own colon.
    MsgBox(lead + parts.sentence, mb::OKOnly | mb::Exclamation, title, parts.details);
}

void ShowStoreOpenFailure(const AutomationError& error) {
    // "<object cannot be made>：<class>，<cause>": the store's cause is what a person needs.
    const QString& description = error.description();
    // For "…：class，cause", the text after the first full-width comma is split as a service
    // description. Any other error falls back to ErrorPartsOf.
    const qsizetype comma = description.indexOf(u'，');
    const ErrorParts parts = error.number() == int(ErrorNumber::CannotCreateObject) && comma >= 0
                                 ? SplitErrorText(description.sliced(comma + 1))
                                 : ErrorPartsOf(error);
    MsgBox(
        parts.sentence + u"\n\n"_s +
            GetLangText(
                u"请确认用户存储的位置正确且可以访问，然后重新打开本窗口；如果问题仍然存在，请将详细信息告知系统管理员。"_s),
        mb::OKOnly | mb::Critical, GetLangText(u"诺凡提示"_s), parts.details);
}

}  // namespace orb
