/*
 * Checks the language routines against FakeLocalization, which stands in for the language service,
 * the string loader and the window loader, and logs each call the routines make to them. GetLangID
 * and GetLangCode ask the service once per thread, and every text lookup in that thread uses that
 * answer. GetLangText and GetLangTextEx trim the spaces at the ends, ask the loader, and put the
 * spaces back. ApplyFrmFont and LoadFrmTexts go through the window loader. Each of these routines
 * turns any failure into a plain answer and leaves the caller's pending Err() as it was. Each test
 * builds its own fakes, and init and cleanup clear Err() around every data row.
 */
#include <stdexcept>
#include <thread>

#include <QTest>

#include "automation/error_record.h"
#include "automation/runtime_error.h"
#include "fake_localization.h"
#include "i18n/language.h"

using namespace Qt::Literals::StringLiterals;
using orb::AutomationError;
using orb::Err;
using orb::Variant;
using orb::test::FakeLocalization;
using orb::test::FakeResStringList;

namespace {

// Ways a string loader can fail to give a translation.
enum class LoaderFailure {
    Raises,
    RaisesForeignException,
    AnswersNull,
    AnswersObject,
    // No string loader is registered at all; the test calls unregisterResLoader.
    Missing,
    // The first attempt to create the loader fails, because the test sets resLoaderFailures to 1.
    CannotBeCreated
};

// A window stand-in: the lookup only passes it through.
QObject* aWindow() {
    // One static object is handed out by every call, so a test can compare the loader's lastWindow
    // with aWindow() by pointer.
    static QObject window;
    return &window;
}

// Every one of the five fields is set away from its default, so comparing the whole Err().info()
// catches a routine that clears or alters any one of them.
orb::ErrorInfo someCallersError() {
    return orb::ErrorInfo{1004, u"The caller's own failure"_s, u"Caller.Module"_s, u"caller.chm"_s,
                          4711};
}

// Fills Err() field by field, as a caller with its own error still pending would have it.
void setPending(const orb::ErrorInfo& error) {
    Err().Description(error.description);
    Err().Source(error.source);
    Err().HelpFile(error.helpFile);
    Err().HelpContext(error.helpContext);
    Err().Number(error.number);
}

}  // namespace

// Declared so that QTest::addColumn<LoaderFailure> and QFETCH can carry the enum through the data
// table.
Q_DECLARE_METATYPE(LoaderFailure)

class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    // Runs before and after every data row, so an error left pending by one row cannot reach the
    // next.
    void init() { Err().Clear(); }
    void cleanup() { Err().Clear(); }

    void languageComesFromTheLanguageService_data();
    void languageComesFromTheLanguageService();
    void languageIsAskedOncePerThread();
    void eachThreadAsksForItself();
    void simplifiedChineseLookupMakesNoOutsideCall_data();
    void simplifiedChineseLookupMakesNoOutsideCall();
    void translationKeepsTheSpacesAround_data();
    void translationKeepsTheSpacesAround();
    void blankTextIsNotLookedUp_data();
    void blankTextIsNotLookedUp();
    void failedLookupGivesTheTextUnchanged_data();
    void failedLookupGivesTheTextUnchanged();
    void loaderIsMadeOnceAndSetBeforeEveryLookup();
    void failedLoaderCreationIsTriedAgain();
    void explicitCodeChoosesTheLanguage_data();
    void explicitCodeChoosesTheLanguage();
    void methodChoosesTheLoaderMember_data();
    void methodChoosesTheLoaderMember();
    void pendingErrorSurvivesEveryRoutine_data();
    void pendingErrorSurvivesEveryRoutine();
    void lookupInsideACatchBlockLeavesTheExceptionAsItWas();
    void fontIsAppliedInEveryLanguage_data();
    void fontIsAppliedInEveryLanguage();
    void fontFailureAnswersItsDescription_data();
    void fontFailureAnswersItsDescription();
    void windowTextsJoinTheLoadersItems_data();
    void windowTextsJoinTheLoadersItems();
    void windowTextsFailureAnswersItsDescription_data();
    void windowTextsFailureAnswersItsDescription();
    void windowLoaderIsMadeOnceAndTriedAgainAfterFailure();
};

