// The grant rules the permission dialog and the command line share, on a small object:
//   1 Reports (1)            top entry with two sub-entries
//     2 Print (2)
//     3 Export (4)
//   4 Hidden (8)             hidden in this edition
//     5 Hidden child (16)    hidden with it
//   6 Settings (32)          top entry alone
// Each row starts from a stored mask, applies clicks in order, and gives what is checked
// and what a save sends.

#include <algorithm>

#include <QTest>

#include "component/grant_rules.h"

using namespace Qt::Literals::StringLiterals;
using orb::GrantRules;
using orb::MaskProblem;

namespace {

// Entries are id, parent id, caption, bit and hidden flag, following the tree in the header;
// parent 0 marks a top entry.
GrantRules object() {
    return GrantRules({{1, 0, u"Reports"_s, 1, false},
                       {2, 1, u"Print"_s, 2, false},
                       {3, 1, u"Export"_s, 4, false},
                       {4, 0, u"Hidden"_s, 8, true},
                       {5, 4, u"Hidden child"_s, 16, true},
                       {6, 0, u"Settings"_s, 32, false}});
}

// "+2 -3": check entry 2, then clear entry 3.
void click(const GrantRules& rules, QSet<int32_t>& checked, const QString& clicks) {
    // Any word not starting with '+' clears its entry. An empty string applies no clicks, since
    // SkipEmptyParts drops empty words.
    for (const QString& one : clicks.split(u' ', Qt::SkipEmptyParts)) {
        rules.setChecked(checked, one.mid(1).toInt(), one.startsWith(u'+'));
    }
}

// QSet order is unspecified, so ids are sorted before comparison with the row's list.
QList<int32_t> sorted(const QSet<int32_t>& set) {
    QList<int32_t> list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace

class TestGrantRules : public QObject {
    Q_OBJECT

private slots:
    void clicksAndSaves_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QList<int32_t>>("checked");
        QTest::addColumn<int>("saved");
        // Entry 1 stays clear although its sub-entry's bit 2 is stored. Bit 64 matches no entry
        // and is dropped, so 2|32|64 saves as 34.
        QTest::newRow("an entry shows checked only with all its bits")
            << (2 | 32 | 64) << u""_s << QList<int32_t>{2, 6} << (2 | 32);
        QTest::newRow("checking a sub-entry checks its parent")
            << 0 << u"+3"_s << QList<int32_t>{1, 3} << (1 | 4);
        QTest::newRow("checking a parent checks its sub-entries")
            << 0 << u"+1"_s << QList<int32_t>{1, 2, 3} << (1 | 2 | 4);
        QTest::newRow("clearing one of two checked sub-entries keeps the parent")
            << (1 | 2 | 4) << u"-2"_s << QList<int32_t>{1, 3} << (1 | 4);
        QTest::newRow("clearing the last checked sub-entry clears the parent")
            << (1 | 2) << u"-2"_s << QList<int32_t>{} << 0;
        QTest::newRow("clearing a parent clears its sub-entries")
            << (1 | 2 | 4 | 32) << u"-1"_s << QList<int32_t>{6} << 32;
        // Clearing entries 1 and 6 drops bits 1, 2 and 32 but keeps hidden 8|16 = 24 from the
        // stored mask.
        QTest::newRow("hidden bits are kept as stored when everything is cleared")
            << (1 | 2 | 8 | 16 | 32) << u"-1 -6"_s << QList<int32_t>{} << (8 | 16);
        QTest::newRow("hidden bits are never added")
            << 0 << u"+1 +6"_s << QList<int32_t>{1, 2, 3, 6} << (1 | 2 | 4 | 32);
        QTest::newRow("a hidden sub-entry without its parent is kept too")
            << 16 << u"+6"_s << QList<int32_t>{6} << (16 | 32);
    }
    // The state starts from what checkedFor reads out of the stored mask, so the clicks act on
    // what a dialog would show. maskToSave then combines the checked shown bits with the stored
    // hidden ones.
    void clicksAndSaves() {
        QFETCH(int, stored);
        QFETCH(QString, clicks);
        QFETCH(QList<int32_t>, checked);
        QFETCH(int, saved);
        const GrantRules rules = object();
        QSet<int32_t> state = rules.checkedFor(stored);
        click(rules, state, clicks);
        QCOMPARE(sorted(state), checked);
        QCOMPARE(rules.maskToSave(state, stored), saved);
    }

    void wholeMasks_data() {
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("problem");  // -1: none
        // 1|2|8 passes against stored 8 because the hidden bit is unchanged. Any bit outside the
        // six entries, including the high bits of -1, is UnknownBits. A hidden bit that differs
        // from the stored mask in either direction is ChangesHidden.
        QTest::newRow("shown bits only, hidden as stored") << (1 | 2 | 8) << 8 << -1;
        QTest::newRow("a bit no entry has") << 64 << 0 << int(MaskProblem::UnknownBits);
        QTest::newRow("negative") << -1 << 0 << int(MaskProblem::UnknownBits);
        QTest::newRow("setting a hidden bit") << 8 << 0 << int(MaskProblem::ChangesHidden);
        QTest::newRow("clearing a hidden bit") << 1 << 16 << int(MaskProblem::ChangesHidden);
    }
    void wholeMasks() {
        QFETCH(int, wanted);
        QFETCH(int, stored);
        QFETCH(int, problem);
        const auto found = object().checkMask(wanted, stored);
        QCOMPARE(found ? int(*found) : -1, problem);
    }

    // Shown bits sum to 39 and hidden bits to 24; each entry's bit falls in exactly one of the
    // two.
    void bitsAreSplitByWhatIsShown() {
        const GrantRules rules = object();
        QCOMPARE(rules.shownBits(), 1 | 2 | 4 | 32);
        QCOMPARE(rules.hiddenBits(), 8 | 16);
    }
};

QTEST_GUILESS_MAIN(TestGrantRules)
#include "tst_grant_rules.moc"
