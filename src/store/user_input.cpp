/*
 * Turns the NamedValues a caller passes into the request structs the store saves, through a few
 * field readers. convert() applies the runtime's conversion and names the field in any error.
 * bareText and quotedText add the storable-text check and the unquoting. required() and the range
 * checks decide the outcome. ReadNewUser and ReadUserUpdate answer refusals as a SaveResult, while
 * ReadGrant raises them. An absent field reads as std::nullopt at every level, which is how
 * defaults and "leave unchanged" are told apart from given values.
 */
#include "store/user_input.h"

#include "automation/variant.h"
#include "store/quoted_literal.h"
#include "store/statement.h"
#include "store/user_name.h"
#include "text/space_trim.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

// Converts a field with the runtime's conversion; its error gets the field's name.
template <class Convert>
auto convert(const NamedValues& values, const QString& name, Convert conversion)
    -> std::optional<decltype(conversion(Variant()))> {
    // Absence is distinct from a present Null or empty value, which still goes through the
    // conversion.
    if (!values.Contains(name)) {
        return std::nullopt;
    }
    try {
        return conversion(values.Value(name));
    } catch (const AutomationError& error) {
        // Keeps the conversion's own error number and description, adding the field's name, so
        // callers still see which conversion failed and where.
        throw AutomationError(error.number(),
                              u"字段的值无法存储"_s + u"：%1，%2"_s.arg(name, error.description()),
                              kErrorSource.toString());
    }
}

std::optional<int32_t> longField(const NamedValues& values, const QString& name) {
    return convert(values, name, [](const Variant& v) { return CLng(v); });
}

std::optional<int16_t> integerField(const NamedValues& values, const QString& name) {
    return convert(values, name, [](const Variant& v) { return CInt(v); });
}

// A text is stored exactly as given or not at all: one that no engine can keep as it is raises
// (convert() puts the field's name in front).
QString storable(QString text) {
    if (!IsStorableText(text)) {
        throw StoreFailure(StoreError::InvalidValue,
                           u"文本含有字符 U+0000 或不成对的代理项，不是有效的 UTF-16 文本"_s);
    }
    return text;
}

std::optional<QString> bareText(const NamedValues& values, const QString& name) {
    return convert(values, name, [](const Variant& v) { return storable(CStr(v)); });
}

std::optional<QString> quotedText(const NamedValues& values, const QString& name) {
    const std::optional<QString> literal = bareText(values, name);
    if (!literal) {
        return std::nullopt;
    }
    // A value not in the quoted form raises InvalidValue, with the field and the raw value in the
    // message.
    std::optional<QString> text = UnquoteLiteral(*literal);
    if (!text) {
        throw StoreFailure(
            StoreError::InvalidValue,
            u"字段必须是单引号括起的文本，其中的单引号须写两次（例如 'O''Brien'）"_s +
                u"：%1 = %2"_s.arg(name, *literal));
    }
    return text;
}

bool isFlag(const std::optional<int16_t>& value) { return !value || *value == 0 || *value == 1; }

bool isSafeMode(const std::optional<int32_t>& value) {
    return !value || (*value >= 0 && *value <= 2);
}

template <class T>
T required(std::optional<T> value, const QString& name) {
    if (!value) {
        throw StoreFailure(StoreError::InvalidValue, u"缺少必需的字段"_s + u"：%1"_s.arg(name));
    }
    return *value;
}

}  // namespace

