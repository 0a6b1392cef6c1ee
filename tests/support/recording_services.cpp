/*
 * Each fake user-service member copies its arguments into a list, records the call in the shared
 * CallLog and looks up the answer the test set for that member's name; members that return a
 * recordset then turn that answer into a Recordset pointer. The object-service fake records and
 * answers the same way through its own table. Because both fakes share one log, a test sees the
 * calls to both services in the order they came.
 */
#include "support/recording_services.h"

#include "automation/object_factory.h"
#include "automation/runtime_error.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::test {

void CallLog::record(QString member, QList<Variant> arguments) {
    m_calls.append({std::move(member), std::move(arguments)});
}

QStringList CallLog::members() const {
    QStringList names;
    for (const auto& call : m_calls) {
        names << call.member;
    }
    return names;
}

// Rebuilds the whole list of member names on each call, so the cost grows with the number of calls
// logged.
qsizetype CallLog::count(const QString& member) const { return members().count(member); }

Answer answerWith(Variant value) {
    // The value is captured by copy, so every call to the member answers the same Variant whatever
    // its arguments.
    return [value](QList<Variant>&) { return value; };
}

Answer raiseError(int number, QString description) {
    // The explicit Variant return type lets a lambda that only throws still fit Answer.
    return [number, description](QList<Variant>&) -> Variant {
        throw AutomationError(number, description, u"VTSUsrMgr"_s);
    };
}

namespace {

Variant answerFor(const QHash<QString, Answer>& answers, const QString& member,
                  QList<Variant>& arguments) {
    const auto it = answers.constFind(member);
    // A member with no answer set returns an empty Variant.
    return it == answers.cend() ? Variant() : (*it)(arguments);
}

RecordsetPtr asRecordset(const Variant& answer) {
    // An empty answer becomes a null recordset. dynamic_pointer_cast also gives null when the
    // answer holds an object that is not a Recordset.
    if (answer.isEmpty()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<Recordset>(answer.toObject());
}

}  // namespace

Variant RecordingUserService::call(const QString& member, QList<Variant> arguments) {
    // Recorded before answering, so a call whose answer throws is still in the log. record takes
    // its list by value, so what the answer does to arguments does not reach the logged copy.
    m_log->record(member, arguments);
    return answerFor(m_answers, member, arguments);
}

RecordsetPtr RecordingUserService::callForRecordset(const QString& member,
                                                    QList<Variant> arguments) {
    return asRecordset(call(member, std::move(arguments)));
}

RecordsetPtr RecordingUserService::GetUsers(int32_t& lUserID, QString& strUserName) {
    // The reference parameters go into the list as copies, so an answer cannot write back into the
    // caller's variables.
    return callForRecordset(u"GetUsers"_s, {lUserID, strUserName});
}

RecordsetPtr RecordingUserService::GetUsers(int32_t& lUserID) {
    return callForRecordset(u"GetUsers"_s, {lUserID});
}

RecordsetPtr RecordingUserService::GetUserPurview(int32_t& lUserID, int32_t& lObjectID) {
    return callForRecordset(u"GetUserPurview"_s, {lUserID, lObjectID});
}

Variant RecordingUserService::DeleteUser(int32_t& lUserID) {
    return call(u"DeleteUser"_s, {lUserID});
}

Variant RecordingUserService::NewUser(NamedValuesPtr& oUserInfo) {
    // The NamedValues is recorded as the object itself, so a test can read the fields the caller
    // sent.
    return call(u"NewUser"_s, {Variant(oUserInfo)});
}

Variant RecordingUserService::UpdateUser(NamedValuesPtr& oUserInfo) {
    return call(u"UpdateUser"_s, {Variant(oUserInfo)});
}

Variant RecordingUserService::UpdateDB() { return call(u"UpdateDB"_s, {}); }

Variant RecordingUserService::chkUserName(QString& strUserName) {
    return call(u"chkUserName"_s, {strUserName});
}

Variant RecordingUserService::SaveUserPurview(NamedValuesPtr& oPurview) {
    return call(u"SaveUserPurview"_s, {Variant(oPurview)});
}

Variant RecordingUserService::CheckPassword(QString& strUserName, QString& strStoredForm) {
    return call(u"CheckPassword"_s, {strUserName, strStoredForm});
}

RecordsetPtr RecordingUserService::GetOperatorRights(int32_t& lUserID) {
    return callForRecordset(u"GetOperatorRights"_s, {lUserID});
}

Variant RecordingUserService::VerifyPassword(QString& strUserName, QString& strStoredForm) {
    return call(u"VerifyPassword"_s, {strUserName, strStoredForm});
}

RecordsetPtr RecordingObjectService::GetObjects() {
    m_log->record(u"GetObjects"_s, {});
    QList<Variant> arguments;
    // GetObjects has no arguments, but answerFor needs a list it can pass by reference.
    return asRecordset(answerFor(m_answers, u"GetObjects"_s, arguments));
}

RecordsetPtr RecordingObjectService::GetPurviews(int32_t lObjectID) {
    m_log->record(u"GetPurviews"_s, {lObjectID});
    // The id is logged and then passed to the answer in a second list of its own.
    QList<Variant> arguments{lObjectID};
    return asRecordset(answerFor(m_answers, u"GetPurviews"_s, arguments));
}

}  // namespace orb::test
