/*
 * Builds AutomationError values and their standard wording. The constructors fill in that wording
 * when no description is given and keep a UTF-8 copy of the final description for what().
 * standardDescription maps each known ErrorNumber to a fixed text, and withDetails appends details
 * to that text.
 */
#include "automation/runtime_error.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

// An empty description is replaced by the standard wording for the number, so
// AutomationError(ErrorNumber::TypeMismatch) carries the type-mismatch text. m_what is initialized
// after m_description because members initialize in declaration order, and it must encode the
// final description.
AutomationError::AutomationError(int number, QString description, QString source)
    : m_number(number),
      m_description(description.isEmpty() ? standardDescription(number) : std::move(description)),
      m_source(std::move(source)),
      m_what(m_description.toUtf8()) {}

AutomationError::AutomationError(ErrorNumber number, QString description, QString source)
    : AutomationError(static_cast<int>(number), std::move(description), std::move(source)) {}

QString AutomationError::standardDescription(int number) {
    // A number outside the enum still converts here; it matches no case and falls through to the
    // generic wording below.
    switch (static_cast<ErrorNumber>(number)) {
        case ErrorNumber::InvalidProcedureCall:
            return u"无效的过程调用或参数"_s;
        case ErrorNumber::Overflow:
            return u"溢出"_s;
        case ErrorNumber::SubscriptOutOfRange:
            return u"下标越界"_s;
        case ErrorNumber::TypeMismatch:
            return u"类型不匹配"_s;
        case ErrorNumber::ObjectNotSet:
            return u"对象变量或 With 块变量未设置"_s;
        case ErrorNumber::InvalidUseOfNull:
            return u"无效使用 Null"_s;
        case ErrorNumber::CannotCreateObject:
            return u"部件不能创建对象"_s;
        case ErrorNumber::MemberNotSupported:
            return u"对象不支持该属性或方法"_s;
        case ErrorNumber::ArgumentNotOptional:
            return u"参数不可选"_s;
        case ErrorNumber::WrongNumberOfArguments:
            return u"错误的参数个数或无效的属性赋值"_s;
        case ErrorNumber::NoCurrentRecord:
            return u"无当前记录"_s;
        case ErrorNumber::InvalidPropertyValue:
            return u"无效的属性值"_s;
        case ErrorNumber::InvalidPropertyArrayIndex:
            return u"无效的属性数组索引"_s;
        case ErrorNumber::IndexOutOfBounds:
            return u"索引越界"_s;
        case ErrorNumber::ElementNotFound:
            return u"元素未找到"_s;
    }
    return u"应用程序定义或对象定义错误"_s;
}

QString AutomationError::withDetails(ErrorNumber number, const QString& details) {
    return standardDescription(static_cast<int>(number)) + u"："_s + details;
}

}  // namespace orb