// The number is the GetLangID answer: chs 1, en 2, cht 3. Only the exact lower-case codes count.
// "EN", " en", "fr", an empty answer and a service that throws all fall back to chs and 1.
void TestLanguage::languageComesFromTheLanguageService_data() {
    QTest::addColumn<QString>("stated");
    QTest::addColumn<bool>("serviceWorks");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("code");

    QTest::newRow("en") << u"en"_s << true << 2 << u"en"_s;
    QTest::newRow("cht") << u"cht"_s << true << 3 << u"cht"_s;
    QTest::newRow("chs") << u"chs"_s << true << 1 << u"chs"_s;
    QTest::newRow("upper-case EN counts as Simplified") << u"EN"_s << true << 1 << u"chs"_s;
    QTest::newRow("upper-case CHT counts as Simplified") << u"CHT"_s << true << 1 << u"chs"_s;
    QTest::newRow("spaced en counts as Simplified") << u" en"_s << true << 1 << u"chs"_s;
    QTest::newRow("unknown") << u"fr"_s << true << 1 << u"chs"_s;
    QTest::newRow("empty") << QString() << true << 1 << u"chs"_s;
    QTest::newRow("service raises") << u"en"_s << false << 1 << u"chs"_s;
}

void TestLanguage::languageComesFromTheLanguageService() {
    QFETCH(QString, stated);
    QFETCH(bool, serviceWorks);
    QFETCH(int, number);
    QFETCH(QString, code);
    FakeLocalization fakes;
    fakes.language = [&]() -> QString {
        if (!serviceWorks) {
            throw AutomationError(5, u"broken"_s);
        }
        return stated;
    };

    QCOMPARE(orb::GetLangID(), number);
    QCOMPARE(orb::GetLangCode(), code);
    // Even when the service throws, no error is left pending.
    QCOMPARE(Err().Number(), 0);
}

void TestLanguage::languageIsAskedOncePerThread() {
    FakeLocalization fakes;

    orb::GetLangText(u"确定"_s);
    orb::GetLangText(u"退出"_s);
    fakes.language = [] { return u"cht"_s; };  // the setting changes while the host runs
    orb::GetLangText(u"刷新"_s);

    QCOMPARE(orb::GetLangCode(), u"en"_s);
    QCOMPARE(fakes.langInfoCreations, 1);
    QCOMPARE(fakes.log->count(u"CurrentLanguage"_s), 1);
}

// The main thread fixes en (2) before the language changes. The new thread asks for itself and
// gets cht (3) and a cht translation, while the main thread still answers 2. That makes two
// language-info creations, one per thread. Only one string loader is created, because only the
// other thread looked up a text.
void TestLanguage::eachThreadAsksForItself() {
    FakeLocalization fakes;
    QCOMPARE(orb::GetLangID(), 2);
    fakes.language = [] { return u"cht"_s; };

    int otherThreadsNumber = 0;
    QString otherThreadsText;
    std::thread other([&] {
        otherThreadsNumber = orb::GetLangID();
        otherThreadsText = orb::GetLangText(u"刷新"_s);
        // Drops the worker thread's own language state before the thread ends.
        orb::ReleaseLanguageState();
    });
    other.join();

    QCOMPARE(otherThreadsNumber, 3);
    QCOMPARE(otherThreadsText, u"cht:刷新"_s);
    QCOMPARE(orb::GetLangID(), 2);
    QCOMPARE(fakes.langInfoCreations, 2);
    QCOMPARE(fakes.resLoaderCreations, 1);
}

