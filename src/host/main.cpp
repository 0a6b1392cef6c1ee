// orb-usermgr: the host program. It uses the user management component the way a business
// application does: creates cUserMgr by ProgID, sets the logged-in user, then opens the
// window or runs one data operation.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextStream>

#include "automation/object_factory.h"
#include "component/component_state.h"
#include "component/prog_ids.h"
#include "component/registration/register_component.h"
#include "host/command_table.h"
#include "host/host_commands.h"
#include "host/server_client.h"
#include "host/window_commands.h"
#include "i18n/language.h"
#include "providers/help/register_help.h"
#include "providers/register_providers.h"
#include "providers/register_window_providers.h"
#include "remote/remote_services.h"
#include "store/register_store.h"
#include "sys/product_path.h"
#include "windows/common/qt_translations.h"

using namespace Qt::Literals::StringLiterals;

namespace {

bool hasDisplay() {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// cUserMgr itself is not among them: it is created by ProgID from its registration, as a
// business application creates it. With --server the services are the server's, for the
// user signed in there.
void registerComponents(orb::host::HostOptions& options) {
    orb::RegisterProviders();
    if (const auto server = orb::host::ConnectToServer(options)) {
        orb::remote::RegisterRemoteServices(server);
        if (server->session()) {
            options.userID = server->session()->userId;
        }
        return;
    }
    orb::store::RegisterStoreServices(options.store);
}

// `orb-usermgr serve ...` is the server program: next to this one in the build tree, in the
// program's libexec folder when installed.
[[noreturn]] void runServer(char* argv[]) {
    const QString folder =
        QFileInfo(QFileInfo(u"/proc/self/exe"_s).canonicalFilePath()).absolutePath();
    QString server = folder + u"/orb-usermgr-server"_s;
    if (!QFileInfo(server).isExecutable()) {
        server = QDir::cleanPath(folder + u"/"_s + QStringLiteral(ORB_LIBEXECDIR_FROM_BINDIR) +
                                 u"/orb-usermgr-server"_s);
    }
    const QByteArray path = QFile::encodeName(server);
    argv[0] = const_cast<char*>(path.constData());
    ::execv(path.constData(), argv);
    std::fprintf(stderr, "orb-usermgr: cannot run %s: %s\n", path.constData(),
                 std::strerror(errno));
    std::exit(orb::host::kExitRefused);
}

// The thread's component state holds objects that must go before the application does.
void releaseThreadState() {
    orb::ReleaseComponentState();
    orb::ReleaseLanguageState();
    orb::ReleaseProductPathState();
}

// Commands that work with the component need it registered, as an installer leaves it.
bool componentAvailable(QTextStream& err) {
    if (orb::ComponentIsRegistered()) {
        return true;
    }
    err << u"orb-usermgr: ORBUserMgr.cUserMgr is not registered; run 'orb-usermgr register'\n"_s;
    return false;
}

int runWithWindows(int argc, char* argv[], orb::host::HostOptions options) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!hasDisplay()) {
        if (options.screenshot.isEmpty()) {
            err << u"orb-usermgr: no display to open the window on (DISPLAY is not set); "
                   u"commands such as 'users' work without one\n"_s;
            return orb::host::kExitRefused;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");  // a screenshot needs no screen
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"orb-usermgr"_s);
    registerComponents(options);
    orb::RegisterWindowProviders();
    orb::RegisterHelpProvider();
    orb::InstallQtTranslations();

    int status = 0;
    if (!options.screenshot.isEmpty()) {
        status = orb::host::RunScreenshot(options, out, err);
    } else if (qEnvironmentVariableIsSet("ORB_EXIT_AFTER_FIRST_PAINT")) {
        status = orb::host::RunFirstPaint(options, err);
    } else if (componentAvailable(err) && orb::host::SignInForWindow(options)) {
        status = orb::host::RunWindow(options, err);
    } else {
        status = orb::host::kExitRefused;  // not registered, or no one logged in
    }
    releaseThreadState();
    qDeleteAll(QApplication::topLevelWidgets());  // a help window left open
    return status;
}

int runCommand(int argc, char* argv[], orb::host::HostOptions options) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"orb-usermgr"_s);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const orb::host::CommandRow* command = orb::host::FindCommand(options.command);
    using orb::host::CommandNeeds;
    if (command->needs != CommandNeeds::Registration) {
        if (command->needs != CommandNeeds::Nothing && !componentAvailable(err)) {
            return orb::host::kExitRefused;
        }
        registerComponents(options);
    }
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    const int status = orb::host::RunCommand(options, out, err, in);
    releaseThreadState();
    return status;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "serve") == 0) {
        runServer(argv + 1);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        // Read strictly: unlike bytes must not become one and the same replacement character.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        arguments << utf8(QByteArrayView(argv[i]));
        if (utf8.hasError()) {
            err << u"orb-usermgr: argument %1 is not valid UTF-8 (see orb-usermgr --help)\n"_s.arg(
                i);
            return orb::host::kExitUsage;
        }
    }
    QString error;
    const auto options = orb::host::ParseHostOptions(arguments, &error);
    if (!options) {
        err << u"orb-usermgr: "_s << error << u" (see orb-usermgr --help)\n"_s;
        return orb::host::kExitUsage;
    }
    if (options->help) {
        out << (options->command.isEmpty() ? orb::host::UsageText()
                                           : orb::host::CommandHelpText(options->command));
        return orb::host::kExitOk;
    }
    if (options->version) {
        out << u"orb-usermgr "_s << QStringLiteral(ORB_VERSION_NUMBER) << u'\n';
        return orb::host::kExitOk;
    }
    if (!options->language.isEmpty()) {
        qputenv("ORB_LANG", options->language.toUtf8());
    }
    return options->command.isEmpty() ? runWithWindows(argc, argv, *options)
                                      : runCommand(argc, argv, *options);
}
