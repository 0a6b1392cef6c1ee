#pragma once

// The values a user save sends to the user service, built in one place for the user
// properties dialog and the host's add-user and set-user commands.

#include <cstdint>
#include <optional>

#include <QDateTime>
#include <QString>

#include "component/service_contract.h"

namespace orb {

// Login methods, stored as FSafeMode.
enum class LoginMethod : int32_t { Password = 0, Token = 1, SmartKey = 2 };

struct NewUserInput {
    QString name;  // as typed; trimmed here
    LoginMethod loginMethod = LoginMethod::Password;
    QString password;  // as typed; trimmed and encoded here for the password method
    QString description;
    bool forbidden = false;
    bool acctAuth = false;
    int32_t creator = 0;
    QDateTime now;
};

struct UserUpdateInput {
    int32_t userID = 0;
    LoginMethod loginMethod = LoginMethod::Password;
    // The password box's text and the value read from the store when the user was loaded:
    // the password is sent only when the trimmed text differs from that value.
    QString password;
    QString passwordTag;
    QString description;
    bool forbidden = false;
    int32_t lastUpdatedUser = 0;
    QDateTime now;
    // The version of the user that was read (FVersion), when the service gave one: the
    // update is then made only if nobody changed the user since.
    std::optional<int32_t> version;
};

// What a script changes of a user: only what it names. Everything else stays as stored by the
// time the change is made, so a value read earlier can never undo another administrator's
// change.
struct UserChange {
    int32_t userID = 0;
    std::optional<LoginMethod> loginMethod;
    std::optional<QString> password;  // as typed; trimmed and encoded here
    std::optional<QString> description;
    std::optional<bool> forbidden;
    bool unlock = false;  // clears the user's failed password checks (FUnlock)
    int32_t lastUpdatedUser = 0;
    QDateTime now;
};

// A text as the service reads a text literal: in single quotes, an inner quote doubled.
QString QuotedLiteral(const QString& text);

// New Q7Util.NamedValues objects filled in the order the service expects:
// FName, FType, FSafeMode, FPassword, FDescription, FForbidden, FAcctAuth, FCreator, FcreateTime
NamedValuesPtr BuildNewUserValues(const NewUserInput& input);
// FUserID, FSafeMode, [FPassword], FDescription, FForbidden, FLastUpdatedUser, FLastUpdatedTime,
// [FVersion]
NamedValuesPtr BuildUpdateUserValues(const UserUpdateInput& input);
// FUserID, then only what the change names, then FLastUpdatedUser, FLastUpdatedTime. A token
// login keeps no password: switching to one stores the empty text.
NamedValuesPtr BuildUserChangeValues(const UserChange& change);

}  // namespace orb
