// The catalogues against the code: every built-in text the code shows has a finished
// translation in each catalogue, and the catalogues keep no text the code no longer has.
// The shown texts are found in the code itself: every string literal under src/ that holds
// Chinese characters, less the few below that are never shown.

#include <map>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "providers/qm_res_loader.h"
#include "text/space_trim.h"
#include "ts_catalogue.h"

using namespace Qt::Literals::StringLiterals;
using orb::test::TsMessage;

namespace {

// Literals with Chinese characters that the code uses but never shows.
const QSet<QString> kNotShown = {
    u"宋体"_s,  // the design font's face name
};

const QStringList kLanguages = {u"en"_s, u"cht"_s};
const QString kBaseName = u"Q7Base"_s;

bool hasChineseCharacters(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF)) {
            return true;
        }
    }
    return false;
}

// Resolves the escapes a string literal may hold.
QString unescape(const QString& body) {
    QString text;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) != u'\\' || i + 1 == body.size()) {
            text += body.at(i);
            continue;
        }
        const QChar next = body.at(++i);
        if (next == u'u' || next == u'U') {
            const int digits = next == u'u' ? 4 : 8;
            const char32_t code = body.mid(i + 1, digits).toUInt(nullptr, 16);
            text += QString::fromUcs4(&code, 1);
            i += digits;
        } else if (next == u'n') {
            text += u'\n';
        } else if (next == u't') {
            text += u'\t';
        } else if (next == u'r') {
            text += u'\r';
        } else {
            text += next;  // \\ \" \' \?
        }
    }
    return text;
}

struct FoundText {
    QString text;
    QString place;  // file:line of its first use
};

// The string literals of a C++ source, with the line each starts on. Comments, character
// literals and digit separators are skipped; raw strings are read as they stand.
QList<FoundText> stringLiterals(const QString& source, const QString& file) {
    QList<FoundText> found;
    int line = 1;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < n ? source.at(i + 1) : QChar();
        if (c == u'\n') {
            ++line;
        } else if (c == u'/' && next == u'/') {
            while (i < n && source.at(i) != u'\n') {
                ++i;
            }
            --i;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = source.indexOf(u"*/"_s, i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += int(source.sliced(i, stop - i).count(u'\n'));
            i = stop - 1;
        } else if (c == u'\'') {
            if (i > 0 && source.at(i - 1).isDigit()) {
                continue;  // 1'000
            }
            for (++i; i < n && source.at(i) != u'\''; ++i) {
                if (source.at(i) == u'\\') {
                    ++i;
                }
            }
        } else if (c == u'"') {
            const int startLine = line;
            QString text;
            if (i > 0 && source.at(i - 1) == u'R') {
                const qsizetype open = source.indexOf(u'(', i);
                const QString closing = u')' + source.sliced(i + 1, open - i - 1) + u'"';
                const qsizetype end = source.indexOf(closing, open);
                text = source.sliced(open + 1, end - open - 1);
                line += int(text.count(u'\n'));
                i = end + closing.size() - 1;
            } else {
                const qsizetype start = i + 1;
                for (++i; i < n && source.at(i) != u'"'; ++i) {
                    if (source.at(i) == u'\\') {
                        ++i;
                    }
                }
                text = unescape(source.sliced(start, i - start));
            }
            found << FoundText{text, u"%1:%2"_s.arg(file).arg(startLine)};
        }
    }
    return found;
}

// The shown texts of the product's sources, as the lookup asks for them: without the
// spaces around them. Keyed by text, so each appears once.
std::map<QString, QString> shownTexts() {
    std::map<QString, QString> texts;
    const QDir root(QStringLiteral(ORB_SOURCE_DIR));
    QDirIterator files(root.path(), {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString relative = root.relativeFilePath(file.fileName());
        for (const FoundText& literal :
             stringLiterals(QString::fromUtf8(file.readAll()), relative)) {
            const QString text = orb::TrimSpaces(literal.text);
            if (hasChineseCharacters(text) && !kNotShown.contains(text)) {
                texts.emplace(text, literal.place);
            }
        }
    }
    return texts;
}

QList<TsMessage> catalogue(const QString& language) {
    return orb::test::ReadTsFile(orb::test::CatalogueSource(language));
}

// "(&N)" in a Chinese text, "&New" in an English one; "&&" is a plain ampersand.
int accessKeys(const QString& text) {
    static const QRegularExpression marker(uR"((?<!&)&(?!&)\S)"_s);
    int count = 0;
    for (auto match = marker.globalMatch(text); match.hasNext(); match.next()) {
        ++count;
    }
    return count;
}

}  // namespace

class TestCatalogues : public QObject {
    Q_OBJECT

private slots:
    void scanFindsStringLiteralsOnly_data();
    void scanFindsStringLiteralsOnly();
    void everyShownTextIsTranslated_data();
    void everyShownTextIsTranslated();
    void entriesAreWellFormed_data();
    void entriesAreWellFormed();
    void cataloguesHoldTheSameTexts();
    void cataloguesKeepNoStaleText();
};

