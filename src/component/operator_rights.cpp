/*
 * Turns OperatorRights into the single-row recordset the user service answers GetOperatorRights
 * with, and reads such an answer back. The row, the column list and the reader all use the same
 * name constants, so writer and reader agree on the fields. OneRow serves the row for the writing
 * side.
 */
#include "component/operator_rights.h"

#include <utility>

#include "automation/runtime_error.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

const QString kActingRefusal = u"FActingRefusal"_s;
const QString kManageUsers = u"FManageUsers"_s;
const QString kManageRefusal = u"FManageRefusal"_s;
const QString kAuthorizeUsers = u"FAuthorizeUsers"_s;
const QString kAuthorizeRefusal = u"FAuthorizeRefusal"_s;
const QString kChangesUserRights = u"FChangesUserRights"_s;
const QString kChangeUser = u"FChangeUser"_s;
const QString kChangeUserRefusal = u"FChangeUserRefusal"_s;

// One row of named values, read once.
class OneRow final : public Recordset {
public:
    // Holds the named values for the one row; nothing is read until fields or movenext is called.
    explicit OneRow(QList<std::pair<QString, Variant>> fields) : m_fields(std::move(fields)) {}

    // EOF only after one movenext, so a loop of "while not EOF, read, movenext" sees exactly one
    // row.
    bool isEOF() const override { return m_read; }
    Variant fields(const QString& name) const override {
        if (!m_read) {
            // When names repeat, the first pair with the name wins.
            for (const auto& [field, value] : m_fields) {
                if (field == name) {
                    return value;
                }
            }
        }
        // An unknown name before the move gives InvalidProcedureCall; any read after the move
        // gives NoCurrentRecord.
        throw AutomationError(m_read ? ErrorNumber::NoCurrentRecord
                                     : ErrorNumber::InvalidProcedureCall);
    }
    void movenext() override {
        // A second movenext throws, because there is no row to move past.
        if (m_read) {
            throw AutomationError(ErrorNumber::NoCurrentRecord);
        }
        m_read = true;
    }

private:
    QList<std::pair<QString, Variant>> m_fields;
    bool m_read = false;
};

}  // namespace

RecordsetPtr OperatorRightsRow(const OperatorRights& rights) {
    return std::make_shared<OneRow>(QList<std::pair<QString, Variant>>{
        {kActingRefusal, rights.actingRefusal},
        {kManageUsers, rights.manageUsers},
        {kManageRefusal, rights.manageRefusal},
        {kAuthorizeUsers, rights.authorizeUsers},
        {kAuthorizeRefusal, rights.authorizeRefusal},
        {kChangesUserRights, rights.changesUserRightsEntries},
        {kChangeUser, rights.changeUser},
        {kChangeUserRefusal, rights.changeUserRefusal},
    });
}

const QStringList& OperatorRightsColumns() {
    // Built once and kept for the program's life, so the returned reference stays valid; its order
    // matches the row OperatorRightsRow builds.
    static const QStringList columns{kActingRefusal,  kManageUsers,      kManageRefusal,
                                     kAuthorizeUsers, kAuthorizeRefusal, kChangesUserRights,
                                     kChangeUser,     kChangeUserRefusal};
    return columns;
}

OperatorRights ReadOperatorRights(const RecordsetPtr& answer) {
    OperatorRights rights;
    // With no answer or no row, every flag stays false and every refusal carries the same
    // sentence, so mayAct() is false and nothing is offered.
    if (!answer || answer->isEOF()) {
        rights.actingRefusal = u"用户服务没有答复操作员的权限"_s;
        rights.manageRefusal = rights.authorizeRefusal = rights.changeUserRefusal =
            rights.actingRefusal;
        return rights;
    }
    // Reads the current row only; the answer is not advanced.
    const auto text = [&](const QString& name) { return CStr(answer->fields(name)); };
    rights.actingRefusal = text(kActingRefusal);
    rights.manageUsers = CBool(answer->fields(kManageUsers));
    rights.manageRefusal = text(kManageRefusal);
    rights.authorizeUsers = CBool(answer->fields(kAuthorizeUsers));
    rights.authorizeRefusal = text(kAuthorizeRefusal);
    rights.changesUserRightsEntries = CBool(answer->fields(kChangesUserRights));
    rights.changeUser = CBool(answer->fields(kChangeUser));
    rights.changeUserRefusal = text(kChangeUserRefusal);
    return rights;
}

}  // namespace orb
