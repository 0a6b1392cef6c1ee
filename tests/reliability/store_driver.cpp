// One workstation of the reliability tests: opens the user store through the services, as a
// host does, and works on it, printing on stdout every answer it was given, one line each.
//
//   store_driver mix LOCATION WORKER WORKERS OPERATIONS
//       prints "ready", waits for a line on stdin, then runs OPERATIONS operations of a
//       mixed workload (own users, fields and grants of the shared users "common-0..", a
//       pool of names every worker races for), one line each:
//       WORKER <tab> OPERATION <tab> KIND <tab> TARGET <tab> VALUE <tab> ANSWER
//       ANSWER is the number or Boolean answered, or "error <tab> NUMBER <tab> DESCRIPTION".
//   store_driver add LOCATION PREFIX COUNT
//       adds the users PREFIX0, PREFIX1, ... printing "NAME <tab> ANSWER" after each.
//   store_driver hold LOCATION ROWS
//       opens a write transaction, writes ROWS users with long descriptions and grants of
//       the first, prints "holding" and waits for stdin to end, without committing.
// Exit status 0 when it ran to its end, 2 for wrong arguments, 1 when the store could not be
// opened (the error on stderr).

#include <iostream>
#include <random>
#include <string>

#include <QCoreApplication>
#include <QHash>
#include <QTextStream>

#include "automation/object_factory.h"
#include "automation/variant.h"
#include "component/prog_ids.h"
#include "component/service_contract.h"
#include "component/user_rights.h"
#include "providers/ordered_named_values.h"
#include "store/register_store.h"
#include "store/store.h"
#include "store/store_sql.h"
#include "store/user_name.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The fields of the shared users that workers update, each (user, field) by one worker only.
const QStringList kSharedFields{u"FDescription"_s, u"FLastUpdatedTime"_s, u"FLastUpdatedUser"_s,
                                u"FSafeMode"_s,    u"FForbidden"_s,       u"FAcctAuth"_s};
constexpr int kPoolNames = 6;
constexpr int kObjects = 5;

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

orb::store::StoreOptions optionsFor(const QString& location) {
    orb::store::StoreOptions options;
    options.location = location;
    // Hashing is not what these tests look at.
    options.hashLimits = orb::store::HashLimits::minimum();
    return options;
}

orb::UserServicePtr openServices(const QString& location) {
    orb::store::RegisterStoreServices(optionsFor(location));
    auto users = orb::CreateObjectAs<orb::UserService>(orb::progid::UserService);
    users->BindOperator(orb::kAdministratorId);
    return users;
}

orb::NamedValuesPtr values(std::initializer_list<std::pair<QString, orb::Variant>> fields) {
    auto named = std::make_shared<orb::OrderedNamedValues>();
    for (const auto& [name, value] : fields) {
        named->Add(name, value);
    }
    return named;
}

QString quoted(const QString& text) {
    return u"'"_s + QString(text).replace(u"'"_s, u"''"_s) + u"'"_s;
}

orb::NamedValuesPtr newUserValues(const QString& name, const QString& description) {
    return values({{u"FName"_s, quoted(name)},
                   {u"FType"_s, u"'u'"_s},
                   {u"FSafeMode"_s, int32_t(0)},
                   {u"FPassword"_s, orb::EncodePassword(name)},
                   {u"FDescription"_s, quoted(description)},
                   {u"FForbidden"_s, int16_t(0)},
                   {u"FAcctAuth"_s, int16_t(0)},
                   {u"FCreator"_s, int32_t(1)},
                   {u"FcreateTime"_s, u"'2026/12/12 17:47:53'"_s}});
}

// The id of the user with the name, or 0.
int32_t idOf(orb::UserService& users, QString name) {
    int32_t byName = 0;
    const auto rows = users.GetUsers(byName, name);
    return rows->isEOF() ? 0 : orb::CLng(rows->fields(u"FUserID"_s));
}

