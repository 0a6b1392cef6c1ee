#include "windows/common/error_message.h"

#include "component/service_contract.h"
#include "i18n/language.h"
#include "windows/common/message_box.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

bool isServiceError(int number) {
    return number >= kServiceErrorFirst && number <= kServiceErrorLast;
}

QString programFailure(const QString& details) {
    return GetLangText(
               u"操作未能完成，程序内部出错。请重试；如果问题仍然存在，请将下面的详细信息告知系统管理员。"_s) +
           u"\n\n"_s + details;
}

}  // namespace

QString ErrorMessageText(const AutomationError& error) {
    if (isServiceError(error.number())) {
        return GetErrorText(error.description());
    }
    return programFailure(GetErrorText(error.description()) + u" ("_s +
                          QString::number(error.number()) + u")"_s);
}

QString ErrorMessageText(const std::exception& error) {
    return programFailure(QString::fromLocal8Bit(error.what()));
}

ErrorParts SplitErrorText(const AutomationError& error) {
    QString description = error.description();
    if (error.number() == int(ErrorNumber::CannotCreateObject)) {
        // "<object cannot be made>：<class>，<cause>": the cause is what a person needs.
        if (const qsizetype comma = description.indexOf(u'，'); comma >= 0) {
            description = description.sliced(comma + 1);
        }
    }
    ErrorParts parts;
    const qsizetype colon = description.indexOf(u'：');
    parts.sentence = GetLangText(colon < 0 ? description : description.first(colon));
    if (colon >= 0) {
        parts.details = description.sliced(colon + 1);
    }
    const bool english = GetLangID() == kLangEnglish;
    if (!parts.sentence.isEmpty() && !parts.sentence.endsWith(u'.') &&
        !parts.sentence.endsWith(u'。')) {
        parts.sentence += english ? u"."_s : u"。"_s;
    }
    return parts;
}

void ShowStoreOpenFailure(const AutomationError& error) {
    const ErrorParts parts = SplitErrorText(error);
    MsgBox(
        parts.sentence + u"\n\n"_s +
            GetLangText(
                u"请确认用户存储的位置正确且可以访问，然后重新打开本窗口；如果问题仍然存在，请将详细信息告知系统管理员。"_s),
        mb::OKOnly | mb::Critical, GetLangText(u"诺凡提示"_s), parts.details);
}

}  // namespace orb
