/*
 * Builds the NamedValues that NewUser and UpdateUser send: the full field set for a new user, the
 * dialog's set for an update, or only the fields a UserChange sets. Text goes as quoted literals,
 * flags as 16-bit 0 or 1, and the login method as a 32-bit FSafeMode. Passwords are trimmed and
 * encoded, or sent empty for logins that do not use a password.
 */
#include "component/user_info_values.h"

#include "automation/object_factory.h"
#include "component/prog_ids.h"
#include "text/password_encoding.h"
#include "text/space_trim.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

// Token logins keep no password; the password method stores the encoded, trimmed text.
QString passwordValue(LoginMethod method, const QString& password) {
    return method == LoginMethod::Password ? EncodePassword(TrimSpaces(password)) : QString();
}

}  // namespace

// For example, O'Brien becomes 'O''Brien'.
QString QuotedLiteral(const QString& text) {
    // Doubling keeps a pasted quote from ending the literal early.
    QString inner = text;
    inner.replace(u'\'', u"''"_s);
    return u'\'' + inner + u'\'';
}

NamedValuesPtr BuildNewUserValues(const NewUserInput& input) {
    auto values = CreateObjectAs<NamedValues>(progid::NamedValues);
    // The name is trimmed before quoting, so spaces around it never reach the store.
    values->Add(u"FName"_s, QuotedLiteral(TrimSpaces(input.name)));
    values->Add(u"FType"_s, u"'u'"_s);
    values->Add(u"FSafeMode"_s, static_cast<int32_t>(input.loginMethod));
    values->Add(u"FPassword"_s, passwordValue(input.loginMethod, input.password));
    values->Add(u"FDescription"_s, QuotedLiteral(input.description));
    values->Add(u"FForbidden"_s, int16_t(input.forbidden ? 1 : 0));
    values->Add(u"FAcctAuth"_s, int16_t(input.acctAuth ? 1 : 0));
    values->Add(u"FCreator"_s, input.creator);
    values->Add(u"FcreateTime"_s, QuotedLiteral(FormatGeneralDate(input.now)));
    return values;
}

NamedValuesPtr BuildUpdateUserValues(const UserUpdateInput& input) {
    auto values = CreateObjectAs<NamedValues>(progid::NamedValues);
    values->Add(u"FUserID"_s, input.userID);
    values->Add(u"FSafeMode"_s, static_cast<int32_t>(input.loginMethod));
    if (input.loginMethod != LoginMethod::Password) {
        values->Add(u"FPassword"_s, QString());
    } else if (const QString typed = TrimSpaces(input.password); typed != input.passwordTag) {
        values->Add(u"FPassword"_s, EncodePassword(typed));
    }
    values->Add(u"FDescription"_s, QuotedLiteral(input.description));
    values->Add(u"FForbidden"_s, int16_t(input.forbidden ? 1 : 0));
    values->Add(u"FLastUpdatedUser"_s, input.lastUpdatedUser);
    values->Add(u"FLastUpdatedTime"_s, QuotedLiteral(FormatGeneralDate(input.now)));
    // FVersion goes only when the row had one, and it is what lets the service answer
    // ChangedMeanwhile.
    if (input.version) {
        values->Add(u"FVersion"_s, *input.version);
    }
    return values;
}

NamedValuesPtr BuildUserChangeValues(const UserChange& change) {
    auto values = CreateObjectAs<NamedValues>(progid::NamedValues);
    values->Add(u"FUserID"_s, change.userID);
    if (change.loginMethod) {
        values->Add(u"FSafeMode"_s, static_cast<int32_t>(*change.loginMethod));
    }
    // A login method other than Password always sends an empty password, even when change.password
    // is set; otherwise a given password is encoded.
    if (change.loginMethod && *change.loginMethod != LoginMethod::Password) {
        values->Add(u"FPassword"_s, QString());
    } else if (change.password) {
        values->Add(u"FPassword"_s, EncodePassword(TrimSpaces(*change.password)));
    }
    if (change.description) {
        values->Add(u"FDescription"_s, QuotedLiteral(*change.description));
    }
    if (change.forbidden) {
        values->Add(u"FForbidden"_s, int16_t(*change.forbidden ? 1 : 0));
    }
    // FUnlock is only ever sent as 1; an unlock left unset adds no field at all.
    if (change.unlock) {
        values->Add(u"FUnlock"_s, int16_t(1));
    }
    values->Add(u"FLastUpdatedUser"_s, change.lastUpdatedUser);
    values->Add(u"FLastUpdatedTime"_s, QuotedLiteral(FormatGeneralDate(change.now)));
    return values;
}

}  // namespace orb
