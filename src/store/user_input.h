#pragma once

// What NewUser, UpdateUser and SaveUserPurview take from the NamedValues they receive.
// Texts that stand for text literals (FName, FType, FDescription, FcreateTime,
// FLastUpdatedTime) arrive in single quotes with inner quotes doubled and are unwrapped;
// FPassword arrives bare and is taken verbatim; numbers are converted as the runtime does.
// A value that cannot be read raises an error naming the field; a request the store refuses
// answers its SaveResult.

#include <cstdint>
#include <optional>

#include <QString>

#include "component/service_contract.h"
#include "component/user_rights.h"
#include "store/store_codes.h"

namespace orb::store {

struct NewUserRequest {
    QString name;
    QString type;  // "u", an ordinary user, unless given
    int32_t safeMode = 0;
    QString storedForm;  // the password's stored form, verbatim; empty for token logins
    QString description;
    int16_t forbidden = 0;
    int16_t acctAuth = 0;
    int32_t creator = 0;
    QString createTime;
};

// Fields left out are not changed.
struct UserUpdateRequest {
    int32_t userId = 0;
    std::optional<int32_t> safeMode;
    std::optional<QString> storedForm;
    std::optional<QString> description;
    std::optional<int16_t> forbidden;
    std::optional<int16_t> acctAuth;
    std::optional<int32_t> lastUpdatedUser;
    std::optional<QString> lastUpdatedTime;
    // FVersion: the version the caller read; given, the update happens only while the row
    // still has it.
    std::optional<int32_t> version;
    // FUnlock: clears the user's failed password checks and any lock they set.
    bool unlock = false;
};

struct GrantRequest {
    int32_t userId = 0;
    int32_t objectId = 0;
    int32_t accessMask = 0;
    int16_t acctAuth = 0;
    int16_t acctId = 0;
    // FVersion: the version of the grant the caller read (0: there was none); given, the
    // grant is saved only while it is still so.
    std::optional<int32_t> version;
};

// FName and FPassword are required; the other fields default as a new user from the dialog
// would have them. The name is kept as given; it is compared by its key (user_name.h).
SaveResult ReadNewUser(const NamedValues& values, NewUserRequest& request);

// FUserID is required. FName, FType, FCreator and FcreateTime are not read: a user's name and
// kind never change, and the creation is history. FVersion is optional.
SaveResult ReadUserUpdate(const NamedValues& values, UserUpdateRequest& request);

// FUserID, FObjectID (which may arrive as text) and FAccessMask are required (an error when
// missing); FAcctAuth and FAcctID default to 0; FVersion is optional.
GrantRequest ReadGrant(const NamedValues& values);

}  // namespace orb::store