// When the language in effect is chs, the text comes back untouched and no string loader is made.
// With an explicit "chs" code the service is not asked at all (0). With an empty code the
// installation's language is used, so the service is asked once.
void TestLanguage::simplifiedChineseLookupMakesNoOutsideCall_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("languageAsked");

    QTest::newRow("installation in Simplified Chinese") << u"chs"_s << QString() << 1;
    QTest::newRow("installation without a language") << QString() << QString() << 1;
    QTest::newRow("chs asked for explicitly") << u"en"_s << u"chs"_s << 0;
}

void TestLanguage::simplifiedChineseLookupMakesNoOutsideCall() {
    QFETCH(QString, current);
    QFETCH(QString, code);
    QFETCH(int, languageAsked);
    FakeLocalization fakes;
    fakes.language = [&] { return current; };

    // The second argument picks the loader method. Both 0 and 1 are covered, and each leaves the
    // text as given.
    QCOMPARE(orb::GetLangTextEx(u"  确定 "_s, 0, code), u"  确定 "_s);
    QCOMPARE(orb::GetLangTextEx(u"新增(&N)"_s, 1, code), u"新增(&N)"_s);

    QCOMPARE(fakes.resLoaderCreations, 0);
    QCOMPARE(fakes.langInfoCreations, languageAsked);
}

void TestLanguage::translationKeepsTheSpacesAround_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("shown");

    QTest::newRow("two spaces before, one after")
        << u"  确定 "_s << u"确定"_s << u"OK"_s << u"  OK "_s;
    QTest::newRow("no spaces") << u"确定"_s << u"确定"_s << u"OK"_s << u"OK"_s;
    QTest::newRow("leading space of a message part")
        << u" 及其授权信息吗？"_s << u"及其授权信息吗？"_s << u"and its grants?"_s
        << u" and its grants?"_s;
    QTest::newRow("full-width space is part of the text")
        << u"\u3000确定 "_s << u"\u3000确定"_s << u"OK"_s << u"OK "_s;
    QTest::newRow("tab is part of the text")
        << u"\t确定\t"_s << u"\t确定\t"_s << u"OK"_s << u"OK"_s;
    QTest::newRow("inner spaces are looked up")
        << u" 用户属性 - "_s << u"用户属性 -"_s << u"User Properties -"_s
        << u" User Properties - "_s;
    QTest::newRow("empty translation leaves the spaces")
        << u"  确定 "_s << u"确定"_s << QString() << u"   "_s;
}

void TestLanguage::translationKeepsTheSpacesAround() {
    QFETCH(QString, text);
    QFETCH(QString, asked);
    QFETCH(QString, translation);
    QFETCH(QString, shown);
    FakeLocalization fakes;
    fakes.translation = [&](const QString&, const QString&) { return Variant(translation); };
    const QString callersText = text;

    QCOMPARE(orb::GetLangText(text), shown);

    // Exactly one LoadString call is made, and it carries the trimmed text.
    QCOMPARE(fakes.log->calls().filter(u"LoadString"_s),
             QStringList{u"LoadString(%1)"_s.arg(asked)});
    // The caller's string is left as it was.
    QCOMPARE(text, callersText);
    QCOMPARE(Err().Number(), 0);
}

void TestLanguage::blankTextIsNotLookedUp_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one space") << u" "_s;
    QTest::newRow("spaces") << u"    "_s;
}

// An empty text, or one of spaces only, comes back as given, with no loader created and no lookup
// made.
void TestLanguage::blankTextIsNotLookedUp() {
    QFETCH(QString, text);
    FakeLocalization fakes;

    QCOMPARE(orb::GetLangText(text), text);

    QCOMPARE(fakes.resLoaderCreations, 0);
    QCOMPARE(fakes.log->count(u"LoadString"_s), 0);
}

void TestLanguage::failedLookupGivesTheTextUnchanged_data() {
    QTest::addColumn<LoaderFailure>("failure");
    QTest::newRow("loader raises") << LoaderFailure::Raises;
    QTest::newRow("loader throws a foreign exception") << LoaderFailure::RaisesForeignException;
    QTest::newRow("loader answers Null") << LoaderFailure::AnswersNull;
    QTest::newRow("loader answers an object") << LoaderFailure::AnswersObject;
    QTest::newRow("no loader registered") << LoaderFailure::Missing;
    QTest::newRow("loader cannot be created") << LoaderFailure::CannotBeCreated;
}

