// Lists every user through cUserMgr.GetUsers(0, "") on the real store (an SQLite file or a
// postgresql:// URI), reading the fields the user list reads (ORB_BENCH_ALL_FIELDS unset:
// FUserID, FName, FDescription, FType) or all twelve, to the end:
// store_bench_list_users LOCATION. Prints a checksum so nothing is skipped.

#include <cstdio>

#include <QCoreApplication>
#include <QTextStream>

#include "automation/variant.h"
#include "component/component_state.h"
#include "component/cusermgr.h"
#include "store/register_store.h"

using namespace Qt::Literals::StringLiterals;

namespace {

#ifdef ORB_BENCH_ALL_FIELDS
const QStringList kFields{u"FUserID"_s,
                          u"FName"_s,
                          u"FType"_s,
                          u"FDescription"_s,
                          u"FPassword"_s,
                          u"FForbidden"_s,
                          u"FSafeMode"_s,
                          u"FAcctAuth"_s,
                          u"FCreator"_s,
                          u"FcreateTime"_s,
                          u"FLastUpdatedUser"_s,
                          u"FLastUpdatedTime"_s};
#else
const QStringList kFields{u"FUserID"_s, u"FName"_s, u"FDescription"_s, u"FType"_s};
#endif

// Something of every value read, so that no read can be left out.
qint64 weigh(const orb::Variant& value) {
    if (const auto* number = std::get_if<int32_t>(&value.storage())) {
        return *number;
    }
    if (const auto* text = std::get_if<QString>(&value.storage())) {
        return text->size();
    }
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 2) {
        std::fputs("usage: store_bench_list_users LOCATION\n", stderr);
        return 2;
    }
    qint64 rows = 0;
    qint64 checksum = 0;
    try {
        orb::store::RegisterStoreServices(app.arguments().at(1));
        orb::cUserMgr manager;
        for (const auto users = manager.GetUsers(0, QString()); !users->isEOF();
             users->movenext()) {
            for (const QString& field : kFields) {
                checksum += weigh(users->fields(field));
            }
            ++rows;
        }
        orb::ReleaseComponentState();
    } catch (const orb::AutomationError& error) {
        QTextStream(stderr) << error.description() << '\n';
        return 1;
    }
    QTextStream(stdout) << rows << " rows, checksum " << checksum << '\n';
    return 0;
}
