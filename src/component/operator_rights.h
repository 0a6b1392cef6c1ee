#pragma once

// What an operator may do over users, as the user service answers it (GetOperatorRights):
// the service decides it by the rules it checks every change by, and the windows and the
// command line grey, hide and refuse by the answer alone. Both halves of the answer's row are
// here, so the service that writes it and the callers that read it agree on its fields.

#include <QString>
#include <QStringList>

#include "component/service_contract.h"

namespace orb {

struct OperatorRights {
    // Why the operator cannot act at all (no such user, disabled); empty when he can.
    QString actingRefusal;
    bool manageUsers = false;     // add, change and delete users
    QString manageRefusal;        // why not: the sentence a change that needs it is refused with
    bool authorizeUsers = false;  // change grants, and read the audit trail
    QString authorizeRefusal;
    // His grant saves change the user-management entries of object 1; for anybody else the
    // service keeps them as stored, and the permission dialog hides them.
    bool changesUserRightsEntries = false;
    // He may change (or delete) the user the answer was asked about: the rights to manage users,
    // and every right over users that user holds.
    bool changeUser = false;
    QString changeUserRefusal;

    bool mayAct() const { return actingRefusal.isEmpty(); }
};

// The answer's one row, as the service sends it.
RecordsetPtr OperatorRightsRow(const OperatorRights& rights);
// The columns of that row, in its order.
const QStringList& OperatorRightsColumns();

// The rights a GetOperatorRights answer gives. An empty answer, or one without a row, gives
// none: a caller that cannot tell what the operator may do offers nothing.
OperatorRights ReadOperatorRights(const RecordsetPtr& answer);

}  // namespace orb
