/*
 * Checks the password encoding: EncodeBytes turns bytes into text made of characters 32 to 95, and
 * EncodePassword puts a fixed salt in front of the password and encodes the UTF-16LE bytes of
 * both. Two helpers rebuild the expected form independently, one through Base64 with each alphabet
 * index shifted up by 32, the other by writing each code unit low byte first, so long inputs can
 * be checked without hand-worked strings. The last test pins the input size past which encoding
 * fails with error number 6.
 */
#include <QTest>

#include "automation/runtime_error.h"
#include "support/error_number.h"
#include "text/password_encoding.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// An independent reading of the stored form: standard Base64 without padding, each
// alphabet index v written as the character 32 + v.
QString viaBase64(const QByteArray& bytes) {
    // A character's index in this string is its Base64 value, 0 to 63, so the output runs from 32
    // to 95, the range the length test checks.
    static const QByteArray alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QString out;
    // OmitTrailingEquals drops the '=' padding, so n bytes give (4n + 2) / 3 characters.
    for (const char c : bytes.toBase64(QByteArray::OmitTrailingEquals)) {
        out.append(QChar(char16_t(alphabet.indexOf(c) + 32)));
    }
    return out;
}

QByteArray utf16le(const QString& text) {
    QByteArray bytes;
    for (const QChar unit : text) {
        // Low byte then high byte: little-endian UTF-16, the byte order the surrogate-pair row is
        // checked against.
        bytes.append(char(unit.unicode() & 0xFF)).append(char(unit.unicode() >> 8));
    }
    return bytes;
}

}  // namespace

class TestPasswordEncoding : public QObject {
    Q_OBJECT

private slots:
    void encodeBytesWorkedExamples() {
        // The six bytes are "abc" in UTF-16LE and give (4 × 6 + 2) / 3 = 8 characters.
        QCOMPARE(orb::EncodeBytes(QByteArray::fromHex("610062006300")), u"80!B &, "_s);
        QCOMPARE(orb::EncodeBytes(QByteArray::fromHex("6100")), u"80 "_s);
        QCOMPARE(orb::EncodeBytes(QByteArray()), QString());
        // All bits set, and every leftover size: 1, 2 and 3 bytes.
        QCOMPARE(orb::EncodeBytes(QByteArray::fromHex("FF")), u"_P"_s);
        // FFFF: 63, 63, then the last four bits padded to 111100 are 60, giving 92, a backslash.
        QCOMPARE(orb::EncodeBytes(QByteArray::fromHex("FFFF")), u"__\\"_s);
        QCOMPARE(orb::EncodeBytes(QByteArray::fromHex("FFFFFF")), u"____"_s);
    }

    void encodeBytesAgreesWithBase64OnEveryLength() {
        QByteArray bytes;
        // Lengths 0 to 299 cover every remainder modulo 3 many times; the byte is appended only
        // after the checks, so length 0 tests the empty array and each input is a prefix of the
        // next.
        for (int length = 0; length < 300; ++length) {
            const QString encoded = orb::EncodeBytes(bytes);
            QCOMPARE(encoded, viaBase64(bytes));
            QCOMPARE(encoded.size(), (4 * length + 2) / 3);
            for (const QChar c : encoded) {
                QVERIFY(c.unicode() >= 32 && c.unicode() <= 95);
            }
            bytes.append(char((length * 97 + 13) & 0xFF));
        }
    }

    void encodePassword_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("length");

        // Read as UTF-16 so the surrogate row can join salt and password into one string.
        const QString salt = QString::fromUtf16(orb::kPasswordSalt);
        // An empty password encodes only the salt: 38 bytes give (4 × 38 + 2) / 3 = 51 characters.
        // Each code unit adds two bytes, so "a" makes 40 bytes and 54 characters, and "Admin123"
        // makes 54 bytes and 72.
        QTest::newRow("empty") << QString()
                               << u")@ D \", .  R #D *P!Q &\\ ; !M ', =  C '8 <@!K &( )0 "_s << 51;
        QTest::newRow("one character")
            << u"a"_s << u")@ D \", .  R #D *P!Q &\\ ; !M ', =  C '8 <@!K &( )0!A  "_s << 54;
        QTest::newRow("two double-byte characters")
            << u"中文"_s << u")@ D \", .  R #D *P!Q &\\ ; !M ', =  C '8 <@!K &( )0 M3H=E"_s << 56;
        QTest::newRow("mixed")
            << u"Admin123"_s
            << u")@ D \", .  R #D *P!Q &\\ ; !M ', =  C '8 <@!K &( )0!! &0 ;0!I &X ,0 R #, "_s
            << 72;
        // Outside the Basic Multilingual Plane: two code units, four bytes.
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        // The expected value encodes salt and emoji as one byte string, which shows the salt comes
        // first and each surrogate is written as a separate unit: 42 bytes, 56 characters.
        QTest::newRow("surrogate pair") << emoji << viaBase64(utf16le(salt + emoji)) << 56;
    }

    void encodePassword() {
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QFETCH(int, length);
        const QString encoded = orb::EncodePassword(password);
        QCOMPARE(encoded, expected);
        QCOMPARE(encoded.size(), length);
    }

    // The same password always encodes the same way, and neither case nor leading or trailing
    // spaces are folded away.
    void encodePasswordKeepsCaseAndSpaces() {
        QCOMPARE(orb::EncodePassword(u"Secret"_s), orb::EncodePassword(u"Secret"_s));
        QVERIFY(orb::EncodePassword(u"Secret"_s) != orb::EncodePassword(u"secret"_s));
        QVERIFY(orb::EncodePassword(u" Secret"_s) != orb::EncodePassword(u"Secret"_s));
        QVERIFY(orb::EncodePassword(u"Secret "_s) != orb::EncodePassword(u"Secret"_s));
    }

    // 32767 bytes is the largest input that encodes; 32768 raises error number 6. For a password,
    // 38 + 2 × 16364 = 32766 bytes passes, while 16365 characters make 32768 bytes and fail.
    void overLongInputOverflows() {
        // The highest index may be 32766 at most.
        QCOMPARE(orb::EncodeBytes(QByteArray(32767, 'x')).size(), (4 * 32767 + 2) / 3);
        QCOMPARE(orb::test::ErrorNumberOf([] { orb::EncodeBytes(QByteArray(32768, 'x')); }), 6);
        // With the salt in front, 16,364 characters are the most a password may have.
        QCOMPARE(orb::EncodePassword(QString(16364, u'p')).size(), (4 * (38 + 2 * 16364) + 2) / 3);
        QCOMPARE(orb::test::ErrorNumberOf([] { orb::EncodePassword(QString(16365, u'p')); }), 6);
    }
};

QTEST_GUILESS_MAIN(TestPasswordEncoding)
#include "tst_password_encoding.moc"
