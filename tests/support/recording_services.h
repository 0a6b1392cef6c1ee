#pragma once

#include <functional>

#include <QHash>
#include <QList>
#include <QStringList>

#include "component/service_contract.h"

namespace orb::test {

// One call a fake service received: the member's name and its arguments as they arrived
// (a NamedValues argument is recorded as the object).
struct RecordedCall {
    QString member;
    QList<Variant> arguments;

    bool operator==(const RecordedCall&) const = default;
};

// The calls the fake services of one test received, in order, across both services.
class CallLog {
public:
    void record(QString member, QList<Variant> arguments);
    const QList<RecordedCall>& calls() const { return m_calls; }
    QStringList members() const;
    qsizetype count(const QString& member) const;
    void clear() { m_calls.clear(); }

private:
    QList<RecordedCall> m_calls;
};

// What a fake member answers: a function of the arguments it received, so a test can
// answer per argument or raise an error.
using Answer = std::function<Variant(QList<Variant>& arguments)>;

Answer answerWith(Variant value);
Answer raiseError(int number, QString description);

// VTSUsrMgr.cUser that records every call and answers what the test set (Empty by
// default; recordsets: an empty reference by default).
class RecordingUserService : public UserService {
public:
    explicit RecordingUserService(std::shared_ptr<CallLog> log) : m_log(std::move(log)) {}

    // Sets the answer for a member by name.
    void answer(const QString& member, Answer answer) {
        m_answers.insert(member, std::move(answer));
    }
    void clearAnswers() { m_answers.clear(); }

    // The operator the component bound: kept, not logged, since every call binds it.
    void BindOperator(int32_t lOperatorID) override { m_boundOperator = lOperatorID; }
    int32_t boundOperator() const { return m_boundOperator; }

    RecordsetPtr GetUsers(int32_t& lUserID, QString& strUserName) override;
    RecordsetPtr GetUsers(int32_t& lUserID) override;
    RecordsetPtr GetUserPurview(int32_t& lUserID, int32_t& lObjectID) override;
    Variant DeleteUser(int32_t& lUserID) override;
    Variant NewUser(NamedValuesPtr& oUserInfo) override;
    Variant UpdateUser(NamedValuesPtr& oUserInfo) override;
    Variant UpdateDB() override;
    Variant chkUserName(QString& strUserName) override;
    Variant SaveUserPurview(NamedValuesPtr& oPurview) override;
    Variant VerifyPassword(QString& strUserName, QString& strStoredForm) override;
    Variant CheckPassword(QString& strUserName, QString& strStoredForm) override;
    RecordsetPtr GetOperatorRights(int32_t& lUserID) override;

private:
    Variant call(const QString& member, QList<Variant> arguments);
    RecordsetPtr callForRecordset(const QString& member, QList<Variant> arguments);

    std::shared_ptr<CallLog> m_log;
    QHash<QString, Answer> m_answers;
    int32_t m_boundOperator = 0;
};

// VTSUsrMgr.cObject that records every call.
class RecordingObjectService : public ObjectService {
public:
    explicit RecordingObjectService(std::shared_ptr<CallLog> log) : m_log(std::move(log)) {}

    void answer(const QString& member, Answer answer) {
        m_answers.insert(member, std::move(answer));
    }

    RecordsetPtr GetObjects() override;
    RecordsetPtr GetPurviews(int32_t lObjectID) override;

private:
    std::shared_ptr<CallLog> m_log;
    QHash<QString, Answer> m_answers;
};

}  // namespace orb::test
