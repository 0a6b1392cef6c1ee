/*
 * Helpers the host's commands share: turning user recordsets into UserRow values, finding a user
 * by name or id through UserMgrClient, reading a password from a stream, and mapping login method
 * numbers to names. Failures meant for the person at the command line are thrown as
 * CommandRefused, carrying the message and optionally an exit status.
 */
#include "host/command_support.h"

#include <QStringDecoder>

#include "automation/runtime_error.h"
#include "host/host_commands.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

Variant OptionalField(const Recordset& rows, const QString& name) {
    // A field lookup that throws AutomationError is taken for a missing column and gives an empty
    // Variant, so rows without the optional columns still read.
    try {
        return rows.fields(name);
    } catch (const AutomationError&) {
        return Variant();
    }
}

UserRow ReadUserRow(const Recordset& users, UserFields fields) {
    UserRow row;
    row.id = CLng(users.fields(u"FUserID"_s));
    row.name = CStr(users.fields(u"FName"_s));
    row.type = CStr(users.fields(u"FType"_s));
    const Variant description = users.fields(u"FDescription"_s);
    // A null description becomes the empty text instead of passing through CStr.
    row.description = description.isNull() ? QString() : CStr(description);
    row.forbidden = CBool(users.fields(u"FForbidden"_s));
    row.safeMode = CLng(users.fields(u"FSafeMode"_s));
    // Listed rows stop here, leaving acctAuth false and the remaining Variants empty.
    if (fields == UserFields::Listed) {
        return row;
    }
    // Only these fields go through OptionalField; a failed lookup of any field above propagates to
    // the caller.
    row.acctAuth = CBool(OptionalField(users, u"FAcctAuth"_s));
    row.creator = OptionalField(users, u"FCreator"_s);
    row.createTime = OptionalField(users, u"FcreateTime"_s);
    row.lastUpdatedUser = OptionalField(users, u"FLastUpdatedUser"_s);
    row.lastUpdatedTime = OptionalField(users, u"FLastUpdatedTime"_s);
    return row;
}

QList<UserRow> ReadUserRows(const RecordsetPtr& users) {
    QList<UserRow> rows;
    // A null recordset gives an empty list.
    for (; users && !users->isEOF(); users->movenext()) {
        rows.append(ReadUserRow(*users));
    }
    return rows;
}

UserRow FindUserByName(UserMgrClient& mgr, const QString& name) {
    // An empty name would list every user.
    const auto rows = name.isEmpty() ? QList<UserRow>() : ReadUserRows(mgr.GetUsers(0, name));
    if (rows.isEmpty()) {
        throw CommandRefused{u"no user named '%1'"_s.arg(name)};
    }
    return rows.first();
}

std::optional<UserRow> UserWithId(UserMgrClient& mgr, int32_t id) {
    // Id 0 asks for every user.
    const auto rows = id == 0 ? QList<UserRow>() : ReadUserRows(mgr.GetUsers(id));
    // The first row must carry the id asked for; any other row is treated as no user with that id.
    if (rows.isEmpty() || rows.first().id != id) {
        return std::nullopt;
    }
    return rows.first();
}

UserRow FindUser(UserMgrClient& mgr, const UserRef& user) {
    // An id, when present, wins over a name; with neither, the empty name is looked up, which
    // FindUserByName refuses without a query.
    if (user.id) {
        if (auto row = UserWithId(mgr, *user.id)) {
            return *row;
        }
        throw CommandRefused{u"no user has the id %1"_s.arg(*user.id)};
    }
    return FindUserByName(mgr, user.name.value_or(QString()));
}

QString ReadPasswordFromStdin(QIODevice& in) {
    // The longest password the stored form takes is well under this in UTF-8; more is not a
    // password (a file or a device given by mistake) and is not read into memory.
    constexpr qint64 kLongestInput = qint64(64) * 1024;
    QByteArray bytes;
    // At most kLongestInput + 1 bytes are read in total, each read asking only for what is left of
    // that, so one byte past the limit proves the input too long without reading the rest; after
    // 65536 bytes, one more is asked for.
    while (bytes.size() <= kLongestInput) {
        const QByteArray chunk = in.read(kLongestInput + 1 - bytes.size());
        if (chunk.isEmpty()) {
            break;  // the end of the input
        }
        bytes += chunk;
    }
    if (bytes.size() > kLongestInput) {
        throw CommandRefused{
            u"standard input holds more than %1 bytes, which is no password; "
            u"nothing was read or changed"_s.arg(kLongestInput),
            kExitUsage};
    }
    // Decoding the whole buffer in one stateless call lets hasError cover every byte, including a
    // sequence cut off at the end.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        // Read loosely, unlike bytes would become the same replacement character.
        throw CommandRefused{u"standard input is not valid UTF-8; nothing was changed"_s};
    }
    // Only one newline is dropped: 'pw\n\n' keeps one '\n' in the password.
    if (text.endsWith(u"\r\n"_s)) {
        text.chop(2);
    } else if (text.endsWith(u'\n')) {
        text.chop(1);
    }
    // The limit counts QString characters after the newline is dropped.
    if (text.size() > LongestEncodablePassword()) {
        throw CommandRefused{
            u"the password has %1 characters; a password has at most %2"_s.arg(text.size())
                .arg(LongestEncodablePassword())};
    }
    return text;
}

QString LoginMethodName(int32_t safeMode) {
    switch (safeMode) {
        case 0:
            return u"password"_s;
        case 1:
            return u"token"_s;
        case 2:
            return u"smartkey"_s;
        default:
            return QString::number(safeMode);
    }
}

std::optional<int32_t> LoginMethodFromName(const QString& name) {
    // Reverses LoginMethodName over 0 to 2, so only the three names are accepted; a number such as
    // '1' gives nullopt.
    for (int32_t method = 0; method <= 2; ++method) {
        if (LoginMethodName(method) == name) {
            return method;
        }
    }
    return std::nullopt;
}

}  // namespace orb::host
