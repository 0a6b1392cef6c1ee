/*
 * Tests the error record reached through Err(). Raise fills the record and throws an
 * AutomationError carrying the same values, and Set copies a caught error into it. Clear empties
 * the record, and each thread keeps a record of its own. cleanup clears the record after every
 * test, because the record outlives a single test on the same thread.
 */
#include <thread>

#include <QTest>

#include "automation/error_record.h"

using namespace Qt::Literals::StringLiterals;
using orb::AutomationError;
using orb::Err;
using orb::ErrorInfo;

class TestErrorRecord : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Err().Clear(); }

    void raiseFillsTheRecordAndThrows_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("recordedNumber");
        QTest::addColumn<QString>("recordedDescription");

        QTest::newRow("own description")
            << 1004 << u"Store offline"_s << 1004 << u"Store offline"_s;
        // With an empty description, the record takes the runtime's own wording for the number.
        QTest::newRow("runtime's wording") << 13 << QString() << 13 << u"类型不匹配"_s;
        // Number 0 is recorded and thrown as 5, together with the wording for 5.
        QTest::newRow("number 0 is an invalid call")
            << 0 << QString() << 5 << u"无效的过程调用或参数"_s;
    }

    void raiseFillsTheRecordAndThrows() {
        QFETCH(int, number);
        QFETCH(QString, description);
        QFETCH(int, recordedNumber);
        QFETCH(QString, recordedDescription);
        int thrown = 0;
        QString thrownDescription;

        try {
            Err().Raise(number, u"Module"_s, description, u"help.chm"_s, 12);
        } catch (const AutomationError& error) {
            thrown = error.number();
            thrownDescription = error.description();
        }

        // ErrorInfo's fields in order: number, description, source, help file, help context.
        const ErrorInfo expected{recordedNumber, recordedDescription, u"Module"_s, u"help.chm"_s,
                                 12};
        QCOMPARE(Err().info(), expected);
        QCOMPARE(thrown, recordedNumber);
        QCOMPARE(thrownDescription, recordedDescription);
    }

    void setRecordsATrappedErrorAndClearEmptiesIt() {
        // The help file set here is gone after Set: the caught error replaces the whole record,
        // leaving an empty help file and context 0.
        Err().HelpFile(u"old.chm"_s);
        Err().Set(AutomationError(429, u"Cannot create object"_s, u"VTSUsrMgr.cUser"_s));
        QCOMPARE(Err().info(),
                 (ErrorInfo{429, u"Cannot create object"_s, u"VTSUsrMgr.cUser"_s, {}, 0}));

        Err().Clear();
        QCOMPARE(Err().info(), ErrorInfo{});
    }

    void eachThreadHasItsOwnRecord() {
        Err().Number(91);
        int otherThreadsNumber = -1;
        std::thread other([&] {
            otherThreadsNumber = Err().Number();
            Err().Number(6);
        });
        other.join();

        // The new thread starts from an empty record, so it reads 0. Its write of 6 does not reach
        // the main thread, which still reads 91.
        QCOMPARE(otherThreadsNumber, 0);
        QCOMPARE(Err().Number(), 91);
    }
};

QTEST_GUILESS_MAIN(TestErrorRecord)
#include "tst_error_record.moc"