SaveResult ReadNewUser(const NamedValues& values, NewUserRequest& request) {
    const std::optional<QString> name = quotedText(values, u"FName"_s);
    const std::optional<QString> storedForm = bareText(values, u"FPassword"_s);
    // Checked before the optional fields are read, so a missing name or password answers
    // MissingField even when another field would not convert.
    if (!name || !storedForm) {
        return SaveResult::MissingField;
    }
    switch (CheckName(*name)) {
        case NameProblem::Empty:
            return SaveResult::EmptyName;
        case NameProblem::InvalidCharacter:
            return SaveResult::InvalidName;
        case NameProblem::None:
            break;
    }
    // The limit applies to the text as given, before NFC: 257 UTF-16 code units answer
    // NameTooLong.
    if (name->size() > kStoredNameLimit) {
        return SaveResult::NameTooLong;
    }
    const auto type = quotedText(values, u"FType"_s);
    const auto safeMode = longField(values, u"FSafeMode"_s);
    const auto description = quotedText(values, u"FDescription"_s);
    const auto forbidden = integerField(values, u"FForbidden"_s);
    const auto acctAuth = integerField(values, u"FAcctAuth"_s);
    const auto creator = longField(values, u"FCreator"_s);
    const auto createTime = quotedText(values, u"FcreateTime"_s);
    // Every optional field is converted before this check, so one that cannot be converted raises
    // even when another is out of range. request is written only after all checks pass, so any
    // other answer leaves it untouched.
    if (!isSafeMode(safeMode) || !isFlag(forbidden) || !isFlag(acctAuth)) {
        return SaveResult::ValueOutOfRange;
    }
    request.name = StoredName(*name);
    request.type = type.value_or(u"u"_s);
    request.safeMode = safeMode.value_or(0);
    request.storedForm = *storedForm;
    request.description = description.value_or(QString());
    request.forbidden = forbidden.value_or(0);
    request.acctAuth = acctAuth.value_or(0);
    request.creator = creator.value_or(0);
    request.createTime = createTime.value_or(QString());
    return SaveResult::Saved;
}

SaveResult ReadUserUpdate(const NamedValues& values, UserUpdateRequest& request) {
    const std::optional<int32_t> userId = longField(values, u"FUserID"_s);
    if (!userId) {
        return SaveResult::MissingField;
    }
    // Unlike ReadNewUser, request is filled as fields are read, so on an answer other than Saved
    // it holds a partly read update and must not be used.
    request.userId = *userId;
    request.safeMode = longField(values, u"FSafeMode"_s);
    request.storedForm = bareText(values, u"FPassword"_s);
    request.description = quotedText(values, u"FDescription"_s);
    request.forbidden = integerField(values, u"FForbidden"_s);
    request.acctAuth = integerField(values, u"FAcctAuth"_s);
    request.lastUpdatedUser = longField(values, u"FLastUpdatedUser"_s);
    request.lastUpdatedTime = quotedText(values, u"FLastUpdatedTime"_s);
    request.version = longField(values, u"FVersion"_s);
    const std::optional<int16_t> unlock = integerField(values, u"FUnlock"_s);
    // Computed before the range check: FUnlock = 2 sets unlock, but the call then answers
    // ValueOutOfRange.
    request.unlock = unlock.value_or(0) != 0;
    if (!isFlag(unlock) || !isSafeMode(request.safeMode) || !isFlag(request.forbidden) ||
        !isFlag(request.acctAuth)) {
        return SaveResult::ValueOutOfRange;
    }
    // Disabling the built-in administrator could leave nobody able to manage users.
    if (request.userId == kAdministratorId && request.forbidden.value_or(0) != 0) {
        // Only a given non-zero FForbidden gets here; 0 or an absent FForbidden on the
        // administrator passes.
        return SaveResult::AdministratorLocked;
    }
    return SaveResult::Saved;
}

GrantRequest ReadGrant(const NamedValues& values) {
    GrantRequest grant;
    // Missing required fields raise InvalidValue here instead of answering a SaveResult.
    grant.userId = required(longField(values, u"FUserID"_s), u"FUserID"_s);
    grant.objectId = required(longField(values, u"FObjectID"_s), u"FObjectID"_s);
    grant.accessMask = required(longField(values, u"FAccessMask"_s), u"FAccessMask"_s);
    grant.acctAuth = integerField(values, u"FAcctAuth"_s).value_or(0);
    // FAcctID has no range check beyond CInt's 16-bit conversion.
    grant.acctId = integerField(values, u"FAcctID"_s).value_or(0);
    grant.version = longField(values, u"FVersion"_s);
    // Checked after defaulting, so an absent FAcctAuth passes as 0.
    if (!isFlag(grant.acctAuth)) {
        throw StoreFailure(StoreError::InvalidValue,
                           u"字段的值只能是 0 或 1"_s + u"：FAcctAuth = %1"_s.arg(grant.acctAuth));
    }
    return grant;
}

}  // namespace orb::store
