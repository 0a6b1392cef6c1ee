#pragma once

// orb-usermgr run as a process, as an administrator or a script runs it.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace orb::test {

struct HostRun {
    int status = -1;  // -1: it crashed or did not end within a minute
    QString out;
    QString err;
};

// Runs the program with the arguments, the bytes on its standard input and the environment.
inline HostRun RunHost(const QString& program, const QStringList& arguments,
                       const QByteArray& input, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The environment of a run with a registry folder of its own (no settings of the machine's)
// and the installation's language.
inline QProcessEnvironment HostEnvironment(const QString& settingsFolder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORB_SETTINGS_DIR"), settingsFolder);
    env.remove(QStringLiteral("ORB_LANG"));
    return env;
}

// Registers the component in the settings folder, as an installer does.
inline bool RegisterHost(const QString& program, const QString& settingsFolder) {
    return RunHost(program, {QStringLiteral("register")}, {}, HostEnvironment(settingsFolder))
               .status == 0;
}

}  // namespace orb::test
