// Typing the start of a name in the user list, as a person types it, on a store of many
// users: the time each key press takes, from the key event to the selection it makes.
//   window_bench_type_ahead STORE TEXT...
// Each TEXT is typed as one search; the searches are apart by more than the keyboard input
// interval. Prints one line per key: the text typed so far, the milliseconds, the name
// selected.
#include <cstdio>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>

#include "component/cusermgr.h"
#include "providers/register_providers.h"
#include "providers/register_window_providers.h"
#include "store/register_store.h"
#include "windows/user_list/frm_user.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: window_bench_type_ahead STORE TEXT...\n", stderr);
        return 2;
    }
    orb::RegisterProviders();
    orb::RegisterWindowProviders();
    orb::store::RegisterStoreServices(arguments.at(1));
    orb::cUserMgr().UserID(1);
    {
        orb::frmUser window;
        window.Load();
        window.show();
        QCoreApplication::processEvents();
        QAbstractItemView* list = window.lstUser;
        list->setFocus();
        for (const QString& text : arguments.mid(2)) {
            // A pause longer than the interval starts a new search.
            QThread::msleep(unsigned(QApplication::keyboardInputInterval()) + 50);
            for (qsizetype typed = 1; typed <= text.size(); ++typed) {
                // The key of a letter or digit, as a keyboard sends it, with its text.
                const QChar c = text.at(typed - 1);
                const int code = c.isLetterOrNumber() && c.unicode() < 128
                                     ? int(c.toUpper().unicode())
                                     : int(Qt::Key_unknown);
                QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
                QElapsedTimer timer;
                timer.start();
                QApplication::sendEvent(list, &press);
                const double ms = double(timer.nsecsElapsed()) / 1e6;
                QApplication::sendEvent(list, &release);
                QCoreApplication::processEvents();
                const QString selected = list->currentIndex().data().toString();
                std::printf("%s\t%.2f\t%s\n", qPrintable(text.left(typed)), ms,
                            qPrintable(selected));
            }
        }
        window.Unload();
    }
    return 0;
}
