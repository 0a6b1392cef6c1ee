#include "server/sessions.h"

#include <array>

#include <QByteArray>
#include <QRandomGenerator>

namespace orb::server {

QString Sessions::begin(const SignedIn& who) {
    std::array<quint32, 8> random{};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    const QByteArray token =
        QByteArray(reinterpret_cast<const char*>(random.data()), sizeof(random))
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const std::lock_guard lock(m_mutex);
    // Sessions idle past their time are forgotten here, so the table never grows with them.
    const auto now = Clock::now();
    std::erase_if(m_entries,
                  [&](const auto& entry) { return now - entry.second.lastUsed > m_idleTimeout; });
    m_entries[token.toStdString()] = {who, now};
    return QString::fromLatin1(token);
}

std::optional<SignedIn> Sessions::find(const QString& token) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(token.toStdString());
    if (found == m_entries.end()) {
        return std::nullopt;
    }
    const auto now = Clock::now();
    if (now - found->second.lastUsed > m_idleTimeout) {
        m_entries.erase(found);
        return std::nullopt;
    }
    found->second.lastUsed = now;
    return found->second.who;
}

bool Sessions::end(const QString& token) {
    const std::lock_guard lock(m_mutex);
    return m_entries.erase(token.toStdString()) > 0;
}

}  // namespace orb::server
