/*
 * Checks four text rules through QtTest: which 16-bit key codes input accepts, how many bytes text
 * takes in a code page, which ANSI code a character maps to, how a code page setting string is
 * read, and that trimming removes only the plain space. Each data-driven test pairs a _data slot
 * that builds rows with a slot of the same name that fetches the columns and compares one call's
 * result.
 */
#include <QTest>

#include "text/code_page.h"
#include "text/input_rules.h"
#include "text/space_trim.h"

using namespace Qt::Literals::StringLiterals;
using orb::CodePage;

// Lets QTest::addColumn and QFETCH carry CodePage values; without it the data tables do not
// compile.
Q_DECLARE_METATYPE(orb::CodePage)

class TestInputRules : public QObject {
    Q_OBJECT

private slots:
    // The loop tries every int16_t value, so the condition below is the whole rule: every negative
    // code (a double-byte character), ASCII letters and digits, underscore, backspace (8),
    // carriage return (13), and 3 and 22 (Ctrl+C and Ctrl+V, counted as the Ctrl+X and Ctrl+Z
    // below are).
    void isAllowedKeyAcceptsExactlyTheListedCodes() {
        for (int code = -32768; code <= 32767; ++code) {
            const bool listed = code < 0 || (code >= 'a' && code <= 'z') ||
                                (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') ||
                                code == '_' || code == 8 || code == 13 || code == 3 || code == 22;
            // The cast is exact because the loop stays inside the int16_t range; failing at the
            // first mismatch with its code avoids 65536 separate checks.
            if (orb::IsAllowedKey(int16_t(code)) != listed) {
                QFAIL(qPrintable(u"key code %1"_s.arg(code)));
            }
        }
        // The cases people ask about.
        QVERIFY(!orb::IsAllowedKey(32));
        QVERIFY(!orb::IsAllowedKey('-'));
        QVERIFY(!orb::IsAllowedKey('.'));
        QVERIFY(!orb::IsAllowedKey(24));              // Ctrl+X
        QVERIFY(!orb::IsAllowedKey(26));              // Ctrl+Z
        // 200 is still positive as an int16_t, so it is refused; above 127 only values whose high
        // bit makes them negative pass.
        QVERIFY(!orb::IsAllowedKey(200));             // single-byte codes above 127
        QVERIFY(orb::IsAllowedKey(int16_t(0xD6D0)));  // 中 in GBK
    }

    // A character the code page stores in two bytes counts 2, a single-byte one counts 1, and one
    // the code page cannot represent also counts 1; for example "ab中" in GBK is 1 + 1 + 2 = 4.
    void textByteLength_data() {
        QTest::addColumn<CodePage>("codePage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");

        QTest::newRow("empty") << CodePage::Gbk << QString() << 0;
        QTest::newRow("two letters and one Chinese character") << CodePage::Gbk << u"ab中"_s << 4;
        QTest::newRow("GBK traditional form") << CodePage::Gbk << u"體"_s << 2;
        QTest::newRow("GBK full-width space") << CodePage::Gbk << u"\u3000"_s << 2;
        QTest::newRow("GBK unrepresentable counts 1") << CodePage::Gbk << u"\u0E01"_s << 1;
        // U+1F600 is two UTF-16 code units; each counts 1 on its own, giving 2.
        QTest::newRow("surrogate pair counts each unit")
            << CodePage::Gbk << QString::fromUcs4(U"\U0001F600") << 2;
        QTest::newRow("Big5 Chinese") << CodePage::Big5 << u"ab體"_s << 4;
        // A character found only in simplified form has no Big5 code, so it counts 1 like any
        // unrepresentable one.
        QTest::newRow("Big5 simplified-only character") << CodePage::Big5 << u"这"_s << 1;
        // In CP1252 each of the five characters, é and € included, is one byte.
        QTest::newRow("CP1252 accented letters") << CodePage::Windows1252 << u"café€"_s << 5;
        QTest::newRow("CP1252 Chinese is unrepresentable")
            << CodePage::Windows1252 << u"中文"_s << 2;
        QTest::newRow("thirty Latin letters") << CodePage::Gbk << QString(30, u'a') << 30;
        // 15 × 2 = 30 bytes, the same total as the thirty Latin letters above.
        QTest::newRow("fifteen Chinese characters") << CodePage::Gbk << QString(15, u'中') << 30;
    }

    void textByteLength() {
        QFETCH(CodePage, codePage);
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QCOMPARE(orb::TextByteLength(text, codePage), bytes);
    }

    // Double-byte codes come back as both bytes in one int16_t, so they are negative; single-byte
    // codes keep their value, and a character missing from the code page yields '?'.
    void doubleByteCodesAreNegative() {
        QCOMPARE(orb::AnsiCharCode(u'中', CodePage::Gbk), int16_t(0xD6D0));
        QCOMPARE(orb::AnsiCharCode(u'體', CodePage::Big5), int16_t(0xC5E9));
        QCOMPARE(orb::AnsiCharCode(u'a', CodePage::Big5), int16_t('a'));
        QCOMPARE(orb::AnsiCharCode(u'é', CodePage::Windows1252), int16_t(0xE9));
        QCOMPARE(orb::AnsiCharCode(u'中', CodePage::Windows1252), int16_t('?'));
    }

    // An unset or unrecognised setting falls back to GBK; the numbers 936 and 950 select the same
    // pages as their names, and spaces around the value are ignored.
    void codePageSetting_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<CodePage>("codePage");
        QTest::newRow("unset") << QString() << CodePage::Gbk;
        QTest::newRow("936") << u"936"_s << CodePage::Gbk;
        QTest::newRow("big5") << u"big5"_s << CodePage::Big5;
        QTest::newRow("950") << u"950"_s << CodePage::Big5;
        QTest::newRow("1252") << u" 1252 "_s << CodePage::Windows1252;
        QTest::newRow("unknown") << u"utf-8"_s << CodePage::Gbk;
    }

    void codePageSetting() {
        QFETCH(QString, setting);
        QFETCH(CodePage, codePage);
        QCOMPARE(orb::CodePageFromSetting(setting), codePage);
    }

    // Only U+0020 is removed, unlike QString::trimmed: tabs, line breaks, the no-break space and
    // the full-width space stay, and a string of nothing but spaces becomes empty.
    void trimRemovesSpacesOnly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("spaces") << u"  a b  "_s << u"a b"_s;
        QTest::newRow("only spaces") << u"   "_s << QString();
        QTest::newRow("tab kept") << u"\ta\t"_s << u"\ta\t"_s;
        QTest::newRow("line breaks kept") << u" \r\na\r\n "_s << u"\r\na\r\n"_s;
        QTest::newRow("no-break space kept") << u"\u00A0a "_s << u"\u00A0a"_s;
        QTest::newRow("full-width space kept") << u"\u3000a\u3000"_s << u"\u3000a\u3000"_s;
    }

    void trimRemovesSpacesOnly() {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(orb::TrimSpaces(text), trimmed);
    }
};

// Runs under a QCoreApplication, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TestInputRules)
#include "tst_input_rules.moc"
