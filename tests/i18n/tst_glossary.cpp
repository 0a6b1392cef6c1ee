// The catalogues and the help pages against the glossary in docs/glossary.md: one term per
// idea in each language, so that a new text cannot bring back a second term for an idea.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "ts_catalogue.h"

using namespace Qt::Literals::StringLiterals;
using orb::test::TsMessage;

namespace {

// One glossary row: the Simplified Chinese term, its Traditional Chinese form, the words each
// language must not use for it, and the sources exempt from it.
struct Term {
    QString simplified;
    QString traditional;
    // English words ruled out for the term, matched as whole words regardless of case.
    QStringList englishNot;
    // Traditional Chinese strings ruled out for the term, matched as plain substrings.
    QStringList traditionalNot;
    // Compared with a source as a whole, by equality.
    QStringList except;  // whole sources that mean another idea
};

// Splits a cell on commas, trims each item and drops empty ones: " a, ,b " gives a and b, and an
// empty cell gives an empty list.
QStringList cellList(const QString& cell) {
    QStringList items;
    for (const QString& item : cell.split(u',')) {
        if (!item.trimmed().isEmpty()) {
            items << item.trimmed();
        }
    }
    return items;
}

// An unreadable file ends the whole run through qFatal, not just the test that needed it.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    return QString::fromUtf8(file.readAll());
}

// The glossary's table rows, header and rule left out.
QList<Term> readGlossary() {
    QList<Term> terms;
    const QStringList lines =
        readText(QDir(QStringLiteral(ORB_DOCS_DIR)).filePath(u"glossary.md"_s)).split(u'\n');
    // The first row that starts with '|' is the header. After it, the row whose first cell starts
    // with "---" is the rule.
    bool header = true;
    for (const QString& line : lines) {
        if (!line.startsWith(u'|')) {
            continue;
        }
        // Splitting "| a | b |" gives "", " a ", " b ", ""; the mid call drops the empty pieces
        // outside the outer pipes.
        QStringList cells = line.split(u'|');
        cells = cells.mid(1, cells.size() - 2);
        if (header || cells.value(0).startsWith(u"---"_s)) {
            header = false;
            continue;
        }
        // A row must have exactly six cells. The second one is never read.
        if (cells.size() != 6) {
            qFatal("a glossary row without six cells: %s", qPrintable(line));
        }
        terms.append({cells[0].trimmed(), cells[2].trimmed(), cellList(cells[3]),
                      cellList(cells[4]), cellList(cells[5])});
    }
    return terms;
}

// Maps each Simplified Chinese source to its translation. A repeated source keeps the last
// translation read.
QMap<QString, QString> translations(const QString& language) {
    QMap<QString, QString> bySource;
    for (const TsMessage& message : orb::test::ReadTsFile(orb::test::CatalogueSource(language))) {
        bySource.insert(message.source, message.translation);
    }
    return bySource;
}

// The page for a language is user_list.<language>.html, for example user_list.cht.html.
QString helpPage(const QString& language) {
    return readText(
        QDir(QStringLiteral(ORB_HELP_DIR)).filePath(u"user_list.%1.html"_s.arg(language)));
}

// The word is escaped so its characters match literally, with \b on each side. "user" matches in
// "User list" but not in "users".
bool hasWord(const QString& text, const QString& word) {
    return text.contains(QRegularExpression(u"\\b"_s + QRegularExpression::escape(word) + u"\\b"_s,
                                            QRegularExpression::CaseInsensitiveOption));
}

}  // namespace

class TestGlossary : public QObject {
    Q_OBJECT

private:
    QList<Term> m_terms;
    // Both maps are keyed by the Simplified Chinese source.
    QMap<QString, QString> m_english;
    QMap<QString, QString> m_traditional;

private slots:
    // initTestCase runs before any _data function, so helpNamesRightsAsTheTreeDoes_data can
    // already read these maps.
    void initTestCase() {
        m_terms = readGlossary();
        m_english = translations(u"en"_s);
        m_traditional = translations(u"cht"_s);
        QVERIFY(!m_terms.isEmpty());
        QVERIFY(!m_english.isEmpty());
    }