// Every failure gives back the original text, spaces included, with no pending error. An object
// answer counts as a failure, just as Null does. The default branch is reached only if the loader
// is called for Missing or CannotBeCreated; it would then answer "unexpected" and fail the
// compare.
void TestLanguage::failedLookupGivesTheTextUnchanged() {
    QFETCH(LoaderFailure, failure);
    FakeLocalization fakes;
    fakes.translation = [&](const QString&, const QString&) -> Variant {
        switch (failure) {
            case LoaderFailure::Raises:
                throw AutomationError(326, u"Resource not found"_s);
            case LoaderFailure::RaisesForeignException:
                throw std::runtime_error("broken");
            case LoaderFailure::AnswersNull:
                return Variant::null();
            case LoaderFailure::AnswersObject:
                return Variant(std::make_shared<orb::Object>());
            default:
                return Variant(u"unexpected"_s);
        }
    };
    if (failure == LoaderFailure::Missing) {
        fakes.unregisterResLoader();
    }
    if (failure == LoaderFailure::CannotBeCreated) {
        fakes.resLoaderFailures = 1;
    }

    QCOMPARE(orb::GetLangText(u"  确定 "_s), u"  确定 "_s);
    QCOMPARE(Err().Number(), 0);
    QCOMPARE(Err().Description(), QString());
}

// The loader is created once, which shows in the log as ResDirectory and ResFileBaseName(Q7Base).
// After that, LanguageID(en) is set before each LoadString. The filter keeps only calls that start
// with Res, Lang or Load, which drops CurrentLanguage and the other calls.
void TestLanguage::loaderIsMadeOnceAndSetBeforeEveryLookup() {
    FakeLocalization fakes;

    QCOMPARE(orb::GetLangText(u"确定"_s), u"en:确定"_s);
    QCOMPARE(orb::GetLangText(u"退出"_s), u"en:退出"_s);

    QCOMPARE(fakes.resLoaderCreations, 1);
    const QStringList expected{u"ResDirectory()"_s, u"ResFileBaseName(Q7Base)"_s,
                               u"LanguageID(en)"_s, u"LoadString(确定)"_s,
                               u"LanguageID(en)"_s, u"LoadString(退出)"_s};
    QCOMPARE(fakes.log->calls().filter(QRegularExpression(u"^(Res|Lang|Load)"_s)), expected);
}

// The first creation fails, so the first lookup answers the text untranslated. The second lookup
// tries again and succeeds, and the third reuses that loader. The failed attempt counts too, which
// makes the total 2.
void TestLanguage::failedLoaderCreationIsTriedAgain() {
    FakeLocalization fakes;
    fakes.resLoaderFailures = 1;

    QCOMPARE(orb::GetLangText(u"确定"_s), u"确定"_s);
    QCOMPARE(orb::GetLangText(u"确定"_s), u"en:确定"_s);
    QCOMPARE(orb::GetLangText(u"退出"_s), u"en:退出"_s);

    QCOMPARE(fakes.resLoaderCreations, 2);
}

// An explicit code overrides the installation's language, and an empty code means the
// installation's language. A code is passed to the loader verbatim: "EN" reaches it as EN, whereas
// GetLangCode would read a stated "EN" as chs.
void TestLanguage::explicitCodeChoosesTheLanguage_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");

    QTest::newRow("English while the installation is Simplified")
        << u"chs"_s << u"en"_s << u"en:确定"_s;
    QTest::newRow("Traditional while the installation is English")
        << u"en"_s << u"cht"_s << u"cht:确定"_s;
    QTest::newRow("empty code is the installation's language")
        << u"cht"_s << QString() << u"cht:确定"_s;
    QTest::newRow("a code is passed on as given") << u"en"_s << u"EN"_s << u"EN:确定"_s;
}

