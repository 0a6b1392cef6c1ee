/*
 * Turns a store location into one that can be shown without its secrets. LocationWithoutPassword
 * has libpq parse the location; only when some set option is marked secret does rebuilt write a
 * new postgresql URI from the parsed options, leaving secret and unset ones out. A location libpq
 * cannot parse is cut down by QUrl to its server. Non-PostgreSQL locations and ones holding no
 * secret come back unchanged.
 */
#include "store/shown_location.h"

#include <libpq-fe.h>
#include <memory>

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include "store/open_connection.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

// Lets the unique_ptr hand libpq's option array back to PQconninfoFree.
struct FreeOptions {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
using ParsedOptions = std::unique_ptr<PQconninfoOption, FreeOptions>;

// Percent-encodes the UTF-8 value for use in a URI; a space becomes %20.
QString encoded(const char* value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(value)));
}

bool isSecret(const PQconninfoOption& option) {
    // libpq marks the keywords whose values it never shows: password, sslpassword.
    return option.dispchar && option.dispchar[0] == '*';
}

// A null or empty value counts as unset and is left out.
bool isSet(const PQconninfoOption& option) { return option.val && option.val[0] != '\0'; }

// postgresql://user@host:port/dbname?keyword=value&..., from what libpq parsed: a host that is
// a socket folder, a list or an address with colons goes with its port among the parameters.
QString rebuilt(const PQconninfoOption* options) {
    // Letters, digits, dots and hyphens only: a socket folder such as /tmp, a list a,b or an IPv6
    // address fails.
    static const QRegularExpression plainHost(u"^[A-Za-z0-9.-]+$"_s);
    static const QRegularExpression plainPort(u"^[0-9]+$"_s);
    QString user;
    QString host;
    QString port;
    QString database;
    QStringList parameters;
    // libpq ends the option array with an entry whose keyword is null.
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        if (!isSet(*option) || isSecret(*option)) {
            continue;
        }
        const QByteArrayView keyword(option->keyword);
        if (keyword == "user") {
            user = encoded(option->val);
        } else if (keyword == "host") {
            host = QString::fromUtf8(option->val);
        } else if (keyword == "port") {
            port = QString::fromUtf8(option->val);
        } else if (keyword == "dbname") {
            database = encoded(option->val);
        } else {
            // Every other keyword, sslmode for one, becomes a query parameter.
            parameters << QString::fromUtf8(option->keyword) + u'=' + encoded(option->val);
        }
    }
    QString authority = user.isEmpty() ? QString() : user + u'@';
    if ((host.isEmpty() || plainHost.match(host).hasMatch()) &&
        (port.isEmpty() || plainPort.match(port).hasMatch())) {
        authority += host + (port.isEmpty() ? QString() : u':' + port);
    } else {
        // Host /tmp becomes the first parameter host=%2Ftmp, and its port follows it there even
        // when the port is plain.
        parameters.prepend(
            u"host="_s + encoded(host.toUtf8().constData()) +
            (port.isEmpty() ? QString() : u"&port="_s + encoded(port.toUtf8().constData())));
    }
    return u"postgresql://"_s + authority + u'/' + database +
           (parameters.isEmpty() ? QString() : u'?' + parameters.join(u'&'));
}

}  // namespace

QString LocationWithoutPassword(const QString& location) {
    if (EngineOf(location) != Engine::Postgres) {
        return location;
    }
    char* error = nullptr;
    const ParsedOptions options(PQconninfoParse(location.toUtf8().constData(), &error));
    // The parse error text is not shown, only freed.
    PQfreemem(error);
    if (!options) {
        // Which part is a secret is libpq's to say; it could not, so only the server is shown.
        QUrl url(location, QUrl::TolerantMode);
        url.setUserInfo(QString());
        url.setQuery(QString());
        url.setFragment(QString());
        // " (…)" marks that the shown location is not the whole of it.
        return url.isValid() ? url.toString() + u" (…)"_s : u"postgresql://(…)"_s;
    }
    // Rebuilding only when a secret is set keeps every other location exactly as given.
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        if (isSet(*option) && isSecret(*option)) {
            return rebuilt(options.get());
        }
    }
    return location;
}

}  // namespace orb::store
