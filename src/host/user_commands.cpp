// users, add-user, set-user, delete-user

#include "component/component_state.h"
#include "component/user_info_values.h"
#include "host/command_support.h"
#include "host/host_commands.h"
#include "host/json_text.h"
#include "host/text_table.h"
#include "text/code_page.h"
#include "text/input_rules.h"
#include "text/space_trim.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

namespace {

// The users as one JSON array, one user object to a line, members in a fixed order (the
// order QJsonDocument sorts them in). Each field is written straight from the row, with the
// values ReadUserRow() would give.
void writeUsersJson(const RecordsetPtr& users, QTextStream& out) {
    JsonArrayWriter json(out);
    // Flags are written as an unquoted 1 or 0, whatever Variant CBool is given.
    const auto flag = [](JsonBuffer& to, const Variant& value) {
        to.append(CBool(value) ? '1' : '0');
    };
    // A null recordset writes no objects: the loop does not run, and finish is still called.
    for (; users && !users->isEOF(); users->movenext()) {
        const Recordset& row = *users;
        const int32_t id = CLng(row.fields(u"FUserID"_s));
        json.beginObject();
        // FAcctAuth, FCreator, FLastUpdatedTime, FLastUpdatedUser and FcreateTime are read through
        // OptionalField; the other members come straight from fields().
        flag(json.member("FAcctAuth"), OptionalField(row, u"FAcctAuth"_s));
        AppendJsonValue(json.member("FCreator"), OptionalField(row, u"FCreator"_s));
        JsonBuffer& description = json.member("FDescription");
        const Variant stored = row.fields(u"FDescription"_s);
        // A null description is written as an empty string; only the administrator's passes
        // through DisplayedDescription, and every other one is written as stored.
        if (stored.isNull()) {
            description.append("\"\"");
        } else if (id == kAdministratorId) {
            AppendJsonString(description, DisplayedDescription(id, CStr(stored)));
        } else {
            AppendJsonText(description, stored);
        }
        flag(json.member("FForbidden"), row.fields(u"FForbidden"_s));
        AppendJsonValue(json.member("FLastUpdatedTime"), OptionalField(row, u"FLastUpdatedTime"_s));
        AppendJsonValue(json.member("FLastUpdatedUser"), OptionalField(row, u"FLastUpdatedUser"_s));
        AppendJsonText(json.member("FName"), row.fields(u"FName"_s));
        AppendJsonNumber(json.member("FSafeMode"), CLng(row.fields(u"FSafeMode"_s)));
        AppendJsonText(json.member("FType"), row.fields(u"FType"_s));
        AppendJsonNumber(json.member("FUserID"), id);
        AppendJsonValue(json.member("FcreateTime"), OptionalField(row, u"FcreateTime"_s));
        json.endObject();
    }
    json.finish();
}

// A name as the dialog lets it be typed: allowed keys only, at most 30 bytes.
void checkTypedName(const QString& name) {
    // Checks run in order: empty name, then each character, then length, so the first failing rule
    // is the one reported.
    if (name.isEmpty()) {
        throw CommandRefused{u"the user name is empty"_s};
    }
    for (const QChar c : name) {
        // Each character is converted to its code in the installation code page before
        // IsAllowedKey judges it, so what is allowed follows that code page; the first character
        // refused is named.
        if (!IsAllowedKey(AnsiCharCode(c, InstallationCodePage()))) {
            throw CommandRefused{
                u"the user name may hold letters, digits, '_' and Chinese characters, not '%1'"_s
                    .arg(c)};
        }
    }
    // Both the character count and the byte length from TextByteLength are held to
    // kTypedNameLimit, so characters that take more than one byte reach the limit sooner.
    if (name.size() > kTypedNameLimit || TextByteLength(name) > kTypedNameLimit) {
        throw CommandRefused{u"the user name is longer than %1 bytes"_s.arg(kTypedNameLimit)};
    }
}

void checkDescription(const std::optional<QString>& description) {
    // Counted in UTF-16 units of the QString, not bytes; an absent description always passes.
    if (description && description->size() > kTypedDescriptionLimit) {
        throw CommandRefused{
            u"the description is longer than %1 characters"_s.arg(kTypedDescriptionLimit)};
    }
}

}  // namespace

// With --json the rows go to writeUsersJson; otherwise they go to a table of id, name, type,
// description, disabled and login.
int RunUsers(const HostOptions& options, CommandSession& session) {
    // Written as the rows are read, so a store of any size is listed in the same memory.
    const RecordsetPtr users = session.component().GetUsers();
    if (options.json) {
        writeUsersJson(users, session.out);
        return kExitOk;
    }
    TableWriter table(session.out,
                      {u"id"_s, u"name"_s, u"type"_s, u"description"_s, u"disabled"_s, u"login"_s});
    for (; users && !users->isEOF(); users->movenext()) {
        const UserRow row = ReadUserRow(*users, UserFields::Listed);
        // Disabled shows as yes or no, and the login column is the name LoginMethodName gives for
        // safeMode.
        table.addRow({QString::number(row.id), row.name, row.type, DisplayedDescription(row),
                      row.forbidden ? u"yes"_s : u"no"_s, LoginMethodName(row.safeMode)});
    }
    table.finish();
    return kExitOk;
}

