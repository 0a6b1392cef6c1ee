// The stored form of a password and the byte length of typed text. For any input: the encoding
// has ceil(4n/3) characters between space and underscore that read back, six bits each, to
// the bytes (the salt's and the password's UTF-16LE) with zero filler bits; the length in
// every code page lies between one and two bytes a character and adds up over pieces.

#include <QByteArray>

#include "automation/runtime_error.h"
#include "fuzz_support.h"
#include "text/input_rules.h"
#include "text/password_encoding.h"

using orb::fuzz::Require;

namespace {

// The bytes an encoded text stands for, and whether its filler bits are zero.
QByteArray decoded(const QString& encoded, bool& fillerIsZero) {
    QByteArray bytes;
    uint32_t bits = 0;
    int held = 0;
    for (const QChar c : encoded) {
        bits = (bits << 6) | uint32_t(c.unicode() - 32);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.append(char((bits >> held) & 0xff));
        }
    }
    fillerIsZero = (bits & ((1u << held) - 1)) == 0;
    return bytes;
}

QByteArray utf16le(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

void checkEncoding(const QString& encoded, const QByteArray& bytes) {
    Require(encoded.size() == (4 * bytes.size() + 2) / 3, "ceil(4n/3) characters");
    for (const QChar c : encoded) {
        Require(c.unicode() >= 32 && c.unicode() <= 95, "characters from space to underscore");
    }
    bool fillerIsZero = false;
    Require(decoded(encoded, fillerIsZero) == bytes, "the encoding reads back to the bytes");
    Require(fillerIsZero, "filler bits are zero");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        checkEncoding(orb::EncodeBytes(bytes), bytes);
        Require(size < 32767, "only inputs below the counter's limit are encoded");
    } catch (const orb::AutomationError& error) {
        Require(size >= 32767 && error.number() == int(orb::ErrorNumber::Overflow),
                "only overflow, and only beyond the counter's limit");
    }

    const QString password = orb::fuzz::TextOf(data, size);
    if (password.size() <= 16364) {
        checkEncoding(orb::EncodePassword(password),
                      utf16le(QString::fromUtf16(orb::kPasswordSalt) + password));
    }

    const qsizetype half = password.size() / 2;
    for (const orb::CodePage page :
         {orb::CodePage::Gbk, orb::CodePage::Big5, orb::CodePage::Windows1252}) {
        const int32_t length = orb::TextByteLength(password, page);
        Require(length >= password.size() && length <= 2 * password.size(),
                "one or two bytes a character");
        Require(length == orb::TextByteLength(password.left(half), page) +
                              orb::TextByteLength(password.mid(half), page),
                "lengths add up over pieces");
        bool ascii = true;
        for (const QChar c : password) {
            ascii = ascii && c.unicode() < 0x80;
        }
        Require(!ascii || length == password.size(), "ASCII takes one byte a character");
    }
    return 0;
}
