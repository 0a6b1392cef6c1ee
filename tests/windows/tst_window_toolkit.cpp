/*
 * Tests the window toolkit's building blocks. FormBase loads its window lazily and unloads it;
 * MsgBox and modal showing go through hooks that tests can replace. CommandBar keeps tools in
 * bands, and twips convert to pixels. The forms here count their load and unload callbacks, or
 * unload themselves from their own menu. makeBar builds one CommandBar with its three kinds of
 * band, and several tests share it. Each test ends with both hooks cleared, so a hook set in one
 * test does not answer for the next.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include "automation/runtime_error.h"
#include "support/error_number.h"
#include "windows/common/command_bar.h"
#include "windows/common/form_base.h"
#include "windows/common/message_box.h"
#include "windows/common/modal_show.h"
#include "windows/common/twips.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A form that counts how often the toolkit calls Form_Load and Form_Unload. When failLoad is set,
// its load fails with error 1001.
class CountingForm : public orb::FormBase {
public:
    int loads = 0;
    int unloads = 0;
    bool failLoad = false;
    // An ordinary member: the first test sets it to show that touching it does not load the
    // window.
    int publicValue = 0;

protected:
    // Creates the child label that later tests look up by name, to see whether the controls exist.
    void createControls() override {
        auto* label = new QLabel(u"x"_s, this);
        label->setObjectName(u"lblThing"_s);
    }
    void Form_Load() override {
        ++loads;
        if (failLoad) {
            // Thrown after loads has already been incremented, so a failing load still counts
            // once.
            throw orb::AutomationError(1001, u"cannot read the list"_s);
        }
    }
    void Form_Unload() override { ++unloads; }
};

// A window whose menu 用户(&U) holds 退出(&X), which unloads it, as the user list's does.
class MenuForm : public orb::FormBase {
protected:
    // The exit entry calls Unload() from inside the menu action's triggered signal.
    void createControls() override {
        auto* layout = new QVBoxLayout(this);
        auto* bar = new QMenuBar(this);
        auto* menu = new QMenu(u"用户(&U)"_s, this);
        menu->setObjectName(u"popUser"_s);
        QAction* exit = menu->addAction(u"退出(&X)"_s);
        connect(exit, &QAction::triggered, this, [this] { Unload(); });
        bar->addMenu(menu);
        layout->setMenuBar(bar);
        layout->addWidget(new QLabel(u"x"_s, this));
    }
};

// Registers three tools by name, then three bands: a pop-up, a menu and a tool band. mnuAdd and
// mnuDelete appear in two bands each, with different captions. The window owns the bar.
orb::CommandBar* makeBar(QWidget* window) {
    auto* bar = new orb::CommandBar(window);
    bar->addTool(1, u"mnuAdd"_s, u"新增"_s, u"新增用户"_s);
    bar->addTool(3, u"mnuDelete"_s, u"删除"_s, u"删除用户"_s);
    bar->addTool(5, u"mnuUser"_s, u"用户"_s, u"用户管理"_s);
    bar->addBand(u"popUser"_s, orb::CommandBar::BandKind::Popup);
    bar->addBand(u"MnuBand1"_s, orb::CommandBar::BandKind::Menu);
    bar->addBand(u"Band1"_s, orb::CommandBar::BandKind::Tool);
    bar->addBandTool(u"popUser"_s, u"mnuAdd"_s, u"新增(&N)"_s, u"新增用户"_s);
    bar->addBandTool(u"popUser"_s, u"mnuDelete"_s, u"删除(&D)"_s, u"删除用户"_s);
    // The final argument names the pop-up band that this menu entry opens.
    bar->addBandTool(u"MnuBand1"_s, u"mnuUser"_s, u"用户(&U)"_s, u"用户管理"_s, u"popUser"_s);
    bar->addBandTool(u"Band1"_s, u"mnuAdd"_s, u"新增"_s, u"新增用户"_s);
    bar->addBandTool(u"Band1"_s, u"mnuDelete"_s, u"删除"_s, u"删除用户"_s);
    return bar;
}

}  // namespace

class TestWindowToolkit : public QObject {
    Q_OBJECT

private slots:
    // Clears both hooks. Passing an empty function turns each hook off.
    void cleanup() {
        orb::SetMessageBoxHook({});
        orb::SetModalShowHook({});
    }

    void captionLoadsOnceAndErrorsReachTheCaller() {
        CountingForm form;
        form.publicValue = 5;  // plain values do not load the window
        QVERIFY(!form.isLoaded());
        // The first SetCaption loads the window, and the second only changes the title, so loads
        // stays at 1.
        form.SetCaption(u"one"_s);
        form.SetCaption(u"two"_s);
        QCOMPARE(form.loads, 1);
        QCOMPARE(form.windowTitle(), u"two"_s);
        QVERIFY(form.findChild<QLabel*>(u"lblThing"_s));

        CountingForm failing;
        failing.failLoad = true;
        try {
            failing.SetCaption(u"x"_s);
            QFAIL("the load error was swallowed");
        } catch (const orb::AutomationError& error) {
            QCOMPARE(error.number(), 1001);
        }
        // A load that throws leaves the form unloaded. Its controls are removed only once the
        // deferred deletions are delivered.
        QVERIFY(!failing.isLoaded());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!failing.findChild<QLabel*>(u"lblThing"_s));
    }

    void hideEndsTheModalLoopAndKeepsValues() {
        CountingForm form;
        form.publicValue = 3;
        // A queued call so that Hide runs inside the modal loop that ShowModal starts. A direct
        // call would run before the loop exists.
        QMetaObject::invokeMethod(
            &form, [&form] { form.Hide(); }, Qt::QueuedConnection);
        form.ShowModal();  // returns only because Hide ended the loop
        QVERIFY(form.isLoaded());
        QVERIFY(!form.isVisible());
        QCOMPARE(form.publicValue, 3);
    }

    void unloadDestroysControlsAndAReloadMakesThemAgain() {
        CountingForm form;
        form.Load();
        QPointer<QLabel> label = form.findChild<QLabel*>(u"lblThing"_s);
        form.Unload();
        QCOMPARE(form.unloads, 1);
        // Right after Unload the label is hidden but not yet deleted, so the QPointer can still be
        // dereferenced.
        QVERIFY(!label->isVisible());
        // A reload before the event loop ran does not find the old control beside the new.
        form.Load();
        QCOMPARE(form.loads, 2);
        // The reload deletes the old controls before it creates new ones, so exactly one lblThing
        // exists.
        QVERIFY(label.isNull());
        QCOMPARE(form.findChildren<QLabel*>(u"lblThing"_s).size(), 1);
        form.Unload();
        QPointer<QLabel> second = form.findChild<QLabel*>(u"lblThing"_s);
        // Delivering deferred deletions removes the controls left from the second Unload.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(second.isNull());
    }

    // The menu entry's event goes on after its handler returns: unloading the window from
    // there must leave the menu alive until then (AddressSanitizer sees the difference).
    void unloadFromAMenuEntryOfTheWindow() {
        MenuForm form;
        form.Load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QMenuBar* bar = form.findChild<QMenuBar*>();
        // Alt+U opens the menu through the &U access key in 用户(&U). X then picks 退出(&X).
        QTest::keyClick(bar, Qt::Key_U, Qt::AltModifier);
        QMenu* menu = form.findChild<QMenu*>(u"popUser"_s);
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_X);
        QVERIFY(!form.isLoaded());
        QVERIFY(!form.isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form.findChild<QMenu*>(u"popUser"_s));
    }

    void closeBoxUnloads() {
        CountingForm form;
        // The hook takes the place of the modal loop. Closing the dialog there counts as an
        // unload, so unloads becomes 1.
        orb::SetModalShowHook([](QDialog* window) { window->close(); });
        form.ShowModal();
        QCOMPARE(form.unloads, 1);
        QVERIFY(!form.isLoaded());
    }

    void messageBoxHookSeesTheMessageAndAnswers() {
        QList<orb::ShownMessage> shown;
        // The hook records the message and answers No without showing a box.
        orb::SetMessageBoxHook([&](const orb::ShownMessage& message) {
            shown << message;
            return orb::mb::No;
        });
        // The style combines the buttons, the icon and the default button. ShownMessage separates
        // them again through buttons(), icon() and secondButtonIsDefault().
        const int answer = orb::MsgBox(u"确定删除用户 tom 及其授权信息吗？"_s,
                                       orb::mb::YesNo | orb::mb::Question | orb::mb::DefaultButton2,
                                       u"诺凡提示"_s);
        QCOMPARE(answer, orb::mb::No);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"诺凡提示"_s);
        QCOMPARE(shown[0].buttons(), orb::mb::YesNo);
        QCOMPARE(shown[0].icon(), orb::mb::Question);
        QVERIFY(shown[0].secondButtonIsDefault());
    }

    void toolStateIsSharedAcrossBandsAndCaptionsAreNot() {
        QWidget window;
        orb::CommandBar* bar = makeBar(&window);
        // Captions are stored per band: the same tool reads 新增 in Band1 and 新增(&N) in popUser.
        QCOMPARE(bar->bandCaption(u"Band1"_s, u"mnuAdd"_s), u"新增"_s);
        QCOMPARE(bar->bandCaption(u"popUser"_s, u"mnuAdd"_s), u"新增(&N)"_s);

        // The enabled state belongs to the tool, so disabling mnuDelete greys its action in every
        // band.
        bar->setToolEnabled(u"mnuDelete"_s, false);
        QVERIFY(!bar->bandAction(u"Band1"_s, u"mnuDelete"_s)->isEnabled());
        QVERIFY(!bar->bandAction(u"popUser"_s, u"mnuDelete"_s)->isEnabled());
        QVERIFY(bar->bandAction(u"popUser"_s, u"mnuAdd"_s)->isEnabled());
        bar->setToolEnabled(u"mnuDelete"_s, true);
        QVERIFY(bar->bandAction(u"Band1"_s, u"mnuDelete"_s)->isEnabled());

        // Tips are per band: setting popUser's tip leaves Band1's 新增用户 unchanged.
        bar->setBandTip(u"popUser"_s, u"mnuAdd"_s, u"Add user"_s);
        QCOMPARE(bar->bandTip(u"popUser"_s, u"mnuAdd"_s), u"Add user"_s);
        QCOMPARE(bar->bandTip(u"Band1"_s, u"mnuAdd"_s), u"新增用户"_s);
        // The menu band's entry opens the pop-up band.
        QCOMPARE(bar->bandAction(u"MnuBand1"_s, u"mnuUser"_s)->menu(),
                 bar->popupBand(u"popUser"_s));
    }

    void clickingAToolInAnyBandNamesTheTool() {
        QWidget window;
        orb::CommandBar* bar = makeBar(&window);
        // The spy's first argument is the tool's name, whichever band's action fired.
        QSignalSpy clicked(bar, &orb::CommandBar::toolClicked);
        bar->bandAction(u"Band1"_s, u"mnuAdd"_s)->trigger();
        bar->bandAction(u"popUser"_s, u"mnuDelete"_s)->trigger();
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(clicked[0][0].toString(), u"mnuAdd"_s);
        QCOMPARE(clicked[1][0].toString(), u"mnuDelete"_s);
        // A disabled tool does not fire.
        bar->setToolEnabled(u"mnuAdd"_s, false);
        bar->bandAction(u"popUser"_s, u"mnuAdd"_s)->trigger();
        QCOMPARE(clicked.size(), 2);
    }

    void unknownToolsAndBandsRaiseError5() {
        QWidget window;
        orb::CommandBar* bar = makeBar(&window);
        // ErrorNumberOf runs the lambda and returns the number of the error it raises. Each case
        // raises 5: an unknown tool, an unknown band, and a tool that is not in the named band
        // (mnuUser is only in MnuBand1).
        QCOMPARE(orb::test::ErrorNumberOf([&] { bar->setToolEnabled(u"mnuNope"_s, false); }), 5);
        QCOMPARE(
            orb::test::ErrorNumberOf([&] { bar->setBandCaption(u"Band9"_s, u"mnuAdd"_s, u"x"_s); }),
            5);
        QCOMPARE(orb::test::ErrorNumberOf(
                     [&] { bar->setBandCaption(u"Band1"_s, u"mnuUser"_s, u"x"_s); }),
                 5);
    }

    void accessKeyOpensTheMenuBand() {
        QWidget window;
        orb::CommandBar* bar = makeBar(&window);
        window.show();
        // Alt+U matches the &U in 用户(&U) on the menu band and makes that entry active. U without
        // Alt, or Alt with a key that no caption marks, is refused.
        QVERIFY(bar->handleKey(Qt::Key_U, Qt::AltModifier));
        QCOMPARE(bar->menuBand()->activeAction(), bar->bandAction(u"MnuBand1"_s, u"mnuUser"_s));
        QVERIFY(!bar->handleKey(Qt::Key_U, Qt::NoModifier));
        QVERIFY(!bar->handleKey(Qt::Key_Q, Qt::AltModifier));
    }

    void twipsAreFifteenToAPixel() {
        // Fifteen twips make one pixel: 7905 / 15 = 527 and 15 / 15 = 1. In the rectangle, 240,
        // 600, 4815 and 2295 become 16, 40, 321 and 153.
        QCOMPARE(orb::TwipsToPixels(7905), 527);
        QCOMPARE(orb::TwipsToPixels(15), 1);
        QCOMPARE(orb::TwipsRect(240, 600, 4815, 2295), QRect(16, 40, 321, 153));
    }
};

QTEST_MAIN(TestWindowToolkit)
#include "tst_window_toolkit.moc"
