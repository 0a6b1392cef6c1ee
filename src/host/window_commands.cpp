#include "host/window_commands.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPainter>

#include "automation/runtime_error.h"
#include "component/component_state.h"
#include "host/command_support.h"
#include "host/host_commands.h"
#include "host/operator_rights.h"
#include "host/server_client.h"
#include "host/user_mgr_client.h"
#include "i18n/language.h"
#include "store/audit_trail.h"
#include "windows/common/error_message.h"
#include "windows/common/message_box.h"
#include "windows/common/modal_show.h"
#include "windows/sign_in/sign_in_dialog.h"
#include "windows/user_info/frm_user_info.h"
#include "windows/user_list/frm_user.h"
#include "windows/warrant/frm_warrant.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

namespace {

void selectUser(frmUser& window, const QString& name) {
    for (int position = 1; position <= window.ListCount(); ++position) {
        if (window.ListItem(position).text == name) {
            window.SelectPosition(position);
            window.lstUser_ItemClick(position);
            return;
        }
    }
    throw CommandRefused{u"no user '%1' in the list"_s.arg(name)};
}

// Loads the window or dialog the options name, as it is when it opens.
std::unique_ptr<FormBase> openForScreenshot(const HostOptions& options) {
    auto list = std::make_unique<frmUser>();
    list->Load();
    if (!options.select.isEmpty()) {
        selectUser(*list, options.select);
    }
    if (options.dialog.isEmpty()) {
        return list;
    }
    const int selected = list->SelectedPosition();
    if (options.dialog != u"add"_s && selected == 0) {
        throw CommandRefused{u"--dialog %1 needs --select NAME"_s.arg(options.dialog)};
    }
    const int32_t userID = selected ? list->ListItem(selected).key().mid(1).toInt() : 0;
    const QString userName = selected ? list->ListItem(selected).text : QString();
    if (options.dialog == u"add"_s || options.dialog == u"properties"_s) {
        auto dialog = std::make_unique<frmUserInfo>();
        const bool add = options.dialog == u"add"_s;
        dialog->lEditFlag = add ? 1 : 2;
        dialog->lUserID = add ? 0 : userID;
        dialog->SetCaption(add ? GetLangText(u"新增用户"_s)
                               : GetLangText(u"用户属性 - "_s) + userName);
        return dialog;
    }
    if (options.dialog == u"warrant"_s) {
        auto dialog = std::make_unique<frmWarrant>();
        dialog->lUserID = userID;
        dialog->SetCaption(GetLangText(u"授权用户 - "_s) + userName);
        if (!dialog->isLoaded()) {
            throw CommandRefused{u"the permission dialog could not open"_s};
        }
        if (options.objectID) {
            const int index = dialog->cboObjects->findData(*options.objectID);
            if (index < 0) {
                throw CommandRefused{u"no permission object %1"_s.arg(*options.objectID)};
            }
            dialog->cboObjects->setCurrentIndex(index);
        }
        return dialog;
    }
    throw CommandRefused{u"--dialog is add, properties or warrant, not '%1'"_s.arg(options.dialog)};
}

}  // namespace

namespace {

// Started from a desktop entry, nobody reads standard error: a refused operator is told in a
// message box too, in the window's language and the user service's words.
void showRefusal(const OperatorRights& rights) {
    if (isatty(STDERR_FILENO) == 1) {
        return;
    }
    MsgBox(GetErrorText(rights.actingRefusal), mb::OKOnly | mb::Critical,
           GetLangText(u"诺凡提示"_s));
}

// The operator --user names, who must be able to act for the window to open; the thread's
// logged-in user from here on.
void checkWindowOperator(int32_t operatorID) {
    SetCurrentUserID(operatorID);
    const OperatorRights rights = AskOperatorRights();
    if (!rights.mayAct()) {
        showRefusal(rights);
        RequireMayAct(operatorID, rights);  // refuses, in the command line's words
    }
}

}  // namespace

