// Opens the permission dialog as the user list does, on a store, for a user and an object,
// until its first painted frame, then saves the grant once:
//   warrant_bench_open STORE USER_ID OBJECT_ID
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include "automation/object_factory.h"
#include "component/component_state.h"
#include "component/cusermgr.h"
#include "i18n/language.h"
#include "providers/register_providers.h"
#include "providers/register_window_providers.h"
#include "store/register_store.h"
#include "sys/product_path.h"
#include "windows/warrant/frm_warrant.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The program name counts as an argument, so fewer than STORE, USER_ID and OBJECT_ID prints
    // the usage and exits with 2.
    if (arguments.size() < 4) {
        std::fputs("usage: warrant_bench_open STORE USER_ID OBJECT_ID\n", stderr);
        return 2;
    }
    // The providers and the store named by STORE are registered before any component or window
    // below is made.
    orb::RegisterProviders();
    orb::RegisterWindowProviders();
    orb::store::RegisterStoreServices(arguments.at(1));
    // The dialog and its watcher live in this inner block so that they are destroyed before the
    // component, language and product-path state is released below.
    int status = 0;
    {
        orb::cUserMgr().UserID(1);
        orb::frmWarrant dialog;
        dialog.lUserID = arguments.at(2).toInt();
        dialog.SetCaption(QStringLiteral("授权用户 - bench"));
        // findData gives -1 when OBJECT_ID is not among the combo's item data, and
        // setCurrentIndex(-1) then leaves no object selected.
        const int index = dialog.cboObjects->findData(arguments.at(3).toInt());
        dialog.cboObjects->setCurrentIndex(index);
        dialog.show();
        bool painted = false;
        struct Watcher : QObject {
            bool* painted;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) {
                    *painted = true;
                }
                return false;
            }
        } watcher;
        watcher.painted = &painted;
        // The filter only records the paint and returns false, so the frame is still drawn.
        dialog.tvPurviews->viewport()->installEventFilter(&watcher);
        // WaitForMoreEvents makes each pass block until some event arrives, so the loop sleeps
        // instead of spinning until the tree's viewport first paints.
        while (!painted) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // Removed once the first frame is seen, so that the repaints caused by the save do not
        // pass through it.
        dialog.tvPurviews->viewport()->removeEventFilter(&watcher);
        // Only the select-all and the grant save are timed, not the opening.
        QElapsedTimer save;
        save.start();
        dialog.cmdAllSelect_Click();
        dialog.cmdWarrant_Click();
        if (qEnvironmentVariableIsSet("ORB_BENCH_VERBOSE")) {
            std::fprintf(stderr, "nodes %lld, save %lld ms\n",
                         static_cast<long long>(dialog.Nodes().size()),
                         static_cast<long long>(save.elapsed()));
        }
        // The exit status is 1 when the dialog ended with no nodes.
        status = dialog.Nodes().isEmpty() ? 1 : 0;
    }
    orb::ReleaseComponentState();
    orb::ReleaseLanguageState();
    orb::ReleaseProductPathState();
    return status;
}
