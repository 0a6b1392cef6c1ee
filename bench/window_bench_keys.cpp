// Keys in the user list, as a person presses them, on a store of many users: the time each
// key takes, from the key event to the list painted with what it selected (the rows read for
// the paint included).
//   window_bench_keys STORE INPUT...
// Each INPUT is a text typed as one search (the searches apart by more than the keyboard
// input interval), or <End> or <Home> for that key. Prints one line per key: what was typed
// so far (or the key), the milliseconds, the name selected.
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

namespace {

double pressMs(QAbstractItemView* list, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QElapsedTimer timer;
    timer.start();
    QApplication::sendEvent(list, &press);
    list->viewport()->repaint();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QApplication::sendEvent(list, &release);
    QCoreApplication::processEvents();
    return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: window_bench_keys STORE INPUT...\n", stderr);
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
        const auto selected = [&] {
            return list->currentIndex().siblingAtColumn(0).data().toString();
        };
        for (const QString& input : arguments.mid(2)) {
            // A pause longer than the interval starts a new search.
            QThread::msleep(unsigned(QApplication::keyboardInputInterval()) + 50);
            if (input == u"<End>" || input == u"<Home>") {
                const double ms = pressMs(list, input == u"<End>" ? Qt::Key_End : Qt::Key_Home, {});
                std::printf("%s\t%.2f\t%s\n", qPrintable(input), ms, qPrintable(selected()));
                continue;
            }
            for (qsizetype typed = 1; typed <= input.size(); ++typed) {
                // The key of a letter or digit, as a keyboard sends it, with its text.
                const QChar c = input.at(typed - 1);
                const int code = c.isLetterOrNumber() && c.unicode() < 128
                                     ? int(c.toUpper().unicode())
                                     : int(Qt::Key_unknown);
                const double ms = pressMs(list, code, QString(c));
                std::printf("%s\t%.2f\t%s\n", qPrintable(input.left(typed)), ms,
                            qPrintable(selected()));
            }
        }
        window.Unload();
    }
    return 0;
}