void TestLanguage::explicitCodeChoosesTheLanguage() {
    QFETCH(QString, current);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    FakeLocalization fakes;
    fakes.language = [&] { return current; };

    QCOMPARE(orb::GetLangTextEx(u"确定"_s, 0, code), shown);
}

// Method 0 calls LoadString and 1 calls LoadString2. Any other value calls neither and translates
// to an empty string, which leaves only the two spaces from " 确定 ".
void TestLanguage::methodChoosesTheLoaderMember_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("shown");

    QTest::newRow("0 is LoadString") << 0 << u"LoadString"_s << u" en:确定 "_s;
    QTest::newRow("1 is LoadString2") << 1 << u"LoadString2"_s << u" en:确定 "_s;
    QTest::newRow("2 asks nothing and translates to nothing") << 2 << QString() << u"  "_s;
    QTest::newRow("-1 asks nothing and translates to nothing") << -1 << QString() << u"  "_s;
}

void TestLanguage::methodChoosesTheLoaderMember() {
    QFETCH(int, method);
    QFETCH(QString, member);
    QFETCH(QString, shown);
    FakeLocalization fakes;

    QCOMPARE(orb::GetLangTextEx(u" 确定 "_s, method, QString()), shown);

    const QStringList asked = fakes.log->calls().filter(u"LoadString"_s);
    QCOMPARE(asked, member.isEmpty() ? QStringList() : QStringList{member + u"(确定)"_s});
}

// Three routines times two languages times working or failing components make 12 rows, named for
// example "GetLangText in chs, components failing".
void TestLanguage::pendingErrorSurvivesEveryRoutine_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("componentsFail");
    QTest::addColumn<QString>("routine");

    for (const QString& routine : {u"GetLangText"_s, u"ApplyFrmFont"_s, u"LoadFrmTexts"_s}) {
        for (const QString& language : {u"chs"_s, u"en"_s}) {
            for (const bool fail : {false, true}) {
                const QString name = u"%1 in %2, components %3"_s.arg(
                    routine, language, fail ? u"failing"_s : u"working"_s);
                QTest::newRow(qPrintable(name)) << language << fail << routine;
            }
        }
    }
}

void TestLanguage::pendingErrorSurvivesEveryRoutine() {
    QFETCH(QString, language);
    QFETCH(bool, componentsFail);
    QFETCH(QString, routine);
    FakeLocalization fakes;
    fakes.language = [&] { return language; };
    if (componentsFail) {
        fakes.translation = [](const QString&, const QString&) -> Variant {
            throw AutomationError(326, u"Resource not found"_s, u"Q7ResLoader.Loader"_s);
        };
        fakes.frmResLoader->fontAnswer = [](const QString&) -> Variant {
            throw AutomationError(380, u"Invalid property value"_s, u"FrmRes"_s);
        };
    } else {
        // With working components the list has one item, so LoadFrmTexts actually reads an item
        // while the error is pending.
        fakes.frmResLoader->listAnswer = [&fakes] {
            return std::make_shared<FakeResStringList>(fakes.log, 0, QStringList{u"a"_s});
        };
    }
    const orb::ErrorInfo pending = someCallersError();
    setPending(pending);

    if (routine == u"GetLangText"_s) {
        orb::GetLangText(u"确定"_s);
    } else if (routine == u"ApplyFrmFont"_s) {
        orb::ApplyFrmFont(aWindow());
    } else {
        orb::LoadFrmTexts(aWindow(), {});
    }

    // The full error set before the call must still be pending afterwards, whether the components
    // worked or threw.
    QCOMPARE(Err().info(), pending);
}

