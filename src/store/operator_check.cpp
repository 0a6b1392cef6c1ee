#include "store/operator_check.h"

#include "store/store_codes.h"
#include "store/store_sql.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

StoreOperator RequireOperator(Connection& connection, int32_t operatorId, UserRight right) {
    StoreOperator op;
    op.id = operatorId;
    const auto row = connection.prepare(sql::kSelectOperator, {int64_t(op.id)});
    if (!row->step()) {
        throw StoreFailure(StoreError::NotPermitted,
                           u"操作员不是现有的用户，未做任何更改"_s + u"：%1"_s.arg(op.id));
    }
    op.name = row->text(0);
    op.mask = int32_t(row->integer(2));
    const QString who = u"'%1' (%2)"_s.arg(op.name).arg(op.id);
    if (row->integer(1) != 0) {
        throw StoreFailure(StoreError::NotPermitted,
                           u"操作员已被停用，未做任何更改"_s + u"："_s + who);
    }
    if (!op.holds(right)) {
        throw StoreFailure(
            StoreError::NotPermitted,
            (right == UserRight::ManageUsers
                 ? u"操作员没有“用户维护”权限（“系统管理”对象的位 128），未做任何更改"_s
                 : u"操作员没有“用户授权”权限（“系统管理”对象的位 256），未做任何更改"_s) +
                u"："_s + who);
    }
    return op;
}

int32_t UserRightsMask(Connection& connection, int64_t userId) {
    const auto row = connection.prepare(sql::kSelectUserRightsMask, {userId});
    return row->step() ? int32_t(row->integer(0)) : 0;
}

}  // namespace orb::store