    // A text that holds a term says it the glossary's way in both translations.
    void translationsUseTheGlossarysTerms() {
        // The sources come from the Traditional catalogue. The English translation is looked up by
        // the same source, and an absent one reads as empty, so it matches no word.
        QStringList wrong;
        for (const Term& term : m_terms) {
            for (auto it = m_traditional.cbegin(); it != m_traditional.cend(); ++it) {
                const QString& source = it.key();
                // The term is found as a substring of the source, while the exemptions must equal
                // the whole source.
                if (!source.contains(term.simplified) || term.except.contains(source)) {
                    continue;
                }
                if (!it.value().contains(term.traditional)) {
                    wrong << u"%1 → %2 (%3 is %4)"_s.arg(source, it.value(), term.simplified,
                                                         term.traditional);
                }
                for (const QString& word : term.englishNot) {
                    if (hasWord(m_english.value(source), word)) {
                        wrong << u"%1 → %2 (%3 is not \"%4\")"_s.arg(
                            source, m_english.value(source), term.simplified, word);
                    }
                }
            }
        }
        // All mismatches are collected first and reported together, one per line.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    // The second terms the glossary rules out appear nowhere: windows, help, desktop entry.
    void ruledOutTermsAppearNowhere() {
        const QString traditionalHelp = helpPage(u"cht"_s);
        QString desktopEntry;
        // Only the lines holding a [zh_TW]= key of the desktop entry are kept, so other languages'
        // entries are not searched.
        for (const QString& line :
             readText(QDir(QStringLiteral(ORB_PACKAGING_DIR)).filePath(u"orb-usermgr.desktop"_s))
                 .split(u'\n')) {
            if (line.contains(u"[zh_TW]="_s)) {
                desktopEntry += line + u'\n';
            }
        }
        const QString englishHelp = helpPage(u"en"_s);
        QStringList found;
        for (const Term& term : m_terms) {
            for (const QString& avoided : term.traditionalNot) {
                for (auto it = m_traditional.cbegin(); it != m_traditional.cend(); ++it) {
                    // Traditional Chinese is searched by substring, English only by whole word.
                    if (it.value().contains(avoided)) {
                        found << u"%1 in %2"_s.arg(avoided, it.value());
                    }
                }
                if (traditionalHelp.contains(avoided)) {
                    found << u"%1 in the Traditional Chinese help"_s.arg(avoided);
                }
                if (desktopEntry.contains(avoided)) {
                    found << u"%1 in the desktop entry"_s.arg(avoided);
                }
            }
            // The English ruled-out words are searched here in the English help only.
            for (const QString& avoided : term.englishNot) {
                if (hasWord(englishHelp, avoided)) {
                    found << u"\"%1\" in the English help"_s.arg(avoided);
                }
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // A line break in a page is a space on the screen: none follows full-width punctuation,
    // which carries its own spacing.
    void helpPagesLeaveNoSpaceAfterFullWidthPunctuation_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("chs") << u"chs"_s;
        QTest::newRow("cht") << u"cht"_s;
    }
    void helpPagesLeaveNoSpaceAfterFullWidthPunctuation() {
        QFETCH(QString, language);
        // Matches a full-width mark followed by whitespace, which includes a line break, or by the
        // start of a <br tag. Only the first hit is reported.
        const QRegularExpression strayed(u"[，。：；、？！）」”](?:\\s|<br)"_s);
        const QRegularExpressionMatch match = strayed.match(helpPage(language));
        QVERIFY2(!match.hasMatch(), qPrintable(match.captured()));
    }

    // The help names each right as the permission tree shows it.
    void helpNamesRightsAsTheTreeDoes_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("treeNames");
        QTest::newRow("chs") << u"chs"_s
                             << QStringList{u"系统管理"_s, u"用户维护"_s, u"用户授权"_s};
        // The English and Traditional names come from the catalogues, so the help must follow
        // them. A missing translation gives an empty name, which the test rejects.
        QTest::newRow("en") << u"en"_s
                            << QStringList{m_english.value(u"系统管理"_s),
                                           m_english.value(u"用户维护"_s),
                                           m_english.value(u"用户授权"_s)};
        QTest::newRow("cht") << u"cht"_s
                             << QStringList{m_traditional.value(u"系统管理"_s),
                                            m_traditional.value(u"用户维护"_s),
                                            m_traditional.value(u"用户授权"_s)};
    }
    void helpNamesRightsAsTheTreeDoes() {
        QFETCH(QString, language);
        QFETCH(QStringList, treeNames);
        // simplified() turns each run of whitespace into one space, so a name wrapped across lines
        // in the HTML still matches.
        const QString page = helpPage(language).simplified();
        for (const QString& name : treeNames) {
            QVERIFY2(!name.isEmpty() && page.contains(name), qPrintable(name));
        }
        // The page must not contain this quoted phrase with 权限 after it.
        QVERIFY(!page.contains(u"“用户管理”权限"_s));
    }
};

// Runs with a QCoreApplication, since no widgets are needed.
QTEST_GUILESS_MAIN(TestGlossary)
#include "tst_glossary.moc"
