#include "host/operator_rights.h"

#include "host/command_support.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

Operator CheckOperator(UserMgrClient& mgr, int32_t id) {
    const std::optional<UserRow> user = UserWithId(mgr, id);
    if (!user) {
        throw CommandRefused{
            u"--user %1: no user has this id; the operator must be an "
            u"existing user"_s.arg(id)};
    }
    if (user->forbidden) {
        throw CommandRefused{
            u"--user %1: user '%2' is disabled and cannot act as operator"_s.arg(id).arg(
                user->name)};
    }
    Operator op{user->id, user->name, 0};
    if (!op.isAdministrator()) {
        // The rights are the grant for account set 0, which the service answers first.
        const RecordsetPtr grant = mgr.GetUserPurview(id, kUserRightsObject);
        op.mask = grant && !grant->isEOF() && CLng(grant->fields(u"FAcctID"_s)) == kUserRightsLedger
                      ? CLng(grant->fields(u"FAccessMask"_s))
                      : 0;
    }
    return op;
}

void RequireRight(const Operator& op, OperatorRight right) {
    if (op.has(right)) {
        return;
    }
    const QString what = right == OperatorRight::ManageUsers
                             ? u"the right to manage users (bit 128 on object 1)"_s
                             : u"the right to authorize users (bit 256 on object 1)"_s;
    throw CommandRefused{
        u"operator '%1' (id %2) lacks %3; nothing was changed"_s.arg(op.name).arg(op.id).arg(what)};
}

}  // namespace orb::host