QString describe(const orb::AutomationError& error) {
    return u"error\t%1\t%2"_s.arg(error.number()).arg(error.description().simplified());
}

// Runs one operation and says what it was answered.
template <class Operation>
QString answerOf(Operation operation) {
    try {
        return operation();
    } catch (const orb::AutomationError& error) {
        return describe(error);
    }
}

class Worker {
public:
    Worker(orb::UserServicePtr users, int worker, int workers)
        : m_users(std::move(users)), m_worker(worker), m_workers(workers), m_random(worker + 1) {}

    void run(int operations) {
        for (int i = 0; i < operations; ++i) {
            step(i);
        }
    }

private:
    void report(int i, QStringView kind, const QString& target, const QString& value,
                const QString& answer) {
        out() << m_worker << '\t' << i << '\t' << kind << '\t' << target << '\t' << value << '\t'
              << answer << '\n';
        out().flush();
    }

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

    void step(int i) {
        const int roll = pick(100);
        if (roll < 20 || m_live.isEmpty()) {
            addOwn(i);
        } else if (roll < 30) {
            updateOwn(i);
        } else if (roll < 40) {
            deleteOwn(i);
        } else if (roll < 50) {
            grantOwn(i);
        } else if (roll < 70) {
            updateShared(i);
        } else if (roll < 80) {
            grantShared(i);
        } else if (roll < 90) {
            addPooled(i);
        } else {
            deletePooled(i);
        }
    }

    void addOwn(int i) {
        const QString name = u"w%1-%2"_s.arg(m_worker).arg(i);
        const QString answer = answerOf([&] {
            orb::NamedValuesPtr user = newUserValues(name, QString());
            return QString::number(orb::CInt(m_users->NewUser(user)));
        });
        if (answer == u"0"_s) {
            m_live.append(name);
        }
        report(i, u"add-own", name, QString(), answer);
    }

    void updateOwn(int i) {
        const QString name = m_live.at(pick(int(m_live.size())));
        const QString description = u"d%1-%2"_s.arg(m_worker).arg(i);
        report(i, u"update-own", name, description, answerOf([&] {
                   orb::NamedValuesPtr update = values({{u"FUserID"_s, idOf(*m_users, name)},
                                                        {u"FDescription"_s, quoted(description)}});
                   return QString::number(orb::CInt(m_users->UpdateUser(update)));
               }));
    }

    void deleteOwn(int i) {
        const qsizetype index = pick(int(m_live.size()));
        const QString name = m_live.at(index);
        const QString answer = answerOf([&] {
            int32_t id = idOf(*m_users, name);
            return orb::CBool(m_users->DeleteUser(id)) ? u"true"_s : u"false"_s;
        });
        if (answer == u"true"_s) {
            m_live.removeAt(index);
        }
        report(i, u"delete-own", name, QString(), answer);
    }

    void grant(int i, QStringView kind, const QString& name, int object, int acctId) {
        const int acctAuth = i % 2;
        report(i, kind, name, u"%1/%2/%3/%4"_s.arg(object).arg(acctId).arg(i).arg(acctAuth),
               answerOf([&] {
                   orb::NamedValuesPtr grant = values({{u"FUserID"_s, idOf(*m_users, name)},
                                                       {u"FObjectID"_s, QString::number(object)},
                                                       {u"FAccessMask"_s, int32_t(i)},
                                                       {u"FAcctAuth"_s, int16_t(acctAuth)},
                                                       {u"FAcctID"_s, int16_t(acctId)}});
                   return orb::CBool(m_users->SaveUserPurview(grant)) ? u"true"_s : u"false"_s;
               }));
    }

    void grantOwn(int i) {
        grant(i, u"grant-own", m_live.at(pick(int(m_live.size()))), 1 + i % kObjects, 0);
    }

    // Each worker keeps to the shared users' grants under its own account set.
    void grantShared(int i) {
        grant(i, u"grant-shared", u"common-%1"_s.arg(pick(m_workers)), 1 + pick(kObjects),
              m_worker);
    }