// The lookups run while an exception is being handled. A loader that throws inside them must not
// replace that exception: the bare throw must still rethrow the original 429 with its description.
// Both texts come back untranslated because the loader throws.
void TestLanguage::lookupInsideACatchBlockLeavesTheExceptionAsItWas() {
    FakeLocalization fakes;
    fakes.translation = [](const QString&, const QString&) -> Variant {
        throw AutomationError(326, u"Resource not found"_s);
    };
    QString shown;
    int rethrownNumber = 0;
    QString rethrownDescription;

    try {
        throw AutomationError(429, u"Cannot create object 'VTSUsrMgr.cUser'"_s, u"Caller"_s);
    } catch (const AutomationError&) {
        shown = orb::GetLangText(u"新增用户失败:"_s) + orb::GetLangText(u"诺凡提示"_s);
        try {
            throw;
        } catch (const AutomationError& again) {
            rethrownNumber = again.number();
            rethrownDescription = again.description();
        }
    }

    QCOMPARE(shown, u"新增用户失败:诺凡提示"_s);
    QCOMPARE(rethrownNumber, 429);
    QCOMPARE(rethrownDescription, u"Cannot create object 'VTSUsrMgr.cUser'"_s);
}

// An unknown language such as de applies the chs font.
void TestLanguage::fontIsAppliedInEveryLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("code");
    QTest::newRow("Simplified Chinese") << u"chs"_s << u"chs"_s;
    QTest::newRow("English") << u"en"_s << u"en"_s;
    QTest::newRow("Traditional Chinese") << u"cht"_s << u"cht"_s;
    QTest::newRow("unknown language") << u"de"_s << u"chs"_s;
}

void TestLanguage::fontIsAppliedInEveryLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, code);
    FakeLocalization fakes;
    fakes.language = [&] { return language; };

    // ApplyFrmFont answers what the fake loader gives, "font " followed by the code.
    QCOMPARE(orb::ApplyFrmFont(aWindow()), u"font "_s + code);
    QCOMPARE(orb::ApplyFrmFont(aWindow()), u"font "_s + code);

    // Both calls reach SetFrmFont with the code, yet the window loader is created only once.
    QCOMPARE(fakes.log->calls().filter(u"SetFrmFont"_s),
             QStringList(2, u"SetFrmFont(%1)"_s.arg(code)));
    QCOMPARE(fakes.frmResLoader->lastWindow, aWindow());
    QCOMPARE(fakes.frmResLoaderCreations, 1);
}

// A thrown failure answers the thrower's description. A Null answer gives the standard description
// of 94, and a missing loader gives that of 91. In every case Err() stays clear.
void TestLanguage::fontFailureAnswersItsDescription_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("answer");
    QTest::newRow("loader raises") << 0 << u"Invalid property value"_s;
    QTest::newRow("loader answers Null") << 1 << AutomationError::standardDescription(94);
    QTest::newRow("no loader") << 2 << AutomationError::standardDescription(91);
}

void TestLanguage::fontFailureAnswersItsDescription() {
    QFETCH(int, failure);
    QFETCH(QString, answer);
    FakeLocalization fakes;
    fakes.frmResLoader->fontAnswer = [&](const QString&) -> Variant {
        if (failure == 0) {
            throw AutomationError(380, u"Invalid property value"_s);
        }
        return Variant::null();
    };
    if (failure == 2) {
        fakes.unregisterFrmResLoader();
    }

    QCOMPARE(orb::ApplyFrmFont(aWindow()), answer);
    QCOMPARE(Err().Number(), 0);
}

// Each item is followed by CRLF, an empty item and the last one included, and no items gives an
// empty string. Bounds may start anywhere: -2 with three items reads Item(-2), Item(-1) and
// Item(0).
void TestLanguage::windowTextsJoinTheLoadersItems_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("lbound");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("joined");

    QTest::newRow("two items from 0")
        << u"en"_s << 0 << QStringList{u"a=A"_s, u"b=B"_s} << u"a=A\r\nb=B\r\n"_s;
    QTest::newRow("one item from 1") << u"cht"_s << 1 << QStringList{u"x"_s} << u"x\r\n"_s;
    QTest::newRow("from a negative bound")
        << u"en"_s << -2 << QStringList{u"p"_s, QString(), u"r"_s} << u"p\r\n\r\nr\r\n"_s;
    QTest::newRow("no items") << u"en"_s << 0 << QStringList() << QString();
    // Unlike the text lookup, the window texts ask the loader even in Simplified Chinese.
    QTest::newRow("Simplified Chinese asks the loader too")
        << u"chs"_s << 0 << QStringList{u"c"_s} << u"c\r\n"_s;
}

