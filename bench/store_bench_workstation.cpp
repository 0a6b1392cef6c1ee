// One workstation of the many-workstations benchmark: store_bench_workstation LOCATION USER
// ROUNDS [THINK_MS]. Opens a session on the store (as the administrator, the operator of the
// window), then each round lists the users, changes USER's description and saves USER's grant
// on object 2, each answer checked. Before each action it waits as a person
// at the window would, between half and one and a half THINK_MS (0: not at all); so does the
// session, as the people of an office open the window each at their moment. With
// ORB_BENCH_READY_FILE and ORB_BENCH_GO_FILE set, it makes the first once it has started and
// begins only when the second exists: the processes of a run start together, and what is
// measured is their work, not their start. Prints one
// line per action, "ACTION MILLISECONDS ok|failed", and exits 1 when any action failed.
// LOCATION "grpc:SERVERS" reaches the services through middle-tier servers instead (HOST:PORT
// list, with ORB_BENCH_SERVER_CA the CA file): the session is then USER's own sign-in, with
// the password in ORB_BENCH_PASSWORD, as each person signs in as himself.

#include <cstdio>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include "automation/object_factory.h"
#include "automation/runtime_error.h"
#include "component/component_state.h"
#include "component/prog_ids.h"
#include "component/user_rights.h"
#include "remote/remote_services.h"
#include "remote/server_connection.h"
#include "store/cuser.h"

using namespace Qt::Literals::StringLiterals;

namespace {

orb::NamedValuesPtr values(std::initializer_list<std::pair<QString, orb::Variant>> fields);

// A small NamedValues of the benchmark's own: the store reads names and values only.
class Fields final : public orb::NamedValues {
public:
    void Add(const QString& name, const orb::Variant& value) override {
        m_names << name;
        m_values << value;
    }
    int Count() const override { return int(m_names.size()); }
    QString NameAt(int index) const override { return m_names.at(index); }
    orb::Variant ValueAt(int index) const override { return m_values.at(index); }
    bool Contains(const QString& name) const override { return m_names.contains(name); }
    orb::Variant Value(const QString& name) const override {
        const qsizetype index = m_names.indexOf(name);
        return index < 0 ? orb::Variant() : m_values.at(index);
    }

private:
    QStringList m_names;
    QList<orb::Variant> m_values;
};

orb::NamedValuesPtr values(std::initializer_list<std::pair<QString, orb::Variant>> fields) {
    auto named = std::make_shared<Fields>();
    for (const auto& [name, value] : fields) {
        named->Add(name, value);
    }
    return named;
}

bool failed = false;
int thinkMs = 0;

void think() {
    if (thinkMs > 0) {
        QThread::msleep(
            static_cast<unsigned long>(QRandomGenerator::global()->bounded(thinkMs) + thinkMs / 2));
    }
}

// Times one action; its answer says whether it did what was asked.
template <class Action>
void timed(const char* name, Action action) {
    QElapsedTimer timer;
    timer.start();
    bool ok = false;
    QString why;
    try {
        ok = action();
    } catch (const orb::AutomationError& error) {
        why = error.description();
    }
    std::printf("%s %.3f %s\n", name, double(timer.nsecsElapsed()) / 1e6, ok ? "ok" : "failed");
    if (!ok) {
        failed = true;
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(why));
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4 && arguments.size() != 5) {
        std::fputs("usage: store_bench_workstation LOCATION USER ROUNDS [THINK_MS]\n", stderr);
        return 2;
    }
    thinkMs = arguments.size() == 5 ? arguments.at(4).toInt() : 0;
    if (const QString ready = qEnvironmentVariable("ORB_BENCH_READY_FILE"); !ready.isEmpty()) {
        QFile(ready).open(QIODevice::WriteOnly);
        const QString go = qEnvironmentVariable("ORB_BENCH_GO_FILE");
        const QDeadlineTimer deadline(std::chrono::minutes(5));
        while (!QFile::exists(go) && !deadline.hasExpired()) {
            QThread::msleep(20);
        }
    }
    const QString user = arguments.at(2);
    const int rounds = arguments.at(3).toInt();
    orb::SetCurrentUserID(orb::kAdministratorId);
    orb::store::StoreOptions options;
    options.location = arguments.at(1);
    orb::UserServicePtr users;
    int32_t userId = 0;
    think();
    timed("session", [&] {
        if (options.location.startsWith(u"grpc:"_s)) {
            const auto server = std::make_shared<orb::remote::ServerConnection>(
                options.location.mid(5), qEnvironmentVariable("ORB_BENCH_SERVER_CA"));
            orb::remote::SignIn(*server, user, qEnvironmentVariable("ORB_BENCH_PASSWORD"));
            orb::remote::RegisterRemoteServices(server);
            users = orb::CreateObjectAs<orb::UserService>(orb::progid::UserService);
        } else {
            users = std::make_shared<orb::store::cUser>(options);
        }
        int32_t byName = 0;
        QString name = user;
        const auto row = users->GetUsers(byName, name);
        userId = row->isEOF() ? 0 : orb::CLng(row->fields(u"FUserID"_s));
        return userId != 0;
    });
    // Signed in: with ORB_BENCH_SIGNED_FILE and ORB_BENCH_ROUNDS_FILE the rounds begin once
    // every workstation has its session, so the sign-ins' hashing (the servers' cores) is
    // measured apart from the work that follows, as an office signs in over a morning.
    if (const QString signedIn = qEnvironmentVariable("ORB_BENCH_SIGNED_FILE");
        !signedIn.isEmpty()) {
        QFile(signedIn).open(QIODevice::WriteOnly);
        const QString go = qEnvironmentVariable("ORB_BENCH_ROUNDS_FILE");
        const QDeadlineTimer deadline(std::chrono::minutes(10));
        while (users && userId != 0 && !QFile::exists(go) && !deadline.hasExpired()) {
            QThread::msleep(20);
        }
    }
    if (!users || userId == 0) {
        return 1;
    }
    for (int round = 1; round <= rounds; ++round) {
        think();
        timed("list", [&] {
            int32_t all = 0;
            QString none;
            int listed = 0;
            for (const auto rows = users->GetUsers(all, none); !rows->isEOF(); rows->movenext()) {
                listed += orb::CStr(rows->fields(u"FName"_s)).isEmpty() ? 0 : 1;
            }
            return listed > 0;
        });
        think();
        timed("change", [&] {
            orb::NamedValuesPtr change =
                values({{u"FUserID"_s, userId},
                        {u"FDescription"_s, u"'round %1 of %2'"_s.arg(round).arg(user)}});
            return orb::CInt(users->UpdateUser(change)) == 0;
        });
        think();
        timed("grant", [&] {
            orb::NamedValuesPtr grant = values({{u"FUserID"_s, userId},
                                                {u"FObjectID"_s, u"2"_s},
                                                {u"FAccessMask"_s, int32_t(round % 2 + 1)}});
            return orb::CBool(users->SaveUserPurview(grant));
        });
    }
    return failed ? 1 : 0;
}
