#pragma once

// What the component sends to the middle-tier services and what it relies on in return.
// Arguments the services take by reference are non-const references: the component always
// passes its own copies, so nothing a service does to them is seen by a caller.

#include <memory>

#include <QString>

#include "automation/object.h"
#include "automation/runtime_error.h"
#include "automation/variant.h"

namespace orb {

// The error numbers the user service raises lie in this range; each description is a sentence
// for the person at the window, its details after a full-width colon.
inline constexpr int kServiceErrorFirst = 3100;
inline constexpr int kServiceErrorLast = 3199;
// The one the service raises when the user a change names no longer exists (another
// workstation deleted it meanwhile): a window tells it in one sentence wherever it happens.
inline constexpr int kUnknownUserError = 3116;
// A change whose outcome nobody can tell: the link to the store or to the server broke, or the
// time ran out, after the change was sent. It may have been saved or not.
inline constexpr int kOutcomeUnknownError = 3118;
// What happens on the way to a middle-tier server, above the store's own numbers.
inline constexpr int kServerUnreachableError = 3150;  // not reached, or no answer in time
inline constexpr int kNotSignedInError = 3151;        // no session, or it has ended
inline constexpr int kServerRefusedError = 3152;      // refused the call for another reason

// What NewUser and UpdateUser answer (a 16-bit Integer): Saved, or why nothing was saved.
// A refusal changes nothing in the store.
enum class SaveResult : int16_t {
    Saved = 0,
    NameInUse = 1,            // another user has the name (compared as NameKey compares)
    EmptyName = 2,            // the name is empty or only white space
    InvalidName = 3,          // a control or format character, or an unassigned code point
    MissingField = 4,         // NewUser without FName or FPassword; UpdateUser without FUserID
    UnknownUser = 5,          // UpdateUser for an id no user has
    AdministratorLocked = 6,  // the built-in administrator cannot be disabled
    ValueOutOfRange = 7,      // FSafeMode not 0-2, FForbidden or FAcctAuth not 0/1
    NameTooLong = 8,          // the name has more than the store's limit of characters
    ChangedMeanwhile = 9,     // UpdateUser with FVersion: the user was changed since it was read
};

// What CheckPassword answers (a 16-bit Integer): whether the password lets the user in, and
// if not, why.
enum class PasswordCheck : int16_t {
    Matches = 0,
    Mismatch = 1,          // the password is not the user's
    UnknownUser = 2,       // no user has the name
    NoPassword = 3,        // a password login with no password set yet
    Disabled = 4,          // the user is disabled
    NotPasswordLogin = 5,  // the user logs in with a token or a smart key
};

// One column of the current row, read as rs(name).Value.
struct Field {
    Variant Value;
};

// A forward cursor over the rows a service answers. The component reads the rows in the
// order delivered and never closes it; dropping the reference releases it.
class Recordset : public Object {
public:
    // True when there is no current row. (The member is called EOF by callers that reach it
    // by name; in C++ that name is taken by the standard library's macro.)
    virtual bool isEOF() const = 0;
    // The value of the named column in the current row.
    virtual Variant fields(const QString& name) const = 0;
    virtual void movenext() = 0;

    Field operator()(const QString& name) const { return Field{fields(name)}; }
};
using RecordsetPtr = std::shared_ptr<Recordset>;

// Values stored under field names in the order they were stored, each with its own type.
// Storing a name again replaces its value in place.
class NamedValues : public Object {
public:
    virtual void Add(const QString& name, const Variant& value) = 0;

