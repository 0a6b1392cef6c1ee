// The contents of a new store: the built-in administrator and the permission catalogue.
// Every name a window shows is written here as it is stored, in Chinese; translations are
// looked up by these texts.

#include "store/seed_catalogue.h"

#include <QDateTime>

#include "automation/variant.h"
#include "store/store_sql.h"
#include "store/user_input.h"
#include "store/user_name.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

const QList<CatalogueObject>& SeedObjects() {
    static const QList<CatalogueObject> objects{
        {1, u"系统管理"_s}, {2, u"基础资料"_s}, {3, u"总账"_s}, {4, u"报表"_s}, {5, u"出纳管理"_s},
    };
    return objects;
}

// Within an object every entry has its own bit, so the sum of the checked entries' masks is
// the grant. Object 1's user management (16) with its children, managing users (128) and
// authorizing them (256), is what the user list reads. Some entries are shown only in some
// editions (object 1's entry 8; object 4's 22, 28, 29, 35, 36, 37) or never by this
// component (the unified-authentication list, the carry-forward, the farm system switch);
// an entry that may be hidden never has children that may be shown.
const QList<CatalogueEntry>& SeedEntries() {
    static const QList<CatalogueEntry> entries{
        {1, 1, 0, u"账套管理"_s, 1},
        {1, 2, 1, u"新建账套"_s, 2},
        {1, 3, 1, u"结转到新账套"_s, 4},
        {1, 4, 0, u"用户管理"_s, 16},
        {1, 5, 4, u"用户维护"_s, 128},
        {1, 6, 4, u"用户授权"_s, 256},
        {1, 7, 0, u"更新统一认证账套列表"_s, 8},
        {1, 8, 0, u"数据备份与恢复"_s, 32},
        {1, 9, 0, u"启用农垦管理系统"_s, 64},
        {1, 10, 0, u"系统参数设置"_s, 512},

        {2, 11, 0, u"会计科目"_s, 1},
        {2, 12, 0, u"币别"_s, 2},
        {2, 13, 0, u"凭证字"_s, 4},
        {2, 14, 0, u"核算项目"_s, 8},
        {2, 15, 14, u"客户"_s, 16},
        {2, 16, 14, u"供应商"_s, 32},
        {2, 17, 14, u"部门"_s, 64},
        {2, 18, 14, u"职员"_s, 128},

        {3, 40, 0, u"凭证处理"_s, 1},
        {3, 41, 40, u"凭证录入"_s, 2},
        {3, 42, 40, u"凭证审核"_s, 4},
        {3, 43, 40, u"凭证过账"_s, 8},
        {3, 44, 0, u"账簿查询"_s, 16},
        {3, 45, 0, u"期末结账"_s, 32},

        {4, 20, 0, u"报表查询"_s, 1},
        {4, 21, 0, u"报表编制"_s, 2},
        {4, 22, 21, u"合并报表"_s, 4},
        {4, 23, 0, u"报表打印"_s, 8},
        {4, 28, 0, u"现金流量表"_s, 16},
        {4, 29, 28, u"现金流量表项目指定"_s, 32},
        {4, 35, 0, u"预算管理"_s, 64},
        {4, 36, 0, u"财务分析"_s, 128},
        {4, 37, 36, u"指标分析"_s, 256},

        {5, 50, 0, u"现金日记账"_s, 1},
        {5, 51, 0, u"银行存款日记账"_s, 2},
        {5, 52, 0, u"银行对账"_s, 4},
        {5, 53, 0, u"支票管理"_s, 8},
    };
    return entries;
}

QString SeedAdministratorName() { return u"admin"_s; }

void SeedStore(Connection& connection) {
    const QString now = FormatGeneralDate(QDateTime::currentDateTime());
    connection.execute(
        sql::kInsertUserWithId,
        {int64_t(kAdministratorId), SeedAdministratorName(), NameKey(SeedAdministratorName()),
         NameSkeleton(SeedAdministratorName()), u"s"_s, u"系统管理员"_s, QString(), int64_t(0),
         int64_t(0), int64_t(0), int64_t(0), now, int64_t(0), QString()});

    int64_t order = 0;
    for (const CatalogueObject& object : SeedObjects()) {
        connection.execute(sql::kInsertObject, {int64_t(object.id), object.name, ++order});
    }
    order = 0;
    for (const CatalogueEntry& entry : SeedEntries()) {
        connection.execute(sql::kInsertPurview,
                           {int64_t(entry.objectId), int64_t(entry.id),
                            entry.parentId == 0 ? SqlValue() : SqlValue(int64_t(entry.parentId)),
                            entry.name, int64_t(entry.accessMask), ++order});
    }
}

}  // namespace orb::store