// --id takes precedence over a name; without either, value(0) yields an empty name instead of
// throwing.
UserRef TargetUser(const HostOptions& options) {
    if (options.targetID) {
        return {std::nullopt, *options.targetID};
    }
    return {options.arguments.value(0), std::nullopt};
}

int RunAddUser(const HostOptions& options, CommandSession& session) {
    NewUserInput input;
    // The name is trimmed before it is checked, so spaces around it are neither refused nor
    // stored.
    input.name = TrimSpaces(options.arguments.at(0));
    checkTypedName(input.name);
    checkDescription(options.description);
    // Without --login the new user logs in with a password.
    input.loginMethod = static_cast<LoginMethod>(
        LoginMethodFromName(options.login.value_or(u"password"_s)).value());
    // A password login needs a password source, checked before the two sources are checked for
    // being given together; either refusal happens before standard input is read.
    if (input.loginMethod == LoginMethod::Password && !options.passwordFromStdin &&
        !options.emptyPassword) {
        throw CommandRefused{
            u"user '%1' logs in with a password: give it with --password-stdin, or "
            u"--empty-password for an empty one; nothing was added"_s.arg(input.name)};
    }
    if (options.passwordFromStdin && options.emptyPassword) {
        throw CommandRefused{u"give --password-stdin or --empty-password, not both"_s};
    }
    // With --empty-password, the password sent is an empty QString.
    input.password = options.passwordFromStdin ? ReadPasswordFromStdin(session.in) : QString();
    input.description = options.description.value_or(QString());
    input.forbidden = options.disabled.value_or(false);
    input.creator = session.operatorUser().id;
    input.now = QDateTime::currentDateTime();

    // A name that chkUserName rejects is refused with the NameInUse line before NewUser is called.
    QString name = input.name;
    if (!CBool(GetUserService()->chkUserName(name))) {
        throw CommandRefused{SaveRefusalLine(int16_t(SaveResult::NameInUse), input.name)};
    }
    // A nonzero answer from NewUser is passed to SaveRefusalLine, which words the refusal.
    if (const int16_t answer = session.component().NewUser(BuildNewUserValues(input));
        answer != 0) {
        throw CommandRefused{SaveRefusalLine(answer, input.name)};
    }
    // The id is found by looking the user up again by name, since NewUser answers only a status.
    session.out << u"added user %1 '%2'\n"_s.arg(FindUserByName(session.component(), input.name).id)
                       .arg(input.name);
    return kExitOk;
}

int RunSetUser(const HostOptions& options, CommandSession& session) {
    checkDescription(options.description);
    // The user is resolved by --id or by name before anything else is read from standard input.
    const UserRow user = FindUser(session.component(), TargetUser(options));
    // Only what the command names is sent: a value read above could be stale by the time
    // the change is made, and would undo another administrator's change.
    UserChange change;
    change.userID = user.id;
    if (options.login) {
        // The login method is sent only when --login is given; otherwise the change leaves it as
        // stored.
        change.loginMethod = static_cast<LoginMethod>(LoginMethodFromName(*options.login).value());
    }
    // The method that applies after the change: the new one if given, otherwise the stored
    // safeMode cast to LoginMethod.
    const auto method = change.loginMethod.value_or(static_cast<LoginMethod>(user.safeMode));
    if (options.passwordFromStdin && method != LoginMethod::Password) {
        throw CommandRefused{
            u"user '%1' does not log in with a password: add --login password "
            u"to switch to it; nothing was changed"_s.arg(user.name)};
    }
    if (options.passwordFromStdin) {
        change.password = ReadPasswordFromStdin(session.in);
        // A password made only of spaces is refused, matching the trimming applied when passwords
        // are checked.
        if (TrimSpaces(*change.password).isEmpty()) {
            throw CommandRefused{u"the password on standard input is empty; nothing was changed"_s};
        }
    } else if (method == LoginMethod::Password && user.safeMode != 0) {
        // A token login keeps no password: switched without one, the user could not log in.
        throw CommandRefused{
            u"user '%1' logs in with a token and has no password: give one with "
            u"--password-stdin to switch to password login; nothing was changed"_s.arg(user.name)};
    }
    change.description = options.description;
    change.forbidden = options.disabled;
    change.unlock = options.unlock;
    // Every change is stamped with the operator's id and the local time, whatever fields it
    // carries.
    change.lastUpdatedUser = session.operatorUser().id;
    change.now = QDateTime::currentDateTime();

    if (const int16_t answer = session.component().UpdateUser(BuildUserChangeValues(change));
        answer != 0) {
        throw CommandRefused{SaveRefusalLine(answer, user.name)};
    }
    session.out << u"updated user %1 '%2'\n"_s.arg(user.id).arg(user.name);
    return kExitOk;
}

// Resolved by --id or name, then deleted by id; a false answer from the store becomes a refusal.
int RunDeleteUser(const HostOptions& options, CommandSession& session) {
    const UserRow user = FindUser(session.component(), TargetUser(options));
    if (!session.component().DeleteUser(user.id)) {
        throw CommandRefused{u"the store did not delete user '%1'"_s.arg(user.name)};
    }
    session.out << u"deleted user %1 '%2'\n"_s.arg(user.id).arg(user.name);
    return kExitOk;
}

}  // namespace orb::host