    virtual int Count() const = 0;
    virtual QString NameAt(int index) const = 0;
    virtual Variant ValueAt(int index) const = 0;
    virtual bool Contains(const QString& name) const = 0;
    // The value stored under the name, or Empty.
    virtual Variant Value(const QString& name) const = 0;
};
using NamedValuesPtr = std::shared_ptr<NamedValues>;

// VTSUsrMgr.cUser. Its calls act for one operator, bound by whoever reaches the service (the
// component binds the logged-in user; a server, the user of a signed-in session); no argument
// of a call names the operator.
class UserService : public Object {
public:
    // The user the calls that follow act for: checked in every change, recorded as its
    // operator in the audit trail.
    virtual void BindOperator(int32_t lOperatorID) = 0;
    // All users for (0, ""); the id alone gives that user's row.
    virtual RecordsetPtr GetUsers(int32_t& lUserID, QString& strUserName) = 0;
    virtual RecordsetPtr GetUsers(int32_t& lUserID) = 0;
    // The first row's FAccessMask is the user's grant on the object; no row, no rights.
    virtual RecordsetPtr GetUserPurview(int32_t& lUserID, int32_t& lObjectID) = 0;
    // Convertible to Boolean: True when the user and the user's grants were deleted.
    virtual Variant DeleteUser(int32_t& lUserID) = 0;
    // 16-bit: 0 when created / updated, anything else when not.
    virtual Variant NewUser(NamedValuesPtr& oUserInfo) = 0;
    virtual Variant UpdateUser(NamedValuesPtr& oUserInfo) = 0;
    // Convertible to Boolean, passed through to the host.
    virtual Variant UpdateDB() = 0;
    // False when the (trimmed, unquoted) name is in use; any other answer lets it pass.
    virtual Variant chkUserName(QString& strUserName) = 0;
    // FUserID, FObjectID, FAccessMask, FAcctAuth, FAcctID; the answer is not examined.
    virtual Variant SaveUserPurview(NamedValuesPtr& oPurview) = 0;
    // For login clients: True when the stored form of a password lets the user in (the
    // user exists, is enabled, logs in by password and it matches). It takes as long for a
    // name nobody has as for a user's, so names cannot be found by timing it.
    virtual Variant VerifyPassword(QString& strUserName, QString& strStoredForm) = 0;
    // The same check, answering a PasswordCheck.
    virtual Variant CheckPassword(QString& strUserName, QString& strStoredForm) = 0;
    // What the bound operator may do over users now, decided by the rules every change is
    // checked by: one row (the fields are listed with OperatorRights, operator_rights.h).
    // lUserID names a user whom the answer says whether the operator may change; 0 for none.
    virtual RecordsetPtr GetOperatorRights(int32_t& lUserID) = 0;

    // The user list a window at a time, in GetUsers(0, "")'s order (by FUserID), for a list
    // too long to read whole. A service that lacks them raises 438 (MemberNotSupported), as a
    // call of a member an object does not have does; its callers then read the whole list.
    // The users with lAfterUserID < FUserID < lBeforeUserID; 0 leaves that side open.
    virtual int32_t CountUsers(int32_t& lAfterUserID, int32_t& lBeforeUserID);
    // Up to lCount users (at most kUserPageLimit) with GetUsers' columns, in list order: those
    // after lFromUserID (0: from the first) once lSkip of them are passed; or, bBackward, those
    // before lFromUserID (0: from the last) once lSkip of them are passed going back.
    virtual RecordsetPtr GetUserPage(int32_t& lFromUserID, bool& bBackward, int32_t& lSkip,
                                     int32_t& lCount);
    // The id of the first user from lFromUserID on, in list order and round to the start, whose
    // name begins with strStart as names compare (case and width aside); 0 when nobody's does.
    virtual int32_t FindUserByName(QString& strStart, int32_t& lFromUserID);
};
// The most users one GetUserPage answers.
inline constexpr int32_t kUserPageLimit = 1000;

inline int32_t UserService::CountUsers(int32_t&, int32_t&) {
    throw AutomationError(ErrorNumber::MemberNotSupported);
}
inline RecordsetPtr UserService::GetUserPage(int32_t&, bool&, int32_t&, int32_t&) {
    throw AutomationError(ErrorNumber::MemberNotSupported);
}
inline int32_t UserService::FindUserByName(QString&, int32_t&) {
    throw AutomationError(ErrorNumber::MemberNotSupported);
}
using UserServicePtr = std::shared_ptr<UserService>;

// VTSUsrMgr.cObject
class ObjectService : public Object {
public:
    // FName, FObjectID in display order.
    virtual RecordsetPtr GetObjects() = 0;
    // FName, FObjectID, FPurviewID, FParentPurviewID, FAccessMask; parents before children.
    virtual RecordsetPtr GetPurviews(int32_t lObjectID) = 0;
};
using ObjectServicePtr = std::shared_ptr<ObjectService>;

}  // namespace orb
