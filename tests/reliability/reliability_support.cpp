/*
 * Helpers for reliability tests. DriverProcess runs the store driver named by ORB_STORE_DRIVER and
 * collects its standard output and error. SocketProxy relays Unix stream connections from a
 * listening path to a server path on its own thread. DriverProcess gathers output only in read(),
 * which every wait calls between 50 ms slices until a deadline passes or the process ends.
 * SocketProxy::start binds the listener and creates a wake pipe before run starts; stop writes one
 * byte into the pipe so that run's poll returns, then joins the thread.
 */
#include "reliability_support.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace orb::test {

namespace {

// Short waits in a loop bounded by the caller's deadline.
constexpr int kSliceMs = 50;

// qstrncpy stops at the buffer size and always terminates the string, so a path longer than
// sun_path is cut short rather than overflowing.
sockaddr_un addressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    qstrncpy(address.sun_path, bytes.constData(), sizeof(address.sun_path));
    return address;
}

// send may write only part of the data, so the loop continues from where it stopped. MSG_NOSIGNAL
// makes a closed peer return an error instead of raising SIGPIPE. A zero or negative result
// returns false.
bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

DriverProcess::DriverProcess(const QStringList& arguments) : m_process(new QProcess) {
    m_process->start(QStringLiteral(ORB_STORE_DRIVER), arguments);
}

DriverProcess::~DriverProcess() {
    if (m_process->state() != QProcess::NotRunning) {
        kill();
    }
}

void DriverProcess::read() {
    m_output += m_process->readAllStandardOutput();
    m_errors += m_process->readAllStandardError();
}

bool DriverProcess::waitForLine(const QString& line, QDeadlineTimer deadline) {
    // Surrounding the line with newlines, and prefixing the output with one, matches only a whole
    // line, including the first. For example, waiting for "ok" does not match "not ok".
    const QByteArray wanted = '\n' + line.toUtf8() + '\n';
    while (!('\n' + m_output).contains(wanted)) {
        // On the deadline or at process exit, one last read picks up output written just before
        // the end.
        if (deadline.hasExpired() || m_process->state() == QProcess::NotRunning) {
            read();
            return ('\n' + m_output).contains(wanted);
        }
        m_process->waitForReadyRead(kSliceMs);
        read();
    }
    return true;
}

bool DriverProcess::waitForLines(qsizetype count, QDeadlineTimer deadline) {
    // Only newline characters are counted, so a half-written last line does not count toward the
    // total.
    while (m_output.count('\n') < count) {
        if (deadline.hasExpired() || m_process->state() == QProcess::NotRunning) {
            read();
            return m_output.count('\n') >= count;
        }
        m_process->waitForReadyRead(kSliceMs);
        read();
    }
    return true;
}

void DriverProcess::write(const QByteArray& bytes) {
    m_process->write(bytes);
    // This waits for at most one slice, so some bytes may still be pending when it returns.
    m_process->waitForBytesWritten(kSliceMs);
}

void DriverProcess::closeInput() { m_process->closeWriteChannel(); }

bool DriverProcess::waitForEnd(QDeadlineTimer deadline) {
    // Reading between slices keeps the collected output current while the process runs.
    while (m_process->state() != QProcess::NotRunning && !deadline.hasExpired()) {
        m_process->waitForFinished(kSliceMs);
        read();
    }
    read();
    // Returns true only if the process ended before the deadline.
    return m_process->state() == QProcess::NotRunning;
}

void DriverProcess::kill() {
    m_process->kill();
    // Waits up to 30 seconds for the killed process to end before reading what it left.
    m_process->waitForFinished(30'000);
    read();
}

bool DriverProcess::endedNormally() const {
    // All three conditions must hold: the process has ended, it did not crash, and its exit code
    // is 0.
    return m_process->state() == QProcess::NotRunning &&
           m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
}

QStringList DriverProcess::lines() const {
    // Only complete lines: a killed process may have left half of one.
    const qsizetype end = m_output.lastIndexOf('\n');
    if (end < 0) {
        return {};
    }
    // For example, output "a\nb\nc" gives ["a", "b"]; the fragment after the last newline is
    // dropped.
    return QString::fromUtf8(m_output.left(end)).split(u'\n');
}

SocketProxy::SocketProxy(QString listenPath, QString serverPath)
    : m_listenPath(std::move(listenPath)), m_serverPath(std::move(serverPath)) {}

SocketProxy::~SocketProxy() { stop(); }

bool SocketProxy::start() {
    // Stopping first lets start be called again on a proxy that is already running.
    stop();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(m_listenPath);
    // A leftover socket file would make bind fail, so it is removed beforehand.
    QFile::remove(m_listenPath);
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 16) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        // If any step fails, the listener is closed and no thread starts.
        if (listener >= 0) {
            ::close(listener);
        }
        return false;
    }
    // The thread takes over the listener and closes it when run returns.
    m_thread = std::thread([this, listener] { run(listener); });
    return true;
}

void SocketProxy::stop() {
    // Without a running thread there is nothing to stop, so calling stop after a failed start, or
    // a second time, does nothing.
    if (!m_thread.joinable()) {
        return;
    }
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    m_thread.join();
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    m_wake[0] = m_wake[1] = -1;
    QFile::remove(m_listenPath);
}

void SocketProxy::run(int listener) {
    struct Link {
        int client;
        int server;
    };
    std::vector<Link> links;
    const auto closeLink = [](const Link& link) {
        ::close(link.client);
        ::close(link.server);
    };
    for (;;) {
        // The watch list is rebuilt every round. Index 0 is the wake pipe and index 1 the
        // listener, followed by a client and a server entry for each link, which is why link i
        // reads watched[2 + 2 * i] and watched[3 + 2 * i].
        std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
        for (const Link& link : links) {
            watched.push_back({link.client, POLLIN, 0});
            watched.push_back({link.server, POLLIN, 0});
        }
        // Any poll error simply starts the next round.
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            continue;
        }
        // Any event on the wake pipe ends the loop before more data is relayed.
        if (watched[0].revents != 0) {
            break;
        }
        // Surviving links and newly accepted ones are gathered here and replace links at the end
        // of the round, so a new connection is first watched in the next round.
        std::vector<Link> open;
        if (watched[1].revents & POLLIN) {
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_un address = addressOf(m_serverPath);
            // If the server cannot be reached, the accepted client is closed right away instead of
            // being linked.
            if (client >= 0 && server >= 0 &&
                ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) ==
                    0) {
                open.push_back({client, server});
            } else {
                ::close(client);
                ::close(server);
            }
        }
        // Passes on what arrived; a side that closed closes the other.
        for (std::size_t i = 0; i < links.size(); ++i) {
            const Link& link = links[i];
            bool alive = true;
            for (const auto& [from, to, events] :
                 {std::tuple{link.client, link.server, watched[2 + 2 * i].revents},
                  std::tuple{link.server, link.client, watched[3 + 2 * i].revents}}) {
                // Any event, including a hang-up, leads to a read. A read of zero bytes, a read
                // error or a failed write marks the link dead, and the other direction of that
                // link is then skipped.
                if (alive && events != 0) {
                    char buffer[16384];
                    const ssize_t size = ::read(from, buffer, sizeof(buffer));
                    alive = size > 0 && writeAll(to, buffer, size);
                }
            }
            if (alive) {
                open.push_back(link);
            } else {
                closeLink(link);
            }
        }
        links = std::move(open);
    }
    // After the wake signal, every connection still open is closed on both sides.
    for (const Link& link : links) {
        closeLink(link);
    }
    ::close(listener);
}

}  // namespace orb::test
