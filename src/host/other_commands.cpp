// grants, update-db, verify-password, encode-password, and the dispatcher

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "automation/runtime_error.h"
#include "component/component_state.h"
#include "host/host_commands.h"
#include "host/host_commands_impl.h"
#include "host/text_table.h"
#include "i18n/language.h"
#include "text/password_encoding.h"
#include "text/space_trim.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

namespace {

// When there is no recordset or no row for this user and object, the mask is 0, which means
// nothing is granted.
int32_t grantMask(UserMgrClient& mgr, int32_t userID, int32_t objectID) {
    const RecordsetPtr grant = mgr.GetUserPurview(userID, objectID);
    return grant && !grant->isEOF() ? CLng(grant->fields(u"FAccessMask"_s)) : 0;
}

struct ObjectEntry {
    int32_t id;
    QString name;
};

// With only set, the listing keeps just that object, and an id that matches no object is refused
// below.
QList<ObjectEntry> objectsToShow(const std::optional<int32_t>& only) {
    QList<ObjectEntry> objects;
    const RecordsetPtr rows = GetObjectService()->GetObjects();
    // A null recordset ends the loop at once, leaving the list empty.
    for (; rows && !rows->isEOF(); rows->movenext()) {
        const int32_t id = CLng(rows->fields(u"FObjectID"_s));
        if (!only || *only == id) {
            objects.append({id, CStr(rows->fields(u"FName"_s))});
        }
    }
    // Without this check, an unknown --object id would give an empty listing instead of an error.
    if (only && objects.isEmpty()) {
        throw CommandRefused{u"no permission object %1"_s.arg(*only)};
    }
    return objects;
}

}  // namespace

int RunGrants(const HostOptions& options, CommandContext& context, QTextStream& out) {
    const UserRow user = FindUser(context.mgr, TargetUser(options));
    QJsonArray json;
    QList<QStringList> table;
    for (const ObjectEntry& object : objectsToShow(options.objectID)) {
        // Each object is asked separately, so a listing of n objects makes n grant queries and n
        // entry queries.
        const int32_t mask = grantMask(context.mgr, user.id, object.id);
        QJsonArray granted;
        QStringList names;
        const RecordsetPtr entries = GetObjectService()->GetPurviews(object.id);
        for (; entries && !entries->isEOF(); entries->movenext()) {
            // An entry is granted when every bit of its own mask is in the grant.
            const int32_t entryMask = CLng(entries->fields(u"FAccessMask"_s));
            // For example, grant mask 6 (binary 110) grants an entry of mask 2 but not an entry of
            // mask 3. An entry whose mask is 0 always counts as granted.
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
        // The table row carries the same facts as the JSON object, with the granted names joined
        // by commas.
        table << QStringList{QString::number(object.id), object.name, QString::number(mask),
                             names.join(u", "_s)};
    }
    if (options.json) {
        out << QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
    } else {
        PrintTable(out, {u"object"_s, u"name"_s, u"mask"_s, u"granted entries"_s}, table);
    }
    return kExitOk;
}

int RunUpdateDb(UserMgrClient& mgr, QTextStream& out) {
    // A false answer from UpdateDB becomes a refusal, which RunCommand reports with the refused
    // exit status.
    if (!mgr.UpdateDB()) {
        throw CommandRefused{u"the store answered that it could not be brought up to date"_s};
    }
    out << u"the store is up to date\n"_s;
    return kExitOk;
}

int RunVerifyPassword(const HostOptions& options, QIODevice& in, QTextStream& err) {
    // The user name is the command's first positional argument.
    QString name = options.arguments.at(0);
    // Trimmed as every save trims it.
    QString storedForm = EncodePassword(TrimSpaces(ReadPasswordFromStdin(in)));
    // The check compares the stored form, so the password is encoded exactly as a save encodes it
    // before it is compared.
    const auto check =
        static_cast<PasswordCheck>(CInt(GetUserService()->CheckPassword(name, storedForm)));
    QString reason;
    switch (check) {
        case PasswordCheck::Matches:
            return kExitOk;
        case PasswordCheck::UnknownUser:
        case PasswordCheck::Mismatch:
            // The same words either way, as login programs say it.
            reason = u"the user name or the password is wrong"_s;
            break;
        case PasswordCheck::NoPassword:
            // This message tells the user which command sets a first password.
            reason =
                u"user '%1' has no password set yet: set one with set-user %1 "
                u"--password-stdin"_s.arg(name);
            break;
        case PasswordCheck::Disabled:
            reason = u"user '%1' is disabled"_s.arg(name);
            break;
        case PasswordCheck::NotPasswordLogin:
            reason = u"user '%1' does not log in with a password"_s.arg(name);
            break;
    }
    err << u"orb-usermgr: "_s << reason << u'\n';
    return kExitRefused;
}

int RunEncodePassword(QTextStream& out, QIODevice& in) {
    out << EncodePassword(ReadPasswordFromStdin(in)) << u'\n';
    return kExitOk;
}

int RunCommand(const HostOptions& options, QTextStream& out, QTextStream& err, QIODevice& in) {
    const QString& command = options.command;
    // Any error raised while running verify-password gives kExitVerifyError, so a script can tell
    // a failure to check apart from a wrong password, which gives kExitRefused.
    const int errorExit = command == u"verify-password"_s ? kExitVerifyError : kExitRefused;
    try {
        // verify-password and encode-password run before the component object is created, so they
        // need no logged-in operator.
        if (command == u"verify-password"_s) {
            return RunVerifyPassword(options, in, err);
        }
        if (command == u"encode-password"_s) {
            return RunEncodePassword(out, in);
        }
        // As a business application does: the component by ProgID, then who is logged in.
        UserMgrClient mgr;
        mgr.UserID(options.userID);
        // The layout, not the users: an older store answers nothing else until it is updated,
        // so whoever may write the store may update it.
        if (command == u"update-db"_s) {
            return RunUpdateDb(mgr, out);
        }
        // Every command below this point first has its operator checked; a refusal throws into the
        // CommandRefused handler.
        CommandContext context{mgr, CheckOperator(mgr, options.userID)};
        if (command == u"users"_s) {
            return RunUsers(options, context, out);
        }
        if (command == u"add-user"_s) {
            return RunAddUser(options, context, out, in);
        }
        if (command == u"set-user"_s) {
            return RunSetUser(options, context, out, in);
        }
        if (command == u"delete-user"_s) {
            return RunDeleteUser(options, context, out);
        }
        if (command == u"grants"_s) {
            return RunGrants(options, context, out);
        }
        // A name the dispatcher does not know is reported as a usage error rather than a refusal.
        err << u"orb-usermgr: unknown command '%1'\n"_s.arg(command);
        return kExitUsage;
    } catch (const CommandRefused& refused) {
        err << u"orb-usermgr: "_s << refused.message << u'\n';
    } catch (const AutomationError& error) {
        // An automation error's description is turned into English text before it is printed.
        err << u"orb-usermgr: "_s << GetErrorText(error.description(), u"en"_s) << u'\n';
    }
    // Both kinds of failure end with the same exit status, chosen above according to the command.
    return errorExit;
}

}  // namespace orb::host
