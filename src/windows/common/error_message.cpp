#include "windows/common/error_message.h"

#include "component/service_contract.h"
#include "i18n/language.h"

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

}  // namespace orb