void TestLanguage::windowTextsJoinTheLoadersItems() {
    QFETCH(QString, language);
    QFETCH(int, lbound);
    QFETCH(QStringList, items);
    QFETCH(QString, joined);
    FakeLocalization fakes;
    fakes.language = [&] { return language; };
    fakes.frmResLoader->listAnswer = [&] {
        return std::make_shared<FakeResStringList>(fakes.log, lbound, items);
    };
    const auto extra = std::make_shared<orb::Object>();

    QCOMPARE(orb::LoadFrmTexts(aWindow(), extra), joined);

    const QString code = orb::GetLangCode();
    // The expected order is SetFrmFont, then LoadFrmResStrings with the code, an empty second
    // argument and Q7Base, then UBound, LBound and one Item per index counting up from lbound. The
    // extra object and the window reach the loader unchanged.
    QStringList expected{u"SetFrmFont(%1)"_s.arg(code),
                         u"LoadFrmResStrings(%1,,Q7Base)"_s.arg(code), u"UBound()"_s,
                         u"LBound()"_s};
    for (int i = 0; i < items.size(); ++i) {
        expected << u"Item(%1)"_s.arg(lbound + i);
    }
    QCOMPARE(fakes.log->calls().filter(QRegularExpression(u"^(Set|Load|UB|LB|Item)"_s)), expected);
    QCOMPARE(fakes.frmResLoader->lastWindow, aWindow());
    QCOMPARE(fakes.frmResLoader->lastExtra, orb::ObjectPtr(extra));
}

// Row 1 lists an item "raise", which the fake list raises on. An empty list pointer (2) and a
// missing loader (3) both answer the standard description of 91.
void TestLanguage::windowTextsFailureAnswersItsDescription_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("answer");
    QTest::newRow("loader raises") << 0 << u"Permission denied"_s;
    QTest::newRow("an item raises") << 1 << AutomationError::standardDescription(9);
    QTest::newRow("no list") << 2 << AutomationError::standardDescription(91);
    QTest::newRow("no loader") << 3 << AutomationError::standardDescription(91);
}

void TestLanguage::windowTextsFailureAnswersItsDescription() {
    QFETCH(int, failure);
    QFETCH(QString, answer);
    FakeLocalization fakes;
    fakes.frmResLoader->listAnswer = [&]() -> orb::ResStringListPtr {
        switch (failure) {
            case 0:
                throw AutomationError(70, u"Permission denied"_s);
            case 1:
                return std::make_shared<FakeResStringList>(fakes.log, 0,
                                                           QStringList{u"a"_s, u"raise"_s, u"c"_s});
            default:
                return {};
        }
    };
    if (failure == 3) {
        fakes.unregisterFrmResLoader();
    }

    QCOMPARE(orb::LoadFrmTexts(aWindow(), {}), answer);
    QCOMPARE(Err().Number(), 0);
}

// The first call gets no loader because creation fails. The second tries again and returns the
// fake, and the third returns the same one without a new creation. ApplyFrmFont and LoadFrmTexts
// reuse it too, so the count stays at 2.
void TestLanguage::windowLoaderIsMadeOnceAndTriedAgainAfterFailure() {
    FakeLocalization fakes;
    fakes.frmResLoaderFailures = 1;

    QVERIFY(!orb::GetFrmResLoader());
    QCOMPARE(orb::GetFrmResLoader(), orb::FrmResLoaderPtr(fakes.frmResLoader));
    QCOMPARE(orb::GetFrmResLoader(), orb::FrmResLoaderPtr(fakes.frmResLoader));
    orb::ApplyFrmFont(aWindow());
    orb::LoadFrmTexts(aWindow(), {});

    QCOMPARE(fakes.frmResLoaderCreations, 2);
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
