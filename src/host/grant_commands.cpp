// grants: a user's permissions, object by object

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "automation/runtime_error.h"
#include "component/component_state.h"
#include "host/host_commands.h"
#include "host/text_table.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

namespace {

int32_t grantMask(UserMgrClient& mgr, int32_t userID, int32_t objectID) {
    const RecordsetPtr grant = mgr.GetUserPurview(userID, objectID);
    return grant && !grant->isEOF() ? CLng(grant->fields(u"FAccessMask"_s)) : 0;
}

struct ObjectEntry {
    int32_t id;
    QString name;
};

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

int RunGrants(const HostOptions& options, CommandSession& session) {
    UserMgrClient& mgr = session.component();
    const UserRow user = FindUser(mgr, TargetUser(options));
    QJsonArray json;
    QList<QStringList> table;
    for (const ObjectEntry& object : objectsToShow(options.objectID)) {
        const int32_t mask = grantMask(mgr, user.id, object.id);
        QJsonArray granted;
        QStringList names;
        const RecordsetPtr entries = GetObjectService()->GetPurviews(object.id);
        for (; entries && !entries->isEOF(); entries->movenext()) {
            // An entry is granted when every bit of its own mask is in the grant.
            const int32_t entryMask = CLng(entries->fields(u"FAccessMask"_s));
            if ((mask & entryMask) != entryMask) {
                continue;
            }
            const int32_t id = CLng(entries->fields(u"FPurviewID"_s));
            const QString name = CStr(entries->fields(u"FName"_s));
            granted.append(QJsonObject{{u"FPurviewID"_s, id}, {u"FName"_s, name}});
            names << name;
        }
        json.append(QJsonObject{{u"FObjectID"_s, object.id},
                                {u"FName"_s, object.name},
                                {u"FAccessMask"_s, mask},
                                {u"granted"_s, granted}});
        table << QStringList{QString::number(object.id), object.name, QString::number(mask),
                             names.join(u", "_s)};
    }
    if (options.json) {
        session.out << QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
    } else {
        PrintTable(session.out, {u"object"_s, u"name"_s, u"mask"_s, u"granted entries"_s}, table);
    }
    return kExitOk;
}

}  // namespace orb::host