void TestCatalogues::scanFindsStringLiteralsOnly_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("literals");

    QTest::newRow("literal forms") << uR"(f(u"甲"_s, QStringLiteral("乙"), "丙");)"_s
                                   << QStringList{u"甲"_s, u"乙"_s, u"丙"_s};
    QTest::newRow("comments are skipped")
        << u"// \"注释\"\n/* \"块\" */ x = u\"文字\"_s;"_s << QStringList{u"文字"_s};
    QTest::newRow("character literals and digit separators")
        << u"c = '\"'; n = 1'000; s = u\"甲'\"_s; q = '\\'';"_s << QStringList{u"甲'"_s};
    QTest::newRow("escapes") << uR"(u"\u3000甲\"乙\\")"_s << QStringList{u"\u3000甲\"乙\\"_s};
    QTest::newRow("raw string") << u"uR\"x(甲\"乙)x\" + u\"丙\""_s
                                << QStringList{u"甲\"乙"_s, u"丙"_s};
}

void TestCatalogues::scanFindsStringLiteralsOnly() {
    QFETCH(QString, source);
    QFETCH(QStringList, literals);
    QStringList found;
    for (const FoundText& literal : stringLiterals(source, u"sample.cpp"_s)) {
        found << literal.text;
    }
    QCOMPARE(found, literals);
    QVERIFY(!shownTexts().empty());
}

void TestCatalogues::everyShownTextIsTranslated_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    for (const auto& [text, place] : shownTexts()) {
        for (const QString& language : kLanguages) {
            QTest::newRow(qPrintable(u"%1 %2 (%3)"_s.arg(language, text, place)))
                << language << text;
        }
    }
}

void TestCatalogues::everyShownTextIsTranslated() {
    QFETCH(QString, language);
    QFETCH(QString, text);

    const QList<TsMessage> messages = catalogue(language);
    const auto entry = std::find_if(messages.cbegin(), messages.cend(),
                                    [&](const TsMessage& m) { return m.source == text; });
    QVERIFY2(entry != messages.cend(), "no entry in the catalogue");
    QVERIFY2(entry->type.isEmpty(), "the translation is not finished");

    // And the compiled catalogue next to the programs gives it.
    orb::QmResLoader loader;
    loader.ResFileBaseName(kBaseName);
    loader.LanguageID(language);
    const bool meantEmpty = entry->context == kBaseName + orb::QmResLoader::kEmptyTranslationSuffix;
    QCOMPARE(loader.translate(text), meantEmpty ? QString() : entry->translation);
}

void TestCatalogues::entriesAreWellFormed_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<TsMessage>("message");
    for (const QString& language : kLanguages) {
        for (const TsMessage& message : catalogue(language)) {
            QTest::newRow(qPrintable(language + u' ' + message.source)) << language << message;
        }
    }
}

void TestCatalogues::entriesAreWellFormed() {
    QFETCH(QString, language);
    QFETCH(TsMessage, message);

    QVERIFY(message.context == kBaseName ||
            message.context == kBaseName + orb::QmResLoader::kEmptyTranslationSuffix);
    QCOMPARE(orb::TrimSpaces(message.source), message.source);
    QCOMPARE(message.type, QString());
    QVERIFY(!message.translation.isEmpty());
    QCOMPARE(accessKeys(message.translation), accessKeys(message.source));
    const QList<TsMessage> messages = catalogue(language);
    QCOMPARE(std::count_if(messages.cbegin(), messages.cend(),
                           [&](const TsMessage& m) { return m.source == message.source; }),
             1);
}

void TestCatalogues::cataloguesHoldTheSameTexts() {
    QStringList sources[2];
    for (int i = 0; i < 2; ++i) {
        for (const TsMessage& message : catalogue(kLanguages.at(i))) {
            sources[i] << message.source;
        }
        sources[i].sort();
    }
    QCOMPARE(sources[1], sources[0]);
}

void TestCatalogues::cataloguesKeepNoStaleText() {
    // The catalogues are written ahead of the windows and the seeded store; until all of
    // them are in the tree, a text only they will show would look stale.
    const QDir root(QStringLiteral(ORB_SOURCE_DIR));
    for (const QString& layer : {u"windows/user_info"_s, u"windows/warrant"_s, u"store"_s}) {
        if (!root.exists(layer)) {
            QSKIP(qPrintable(u"src/%1 is not in the tree yet"_s.arg(layer)));
        }
    }
    const auto texts = shownTexts();
    QStringList stale;
    for (const TsMessage& message : catalogue(u"en"_s)) {
        if (texts.count(message.source) == 0) {
            stale << message.source;
        }
    }
    QCOMPARE(stale, QStringList());
}

QTEST_GUILESS_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
