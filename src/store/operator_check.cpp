/*
 * Decides what an operator may do over users from the operator's current row and the target's
 * grant, and turns each refusal into a message. An empty message always means permitted.
 * RequireOperator raises on a refusal, and DecideOperatorRights gathers every answer for display.
 */
#include "store/operator_check.h"

#include "store/store_codes.h"
#include "store/store_sql.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

QString who(const StoreOperator& op) { return u"'%1' (%2)"_s.arg(op.name).arg(op.id); }

// Why the operator may not act at all; empty when he may.
QString actingRefusal(const StoreOperator& op) {
    // An unknown id is named by number only, since no name was read.
    if (!op.exists) {
        return u"操作员不是现有的用户"_s + u"：%1"_s.arg(op.id);
    }
    if (op.forbidden) {
        return u"操作员已被停用"_s + u"："_s + who(op);
    }
    return {};
}

}  // namespace

// With no row, the defaults stay: exists false, mask 0, empty name.
StoreOperator LoadOperator(Connection& connection, int32_t operatorId) {
    StoreOperator op;
    op.id = operatorId;
    const auto row = connection.prepare(sql::kSelectOperator, {int64_t(op.id)});
    if (row->step()) {
        op.exists = true;
        op.name = row->text(0);
        op.forbidden = row->integer(1) != 0;
        op.mask = int32_t(row->integer(2));
    }
    return op;
}

QString RightRefusal(const StoreOperator& op, UserRight right) {
    if (QString refusal = actingRefusal(op); !refusal.isEmpty()) {
        return refusal;
    }
    if (op.holds(right)) {
        return {};
    }
    // Named as the permission tree names it; where it lies in the grants is a detail.
    const bool manage = right == UserRight::ManageUsers;
    // Wording and bit follow whether the right is ManageUsers; any other right gets the
    // AuthorizeUsers text.
    return (manage ? u"操作员没有“用户维护”权限"_s : u"操作员没有“用户授权”权限"_s) + u"："_s +
           (manage ? u"“系统管理”对象的位 128"_s : u"“系统管理”对象的位 256"_s) + u"，"_s + who(op);
}

StoreOperator RequireOperator(Connection& connection, int32_t operatorId, UserRight right) {
    StoreOperator op = LoadOperator(connection, operatorId);
    if (const QString refusal = RightRefusal(op, right); !refusal.isEmpty()) {
        throw StoreFailure(StoreError::NotPermitted, refusal);
    }
    return op;
}

QString ActingOnUserRefusal(Connection& connection, const StoreOperator& op, int32_t targetId) {
    // The target's mask is read now; the texts below only explain a refusal.
    if (MayActOnUser(op.id, op.mask, targetId, UserRightsMask(connection, targetId))) {
        return {};
    }
    if (targetId == kAdministratorId) {
        return u"只有系统管理员本人可以更改系统管理员"_s;
    }
    const auto target = connection.prepare(sql::kSelectUserName, {int64_t(targetId)});
    const QString name = target->step() ? target->text(0) : QString();
    return u"操作员没有该用户拥有的全部用户权限，不能更改或删除该用户"_s +
           u"：'%1' (%2)"_s.arg(name).arg(targetId);
}

// Ids alone decide, with no read; the administrator is refused before the operator himself.
QString DeletionRefusal(const StoreOperator& op, int32_t targetId) {
    if (targetId == kAdministratorId) {
        return u"系统管理员不可删除"_s;
    }
    if (targetId == op.id) {
        return u"当前用户不可删除。"_s;
    }
    return {};
}

OperatorRights DecideOperatorRights(Connection& connection, int32_t operatorId, int32_t changesOf) {
    const StoreOperator op = LoadOperator(connection, operatorId);
    OperatorRights rights;
    rights.actingRefusal = actingRefusal(op);
    rights.manageRefusal = RightRefusal(op, UserRight::ManageUsers);
    rights.manageUsers = rights.manageRefusal.isEmpty();
    rights.authorizeRefusal = RightRefusal(op, UserRight::AuthorizeUsers);
    rights.authorizeUsers = rights.authorizeRefusal.isEmpty();
    // Only an operator who may act at all can count as changing these entries.
    rights.changesUserRightsEntries = rights.mayAct() && ChangesUserRightsEntries(op.id);
    // Any change of a user needs the right to manage users first.
    rights.changeUserRefusal = rights.manageRefusal;
    // With changesOf 0, changeUserRefusal stays the manage refusal; with a target, an operator who
    // may manage gets the target check instead.
    if (rights.manageUsers && changesOf != 0) {
        rights.changeUserRefusal = ActingOnUserRefusal(connection, op, changesOf);
    }
    rights.changeUser = rights.changeUserRefusal.isEmpty();
    return rights;
}

// ORs every entry row's bits; no rows give 0.
int32_t UserRightsEntryBits(Connection& connection) {
    const auto row = connection.prepare(
        sql::kSelectEntryBitsUnder, {int64_t(kUserRightsObject), int64_t(kUserManagementEntry)});
    int32_t bits = 0;
    while (row->step()) {
        bits |= int32_t(row->integer(0));
    }
    return bits;
}

int32_t UserRightsMask(Connection& connection, int64_t userId) {
    const auto row = connection.prepare(sql::kSelectUserRightsMask, {userId});
    return row->step() ? int32_t(row->integer(0)) : 0;
}

}  // namespace orb::store