    // Field f of shared user j belongs to worker (j + f) mod workers.
    void updateShared(int i) {
        const int field = pick(int(kSharedFields.size()));
        const int user = ((m_worker - field) % m_workers + m_workers) % m_workers;
        const QString name = u"common-%1"_s.arg(user);
        const QString fieldName = kSharedFields.at(field);
        orb::Variant value;
        QString shown;
        if (fieldName == u"FDescription"_s || fieldName == u"FLastUpdatedTime"_s) {
            shown = u"v%1-%2"_s.arg(m_worker).arg(i);
            value = quoted(shown);
        } else if (fieldName == u"FLastUpdatedUser"_s) {
            value = int32_t(m_worker * 100000 + i);
            shown = orb::CStr(value);
        } else {
            value = int32_t(fieldName == u"FSafeMode"_s ? i % 3 : i % 2);
            shown = orb::CStr(value);
        }
        report(i, u"update-shared", name, fieldName + u'=' + shown, answerOf([&] {
                   orb::NamedValuesPtr update =
                       values({{u"FUserID"_s, idOf(*m_users, name)}, {fieldName, value}});
                   return QString::number(orb::CInt(m_users->UpdateUser(update)));
               }));
    }

    // Spellings differ in case and surrounding spaces; the name is the same.
    void addPooled(int i) {
        const int pooled = pick(kPoolNames);
        const QStringList spellings{u"pool-%1"_s, u"POOL-%1"_s, u" Pool-%1 "_s, u"pool-%1  "_s};
        const QString spelling = spellings.at(pick(int(spellings.size()))).arg(pooled);
        report(i, u"add-pool", u"pool-%1"_s.arg(pooled), spelling, answerOf([&] {
                   orb::NamedValuesPtr user = newUserValues(spelling, QString());
                   return QString::number(orb::CInt(m_users->NewUser(user)));
               }));
    }

    void deletePooled(int i) {
        const QString name = u"pool-%1"_s.arg(pick(kPoolNames));
        int32_t id = 0;
        const QString answer = answerOf([&] {
            id = idOf(*m_users, name);
            if (id == 0) {
                return u"absent"_s;
            }
            return orb::CBool(m_users->DeleteUser(id)) ? u"true"_s : u"false"_s;
        });
        report(i, u"delete-pool", name, QString::number(id), answer);
    }

    orb::UserServicePtr m_users;
    int m_worker;
    int m_workers;
    std::mt19937 m_random;
    QStringList m_live;  // this worker's users that exist
};

void waitForGo() {
    out() << "ready\n";
    out().flush();
    std::string line;
    std::getline(std::cin, line);
}

int mix(const QStringList& arguments) {
    const auto users = openServices(arguments.at(0));
    Worker worker(users, arguments.at(1).toInt(), arguments.at(2).toInt());
    waitForGo();
    worker.run(arguments.at(3).toInt());
    return 0;
}

int add(const QStringList& arguments) {
    const auto users = openServices(arguments.at(0));
    const int count = arguments.at(2).toInt();
    for (int i = 0; i < count; ++i) {
        const QString name = arguments.at(1) + QString::number(i);
        const QString answer = answerOf([&] {
            orb::NamedValuesPtr user = newUserValues(name, QString());
            return QString::number(orb::CInt(users->NewUser(user)));
        });
        out() << name << '\t' << answer << '\n';
        out().flush();
    }
    return 0;
}

