#pragma once

// Runs the store driver (store_driver.cpp) as separate processes, as workstations.

#include <atomic>
#include <memory>
#include <thread>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

namespace orb::test {

// One store_driver process with everything it printed so far.
class DriverProcess {
public:
    explicit DriverProcess(const QStringList& arguments);
    ~DriverProcess();
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    // Reads what it printed until a line equal to `line` is there or the deadline passes.
    bool waitForLine(const QString& line, QDeadlineTimer deadline);
    // Reads until at least `count` complete lines are there (or the deadline passes).
    bool waitForLines(qsizetype count, QDeadlineTimer deadline);
    void write(const QByteArray& bytes);
    void closeInput();
    // Reads until it ended by itself; false when the deadline passed first.
    bool waitForEnd(QDeadlineTimer deadline);
    // SIGKILL, then waits for the end.
    void kill();

    bool endedNormally() const;
    QStringList lines() const;
    QString errors() const { return QString::fromUtf8(m_errors); }

private:
    void read();

    std::unique_ptr<QProcess> m_process;
    QByteArray m_output;
    QByteArray m_errors;
};

// Stands between clients and a server's unix socket, so a test can take the server away and
// bring it back without touching the server: stop() closes its socket and every connection
// through it, as a server that goes down does; start() opens them again.
class SocketProxy {
public:
    SocketProxy(QString listenPath, QString serverPath);
    ~SocketProxy();
    SocketProxy(const SocketProxy&) = delete;
    SocketProxy& operator=(const SocketProxy&) = delete;

    // False (and not running) when the socket cannot be made.
    bool start();
    void stop();

private:
    void run(int listener);

    QString m_listenPath;
    QString m_serverPath;
    std::thread m_thread;
    int m_wake[2] = {-1, -1};
};

}  // namespace orb::test
