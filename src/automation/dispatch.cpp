/*
 * Implements late-bound calls. TypeInfoDispatch turns a name into a member id through the
 * interface's type information. Invoke then finds the member by id and call kind, rejects surplus
 * arguments, converts each supplied argument to its parameter's declared type, fills left-out
 * optional parameters with their defaults and hands the list to the subclass's InvokeMember.
 * CallByName chains both steps for any Object that also derives from Dispatch. Failures are thrown
 * as AutomationErrors, with the interface's name as source where an interface is at hand.
 */
#include "automation/dispatch.h"

#include "automation/runtime_error.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

[[noreturn]] void memberNotSupported(const InterfaceInfo& info, const QString& what) {
    throw AutomationError(ErrorNumber::MemberNotSupported,
                          AutomationError::withDetails(ErrorNumber::MemberNotSupported, what),
                          info.name);
}

// Each kind that KindMatches accepts adds a phrase, and the phrases are joined by "or". A kind
// matching both Method and PropertyGet reads "a method or a property get". A kind matching none
// gives an empty string.
QString kindText(InvokeKind kind) {
    QStringList kinds;
    if (KindMatches(kind, InvokeKind::Method)) {
        kinds << u"a method"_s;
    }
    if (KindMatches(kind, InvokeKind::PropertyGet)) {
        kinds << u"a property get"_s;
    }
    if (KindMatches(kind, InvokeKind::PropertyPut)) {
        kinds << u"a property put"_s;
    }
    return kinds.join(u" or "_s);
}

// Conversion goes through the runtime's CBool, CInt, CLng, CDbl and CStr, so a value that cannot
// convert raises their error out of Invoke. None and Variant parameters get the value unchanged.
Variant convertArgument(const Variant& value, DeclaredType type) {
    switch (type) {
        case DeclaredType::Boolean:
            return Variant(CBool(value));
        case DeclaredType::Integer:
            return Variant(CInt(value));
        case DeclaredType::Long:
            return Variant(CLng(value));
        case DeclaredType::Double:
            return Variant(CDbl(value));
        case DeclaredType::String:
            return Variant(CStr(value));
        case DeclaredType::Object:
            return Variant(value.toObject());
        case DeclaredType::None:
        case DeclaredType::Variant:
            break;
    }
    return value;
}

}  // namespace

Dispatch::~Dispatch() = default;

DispId TypeInfoDispatch::GetIDsOfNames(const QString& name) const {
    const InterfaceInfo& info = GetTypeInfo();
    if (const MemberInfo* member = info.findMember(name)) {
        return member->memberId;
    }
    memberNotSupported(info, u"'%1'"_s.arg(name));
}

Variant TypeInfoDispatch::Invoke(DispId memberId, InvokeKind kind,
                                 const QList<Variant>& arguments) {
    const InterfaceInfo& info = GetTypeInfo();
    // The lookup needs both the id and the kind to match. The scan below only picks the message:
    // the id exists but is called the wrong way, or no member has it.
    const MemberInfo* member = info.findMember(memberId, kind);
    if (member == nullptr) {
        for (const MemberInfo& other : info.members) {
            if (other.memberId == memberId) {
                memberNotSupported(
                    info, u"'%1' cannot be called as %2"_s.arg(other.name, kindText(kind)));
            }
        }
        // The id is printed as unsigned 32-bit hex, so -5 shows as 0xFFFFFFFB.
        memberNotSupported(info,
                           u"no member has the id 0x%1"_s.arg(
                               QString::number(static_cast<uint32_t>(memberId), 16).toUpper()));
    }
    // Only a surplus is rejected here; a shortfall is judged parameter by parameter below. Two
    // parameters and three arguments raise 450.
    if (arguments.size() > member->params.size()) {
        throw AutomationError(
            ErrorNumber::WrongNumberOfArguments,
            AutomationError::withDetails(ErrorNumber::WrongNumberOfArguments,
                                         u"%1 最多接受 %2 个参数，而不是 %3 个"_s.arg(member->name)
                                             .arg(member->params.size())
                                             .arg(arguments.size())),
            info.name);
    }
    // Holds exactly one entry per declared parameter, in order, so InvokeMember can index by
    // parameter position.
    Arguments received;
    received.reserve(member->params.size());
    for (qsizetype i = 0; i < member->params.size(); ++i) {
        const ParamInfo& param = member->params.at(i);
        if (i < arguments.size()) {
            received.append(convertArgument(arguments.at(i), param.type));
        } else if (param.optional) {
            received.append(param.defaultValue);
        } else {
            // The first required parameter past the supplied arguments raises 449, naming the
            // parameter and its member.
            throw AutomationError(
                ErrorNumber::ArgumentNotOptional,
                AutomationError::withDetails(ErrorNumber::ArgumentNotOptional,
                                             u"%2 的 %1"_s.arg(param.name, member->name)),
                info.name);
        }
    }
    return InvokeMember(*member, received);
}

Variant CallByName(const ObjectPtr& object, const QString& name, InvokeKind kind,
                   const QList<Variant>& arguments) {
    if (!object) {
        throw AutomationError(ErrorNumber::ObjectNotSet);
    }
    // Dispatch is a second base beside Object, so this is a cross-cast. Objects without it cannot
    // be called by name and get 438.
    const auto dispatch = std::dynamic_pointer_cast<Dispatch>(object);
    if (!dispatch) {
        throw AutomationError(
            ErrorNumber::MemberNotSupported,
            AutomationError::withDetails(ErrorNumber::MemberNotSupported,
                                         u"'%1'（该对象不能按名称调用）"_s.arg(name)));
    }
    // GetIDsOfNames throws for an unknown name, so Invoke only ever receives an id that resolved.
    return dispatch->Invoke(dispatch->GetIDsOfNames(name), kind, arguments);
}

}  // namespace orb
