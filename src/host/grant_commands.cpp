// grants: a user's permissions, object by object

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "automation/runtime_error.h"
#include "component/component_state.h"
#include "component/user_rights.h"
#include "host/host_commands.h"
#include "host/text_table.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

namespace {

// The user's grants on the object, one per account set, account set 0 first; an object the
// user holds nothing on shows as account set 0 with no bits.
QList<std::pair<int32_t, int32_t>> grantsByLedger(UserMgrClient& mgr, int32_t userID,
                                                  int32_t objectID) {
    // Rows come in the order the recordset returns them; nothing here sorts them.
    QList<std::pair<int32_t, int32_t>> grants;
    for (const RecordsetPtr rows = mgr.GetUserPurview(userID, objectID); rows && !rows->isEOF();
         rows->movenext()) {
        grants.append({CLng(rows->fields(u"FAcctID"_s)), CLng(rows->fields(u"FAccessMask"_s))});
    }
    // Makes every object produce at least one row of output, even when the user holds nothing on
    // it.
    if (grants.isEmpty()) {
        grants.append({kUserRightsLedger, 0});
    }
    return grants;
}

struct Entry {
    int32_t id;
    QString name;
    int32_t mask;
};

// Each permission entry of the object, together with the bits that make it up.
QList<Entry> entriesOf(int32_t objectID) {
    QList<Entry> entries;
    for (const RecordsetPtr rows = GetObjectService()->GetPurviews(objectID);
         rows && !rows->isEOF(); rows->movenext()) {
        entries.append({CLng(rows->fields(u"FPurviewID"_s)), CStr(rows->fields(u"FName"_s)),
                        CLng(rows->fields(u"FAccessMask"_s))});
    }
    return entries;
}

struct ObjectEntry {
    int32_t id;
    QString name;
};

// Without --object this returns every object, or an empty list when there are none. A named object
// that does not exist is refused, rather than producing an empty table.
QList<ObjectEntry> objectsToShow(const std::optional<int32_t>& only) {
    QList<ObjectEntry> objects;
    const RecordsetPtr rows = GetObjectService()->GetObjects();
    for (; rows && !rows->isEOF(); rows->movenext()) {
        const int32_t id = CLng(rows->fields(u"FObjectID"_s));
        if (!only || *only == id) {
            objects.append({id, CStr(rows->fields(u"FName"_s))});
        }
    }
    if (only && objects.isEmpty()) {
        throw CommandRefused{u"no permission object %1"_s.arg(*only)};
    }
    return objects;
}

}  // namespace

// Builds the JSON array and the table rows in the same pass, one per object and ledger, and then
// prints only one of them depending on --json.
int RunGrants(const HostOptions& options, CommandSession& session) {
    UserMgrClient& mgr = session.component();
    const UserRow user = FindUser(mgr, TargetUser(options));
    QJsonArray json;
    QList<QStringList> table;
    for (const ObjectEntry& object : objectsToShow(options.objectID)) {
        const QList<Entry> entries = entriesOf(object.id);
        for (const auto& [ledger, mask] : grantsByLedger(mgr, user.id, object.id)) {
            QJsonArray granted;
            QStringList names;
            for (const Entry& entry : entries) {
                // An entry is granted when every bit of its own mask is in the grant.
                if ((mask & entry.mask) == entry.mask) {
                    granted.append(
                        QJsonObject{{u"FPurviewID"_s, entry.id}, {u"FName"_s, entry.name}});
                    names << entry.name;
                }
            }
            json.append(QJsonObject{{u"FObjectID"_s, object.id},
                                    {u"FName"_s, object.name},
                                    {u"FAcctID"_s, ledger},
                                    {u"FAccessMask"_s, mask},
                                    {u"granted"_s, granted}});
            table << QStringList{QString::number(object.id), object.name, QString::number(ledger),
                                 QString::number(mask), names.join(u", "_s)};
        }
    }
    if (options.json) {
        session.out << QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
    } else {
        PrintTable(session.out,
                   {u"object"_s, u"name"_s, u"ledger"_s, u"mask"_s, u"granted entries"_s}, table);
    }
    return kExitOk;
}

}  // namespace orb::host