QString CheckWindowOptions(const HostOptions& options) {
    if (options.screenshot.isEmpty() &&
        (!options.dialog.isEmpty() || !options.select.isEmpty() || options.objectID)) {
        return u"--dialog, --select and --object go with --screenshot"_s;
    }
    return {};
}

bool SignInForWindow(HostOptions& options) {
    const remote::ServerConnectionPtr server = ConnectToServer(options);
    if (!server) {
        return true;
    }
    if (!server->session()) {
        SignInDialog dialog(server->servers(), [&](const QString& name, const QString& password) {
            try {
                remote::SignIn(*server, name, password);
                return std::optional<ErrorParts>();
            } catch (const AutomationError& error) {
                return std::optional<ErrorParts>(ErrorPartsOf(error));
            }
        });
        RunModal(&dialog);
        if (dialog.result() != QDialog::Accepted) {
            return false;
        }
    }
    options.userID = server->session()->userId;
    SetServerSignIn({server->servers(), server->session()->userName});
    return true;
}

int RunWindow(const HostOptions& options, QTextStream& err) {
    try {
        UserMgrClient mgr;
        mgr.UserID(options.userID);
        checkWindowOperator(options.userID);
        store::SetAuditSource(u"orb-usermgr window"_s);
        mgr.ShowUserList();
        return kExitOk;
    } catch (const CommandRefused& refused) {
        err << u"orb-usermgr: "_s << refused.message << u'\n';
    } catch (const AutomationError& error) {
        err << u"orb-usermgr: "_s << GetErrorText(error.description(), u"en"_s) << u'\n';
        // Started from a desktop entry nobody reads standard error: the window that could not
        // open says why in a message box, in the window's language.
        if (isatty(STDERR_FILENO) != 1) {
            ShowStoreOpenFailure(error);
        }
    }
    return kExitRefused;
}

int RunScreenshot(const HostOptions& options, QTextStream& out, QTextStream& err) {
    try {
        // Rendering shows what the operator would see, so it takes the operator the window
        // takes. It uses this program's own copy of the windows, not the component's.
        SetCurrentUserID(options.userID);
        CheckOperator(options.userID);
        const std::unique_ptr<FormBase> window = openForScreenshot(options);
        window->show();
        QCoreApplication::processEvents();
        const QImage image = window->grab().toImage();
        if (!image.save(options.screenshot, "PNG")) {
            throw CommandRefused{u"cannot write %1"_s.arg(options.screenshot)};
        }
        out << u"wrote "_s << options.screenshot << u'\n';
        return kExitOk;
    } catch (const CommandRefused& refused) {
        err << u"orb-usermgr: "_s << refused.message << u'\n';
    } catch (const AutomationError& error) {
        err << u"orb-usermgr: "_s << GetErrorText(error.description(), u"en"_s) << u'\n';
    }
    return kExitRefused;
}

int RunFirstPaint(const HostOptions& options, QTextStream& err) {
    try {
        // Rendering uses this program's own copy of the windows, not the component's.
        SetCurrentUserID(options.userID);
        CheckOperator(options.userID);
        frmUser window;
        window.Load();
        window.show();
        // The first frame is painted when the list's viewport has painted once.
        struct PaintWatcher : QObject {
            bool painted = false;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) {
                    painted = true;
                }
                return false;
            }
        } watcher;
        window.lstUser->viewport()->installEventFilter(&watcher);
        while (!watcher.painted) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // The measure ends at the first frame: leave without taking the window down.
        std::fflush(nullptr);
        std::_Exit(kExitOk);
    } catch (const CommandRefused& refused) {
        err << u"orb-usermgr: "_s << refused.message << u'\n';
    } catch (const AutomationError& error) {
        err << u"orb-usermgr: "_s << GetErrorText(error.description(), u"en"_s) << u'\n';
    }
    return kExitRefused;
}

}  // namespace orb::host
