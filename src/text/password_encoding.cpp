#include "text/password_encoding.h"

#include "automation/runtime_error.h"

namespace orb {

namespace {
// Positions are counted in a signed 16-bit counter in the stored form's original encoder;
// longer input cannot be encoded, and other clients cannot have stored it either.
constexpr qsizetype kHighestEncodableIndex = 32766;
}  // namespace

QString EncodeBytes(const QByteArray& bytes) {
    if (bytes.size() - 1 > kHighestEncodableIndex) {
        throw AutomationError(ErrorNumber::Overflow);
    }
    QString out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    quint32 acc = 0;
    int pendingBits = 0;
    for (const char c : bytes) {
        acc = (acc << 8) | static_cast<quint8>(c);
        pendingBits += 8;
        while (pendingBits >= 6) {
            pendingBits -= 6;
            out.append(QChar(char16_t(((acc >> pendingBits) & 0x3F) + 32)));
        }
        acc &= (1u << pendingBits) - 1;
    }
    if (pendingBits > 0) {
        out.append(QChar(char16_t(((acc << (6 - pendingBits)) & 0x3F) + 32)));
    }
    return out;
}

qsizetype LongestEncodablePassword() {
    const qsizetype saltBytes = (std::size(kPasswordSalt) - 1) * 2;
    return (kHighestEncodableIndex + 1 - saltBytes) / 2;
}

QString EncodePassword(const QString& password) {
    const QString text = QString::fromUtf16(kPasswordSalt) + password;
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar unit : text) {
        bytes.append(static_cast<char>(unit.unicode() & 0xFF));
        bytes.append(static_cast<char>(unit.unicode() >> 8));
    }
    return EncodeBytes(bytes);
}

}  // namespace orb