// Saves over the contested users and their grants, each time with the version just read, as
// administrators at several workstations do. Prints for every save: what, the user's id, the
// version it was made from, what it wrote, and the answer.
int versioned(const QStringList& arguments) {
    const auto users = openServices(arguments.at(0));
    const QStringList ids = arguments.at(3).split(u',');
    const int worker = arguments.at(1).toInt();
    const int rounds = arguments.at(2).toInt();
    waitForGo();
    for (int round = 0; round < rounds; ++round) {
        int32_t id = ids.at(round % ids.size()).toInt();
        const QString written = u"w%1-%2"_s.arg(worker).arg(round);
        int32_t read = 0;
        QString answer = answerOf([&] {
            read = orb::CLng(users->GetUsers(id)->fields(u"FVersion"_s));
            orb::NamedValuesPtr update = values({{u"FUserID"_s, id},
                                                 {u"FDescription"_s, u"'"_s + written + u"'"_s},
                                                 {u"FVersion"_s, read}});
            return QString::number(orb::CInt(users->UpdateUser(update)));
        });
        out() << "user\t" << id << '\t' << read << '\t' << written << '\t' << answer << '\n';
        const int32_t mask = worker * 1000 + round;
        int32_t object = 2;
        answer = answerOf([&] {
            const auto grant = users->GetUserPurview(id, object);
            read = grant->isEOF() ? 0 : orb::CLng(grant->fields(u"FVersion"_s));
            orb::NamedValuesPtr save = values({{u"FUserID"_s, id},
                                               {u"FObjectID"_s, object},
                                               {u"FAccessMask"_s, mask},
                                               {u"FVersion"_s, read}});
            return orb::CBool(users->SaveUserPurview(save)) ? u"saved"_s : u"refused"_s;
        });
        out() << "grant\t" << id << '\t' << read << '\t' << mask << '\t' << answer << '\n';
        out().flush();
    }
    return 0;
}

int hold(const QStringList& arguments) {
    orb::store::Store store(optionsFor(arguments.at(0)));
    orb::store::Connection& connection = store.connection();
    orb::store::Transaction transaction(connection, orb::store::TransactionKind::Write);
    const auto insert = connection.prepare(orb::store::sql::kInsertUser);
    const auto grant = connection.prepare(orb::store::sql::kSaveGrant);
    // Far more than the engine keeps in memory: pages reach the file before the end.
    const QString description(2000, u'h');
    const int rows = arguments.at(1).toInt();
    for (int i = 0; i < rows; ++i) {
        const QString name = u"held-%1"_s.arg(i);
        int parameter = 1;
        for (const orb::store::SqlValue& value : std::initializer_list<orb::store::SqlValue>{
                 name, orb::store::NameKey(name), orb::store::NameSkeleton(name), u"u"_s,
                 description, QString(), int64_t(0), int64_t(0), int64_t(0), int64_t(1), QString(),
                 int64_t(0), QString()}) {
            insert->bind(parameter++, value);
        }
        insert->step();
        insert->reset();
    }
    // And grants of the first held user on every object.
    const auto held = connection.prepare(u"SELECT FUserID FROM users WHERE FName = 'held-0'");
    held->step();
    const int64_t first = held->integer(0);
    for (int object = 1; object <= kObjects; ++object) {
        int parameter = 1;
        for (const orb::store::SqlValue& value : std::initializer_list<orb::store::SqlValue>{
                 first, int64_t(object), int64_t(0), int64_t(7), int64_t(1)}) {
            grant->bind(parameter++, value);
        }
        grant->step();
        grant->reset();
    }
    out() << "holding\n";
    out().flush();
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const QString mode = arguments.isEmpty() ? QString() : arguments.takeFirst();
    const QHash<QString, qsizetype> argumentCounts{
        {u"mix"_s, 4}, {u"add"_s, 3}, {u"hold"_s, 2}, {u"versioned"_s, 4}};
    if (!argumentCounts.contains(mode) || arguments.size() != argumentCounts.value(mode)) {
        std::cerr << "usage: store_driver mix|add|hold|versioned LOCATION ...\n";
        return 2;
    }
    try {
        if (mode == u"mix"_s) {
            return mix(arguments);
        }
        if (mode == u"add"_s) {
            return add(arguments);
        }
        if (mode == u"versioned"_s) {
            return versioned(arguments);
        }
        return hold(arguments);
    } catch (const orb::AutomationError& error) {
        std::cerr << error.description().toStdString() << '\n';
        return 1;
    }
}
