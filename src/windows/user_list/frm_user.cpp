#include "windows/user_list/frm_user.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "automation/object_factory.h"
#include "component/component_state.h"
#include "component/cusermgr.h"
#include "component/prog_ids.h"
#include "component/save_refusal.h"
#include "component/user_rights.h"
#include "i18n/language.h"
#include "text/space_trim.h"
#include "windows/common/command_bar.h"
#include "windows/common/error_message.h"
#include "windows/common/message_box.h"
#include "windows/common/twips.h"
#include "windows/user_list/key_codes.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

constexpr int32_t kHelpTopic = 380007;
const QStringList kUserTools{u"mnuAdd"_s, u"mnuProperties"_s, u"mnuDelete"_s, u"mnuWarrant"_s};

QString messageTitle() { return GetLangText(u"诺凡提示"_s); }

// Each text step stands alone: a failing one leaves its text as it was.
void applyStep(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

frmUser::frmUser(QWidget* parent) : FormBase(parent) {
    setObjectName(u"frmUser"_s);
    setWindowTitle(u"系统用户管理"_s);
    setWindowIcon(style()->standardIcon(QStyle::SP_DirIcon));
    setFixedSize(TwipsToPixels(7905), TwipsToPixels(5625));
}

frmUser::~frmUser() = default;

void frmUser::createControls() {
    createCommandBar();

    m_client = new QWidget(this);
    m_client->setObjectName(u"clientArea"_s);
    m_client->installEventFilter(this);

    m_items = new UserListModel(this);
    m_items->setColumnTitle(0, u"用户名称"_s);
    m_items->setColumnTitle(1, u"用户描述"_s);
    lstUser = new UserListView(m_client);
    lstUser->setObjectName(u"lstUser"_s);
    lstUser->setModel(m_items);
    lstUser->setGeometry(TwipsRect(240, 600, 4815, 2295));
    lstUser->setColumnWidth(0, TwipsToPixels(1440));
    lstUser->setColumnWidth(1, TwipsToPixels(1440));
    lstUser->installEventFilter(this);
    lstUser->viewport()->installEventFilter(this);
    connect(lstUser, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        runHandler([&] { lstUser_ItemClick(index.row() + 1); });
    });
    // However the selection changes (a left or right click, a key, the program), the tools
    // follow the user now selected.
    connect(lstUser->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { runHandler([&] { clickSelected(); }); });
    connect(lstUser, &QAbstractItemView::doubleClicked, this,
            [this] { runHandler([&] { lstUser_DblClick(); }); });
    // Rows the view could not read, or users gone or added meanwhile, are told once the view
    // is done with what it was doing; a list that changed is read again.
    connect(m_items, &UserListModel::readFailed, this,
            [this](const ErrorParts& error) { reportError(error); });
    connect(m_items, &UserListModel::changedMeanwhile, this,
            [this] { runHandler([&] { refreshKeepingSelection(); }); });
    // The vertical scroll bar comes and goes with the number of users: the columns follow.
    connect(lstUser->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (isLoaded()) {
            Form_Resize();
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(ABar->menuBand());
    layout->addWidget(ABar->toolBand());
    layout->addWidget(m_client, 1);
    // Key preview: the window sees every key before the focused control.
    installEventFilter(this);
}

void frmUser::createCommandBar() {
    ABar = new CommandBar(this);
    ABar->setObjectName(u"ABar"_s);
    QStyle* s = style();
    ABar->addTool(1, u"mnuAdd"_s, u"新增"_s, u"新增用户"_s, s->standardIcon(QStyle::SP_FileIcon));
    ABar->addTool(2, u"mnuProperties"_s, u"属性"_s, u"用户属性"_s,
                  s->standardIcon(QStyle::SP_FileDialogDetailedView));
    ABar->addTool(3, u"mnuDelete"_s, u"删除"_s, u"删除用户"_s,
                  s->standardIcon(QStyle::SP_TrashIcon));
    ABar->addTool(4, u"mnuWarrant"_s, u"授权"_s, u"授权用户"_s,
                  s->standardIcon(QStyle::SP_DialogApplyButton));
    ABar->addTool(5, u"mnuUser"_s, u"用户"_s, u"用户管理"_s);
    ABar->addTool(6, u"mnuExit"_s, u"退出"_s, u"退出"_s,
                  s->standardIcon(QStyle::SP_DialogCloseButton));
    ABar->addTool(7, u"mnuRefresh"_s, u"刷新"_s, u"刷新"_s,
                  s->standardIcon(QStyle::SP_BrowserReload));

    ABar->addBand(u"popUser"_s, CommandBar::BandKind::Popup);
    ABar->addBandTool(u"popUser"_s, u"mnuAdd"_s, u"新增(&N)"_s, u"新增用户"_s);
    ABar->addBandTool(u"popUser"_s, u"mnuProperties"_s, u"属性(&P)"_s, u"用户属性"_s);
    ABar->addBandTool(u"popUser"_s, u"mnuDelete"_s, u"删除(&D)"_s, u"删除用户"_s);
    ABar->addBandTool(u"popUser"_s, u"mnuWarrant"_s, u"授权(&A)"_s, u"授权用户"_s);
    ABar->addBandTool(u"popUser"_s, u"mnuRefresh"_s, u"刷新"_s, u"刷新"_s);
    ABar->addBandTool(u"popUser"_s, u"mnuExit"_s, u"退出(&X)"_s, u"退出"_s);

    ABar->addBand(u"MnuBand1"_s, CommandBar::BandKind::Menu);
    ABar->addBandTool(u"MnuBand1"_s, u"mnuUser"_s, u"用户(&U)"_s, u"用户管理"_s, u"popUser"_s);

    ABar->addBand(u"Band1"_s, CommandBar::BandKind::Tool);
    for (const auto& [tool, caption, tip] :
         {std::tuple{u"mnuAdd"_s, u"新增"_s, u"新增用户"_s},
          std::tuple{u"mnuProperties"_s, u"属性"_s, u"用户属性"_s},
          std::tuple{u"mnuDelete"_s, u"删除"_s, u"删除用户"_s},
          std::tuple{u"mnuWarrant"_s, u"授权"_s, u"授权用户"_s},
          std::tuple{u"mnuRefresh"_s, u"刷新"_s, u"刷新"_s},
          std::tuple{u"mnuExit"_s, u"退出"_s, u"退出"_s}}) {
        ABar->addBandTool(u"Band1"_s, tool, caption, tip);
    }
    connect(ABar, &CommandBar::toolClicked, this, &frmUser::ABar_ToolClick);
}

void frmUser::ApplyWindowTexts() {
    applyStep([&] {
        // Through a server, the title says which, and who signed in there.
        const ServerSignIn signedIn = CurrentServerSignIn();
        setWindowTitle(GetLangText(u"系统用户管理"_s) +
                       (signedIn.server.isEmpty()
                            ? QString()
                            : u" - "_s + GetLangText(u"已登录到 %1 的 %2"_s)
                                             .arg(signedIn.server, signedIn.userName)));
    });
    applyStep([&] {
        m_items->setColumnTitle(0, GetLangText(u"用户名称"_s));
        m_items->setColumnTitle(1, GetLangText(u"用户描述"_s));
    });
    // The list and the bands have no label; a screen reader announces them by these.
    applyStep([&] { lstUser->setAccessibleName(GetLangText(u"用户列表"_s)); });
    applyStep([&] { ABar->menuBand()->setAccessibleName(GetLangText(u"菜单栏"_s)); });
    applyStep([&] { ABar->toolBand()->setAccessibleName(GetLangText(u"工具栏"_s)); });
    // The button a narrow tool band shows for the tools that do not fit.
    applyStep([&] {
        if (auto* more = ABar->toolBand()->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s)) {
            more->setAccessibleName(GetLangText(u"更多工具"_s));
        }
    });
    for (const auto& toolCaption :
         {std::pair{u"mnuAdd"_s, u"新增"_s}, std::pair{u"mnuProperties"_s, u"属性"_s},
          std::pair{u"mnuDelete"_s, u"删除"_s}, std::pair{u"mnuWarrant"_s, u"授权"_s},
          std::pair{u"mnuUser"_s, u"用户"_s}, std::pair{u"mnuExit"_s, u"退出"_s},
          std::pair{u"mnuRefresh"_s, u"刷新"_s}}) {
        applyStep(
            [&] { ABar->setToolCaption(toolCaption.first, GetLangText(toolCaption.second)); });
    }
    const auto bandTexts = [&](const QString& band, const QString& tool, const QString& caption,
                               const QString& tip) {
        applyStep([&] { ABar->setBandCaption(band, tool, GetLangText(caption)); });
        applyStep([&] { ABar->setBandTip(band, tool, GetLangText(tip)); });
    };
    bandTexts(u"MnuBand1"_s, u"mnuUser"_s, u"用户(&U)"_s, u"用户管理"_s);
    bandTexts(u"Band1"_s, u"mnuAdd"_s, u"新增"_s, u"新增用户"_s);
    bandTexts(u"Band1"_s, u"mnuProperties"_s, u"属性"_s, u"用户属性"_s);
    bandTexts(u"Band1"_s, u"mnuDelete"_s, u"删除"_s, u"删除用户"_s);
    bandTexts(u"Band1"_s, u"mnuWarrant"_s, u"授权"_s, u"授权用户"_s);
    bandTexts(u"Band1"_s, u"mnuRefresh"_s, u"刷新"_s, u"刷新"_s);
    // The stored texts keep the exit tool in Chinese; a translated window translates it too.
    bandTexts(u"Band1"_s, u"mnuExit"_s, u"退出"_s, u"退出"_s);
    bandTexts(u"popUser"_s, u"mnuAdd"_s, u"新增(&N)"_s, u"新增用户"_s);
    bandTexts(u"popUser"_s, u"mnuProperties"_s, u"属性(&P)"_s, u"用户属性"_s);
    bandTexts(u"popUser"_s, u"mnuDelete"_s, u"删除(&D)"_s, u"删除用户"_s);
    bandTexts(u"popUser"_s, u"mnuWarrant"_s, u"授权(&A)"_s, u"授权用户"_s);
    bandTexts(u"popUser"_s, u"mnuRefresh"_s, u"刷新"_s, u"刷新"_s);
    bandTexts(u"popUser"_s, u"mnuExit"_s, u"退出(&X)"_s, u"退出"_s);
}

void frmUser::Form_Load() {
    ApplyWindowTexts();
    ApplyFrmFont(this);
    m_items->setColumnTitle(0, GetLangText(u"用户名称"_s));
    m_items->setColumnTitle(1, GetLangText(u"用户描述"_s));
    LoadUserList(QString());
    if (SelectedPosition() == 0) {
        SelectPosition(1);
    }
    lstUser_ItemClick(SelectedPosition());
}

void frmUser::Form_Unload() {
    try {
        m_help.reset();
    } catch (...) {
    }
}

std::pair<float, float> frmUser::ColumnWidths(double clientWidthTwips) {
    return {float((1.0 / 3.0) * clientWidthTwips), float((1.97 / 3.0) * clientWidthTwips)};
}

void frmUser::Form_Resize() {
    const QSize client = m_client->size();
    lstUser->setGeometry(0, 0, client.width(), client.height());
    const auto [first, second] = ColumnWidths(PixelsToTwips(client.width()));
    lstUser->setColumnWidth(0, TwipsToPixels(first));
    // The columns take 99 % of the list's width; a vertical scroll bar takes some of it, and
    // the description then ends at the scroll bar, so the list never scrolls sideways (where
    // End or Page Down would hide the start of every name).
    const bool scrolls = lstUser->verticalScrollBar()->maximum() > 0;
    const int room = client.width() - 2 * lstUser->frameWidth() -
                     (scrolls ? lstUser->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                              lstUser->verticalScrollBar())
                              : 0) -
                     lstUser->columnWidth(0);
    lstUser->setColumnWidth(1, std::max(0, std::min(TwipsToPixels(second), room)));
}

void frmUser::LoadUserList(const QString& nameToSelect) {
    m_items->reload();
    if (!nameToSelect.isEmpty()) {
        if (const std::optional<int> row = m_items->rowOfName(nameToSelect)) {
            SelectPosition(*row + 1);
        }
    }
    setPermissions();
}

void frmUser::setPermissions() {
    // What the user service answers the operator may do; the tools show it and decide nothing.
    const OperatorRights rights = AskOperatorRights();
    for (const QString& tool : {u"mnuAdd"_s, u"mnuProperties"_s, u"mnuDelete"_s}) {
        ABar->setToolEnabled(tool, rights.manageUsers);
    }
    m_marks[u"mnuAdd"_s] = rights.manageUsers ? 1 : 0;
    m_marks[u"mnuProperties"_s] = rights.manageUsers ? 1 : 0;
    m_marks[u"mnuDelete"_s] = rights.manageUsers ? 1 : 0;
    ABar->setToolEnabled(u"mnuWarrant"_s, rights.authorizeUsers);
    m_marks[u"mnuWarrant"_s] = rights.authorizeUsers ? 1 : 0;
}

void frmUser::explainBuiltInTools(bool builtIn) {
    // Greyed for a built-in user whatever the operator's rights: the tips say why.
    const QString deleteTip = GetLangText(builtIn ? u"内置用户不可删除。"_s : u"删除用户"_s);
    const QString warrantTip = GetLangText(builtIn ? u"内置用户的权限不可更改。"_s : u"授权用户"_s);
    for (const QString& band : {u"Band1"_s, u"popUser"_s}) {
        ABar->setBandTip(band, u"mnuDelete"_s, deleteTip);
        ABar->setBandTip(band, u"mnuWarrant"_s, warrantTip);
    }
}

void frmUser::lstUser_ItemClick(int position) {
    explainBuiltInTools(ListItem(position).tag == u"s"_s);
    if (ListItem(position).tag == u"s"_s) {
        // A built-in user's properties are open to whoever may use them (taken away while
        // nobody was selected); it is never deleted, nor its grant changed.
        if (m_marks.value(u"mnuProperties"_s) == 1) {
            ABar->setToolEnabled(u"mnuProperties"_s, true);
        }
        ABar->setToolEnabled(u"mnuDelete"_s, false);
        ABar->setToolEnabled(u"mnuWarrant"_s, false);
        return;
    }
    for (const QString& tool : kUserTools) {
        if (m_marks.value(tool) == 1) {
            ABar->setToolEnabled(tool, true);
        }
    }
}

void frmUser::lstUser_DblClick() {
    // A double click is a shortcut for the properties command, never a way around its
    // permission: it runs the command only when the current user may use it.
    if (ABar->isToolEnabled(u"mnuProperties"_s)) {
        ABar_ToolClick(u"mnuProperties"_s);
    }
}

void frmUser::lstUser_MouseUp(int button, int, double, double) {
    if (button == 2) {
        ABar->showPopup(u"popUser"_s);
    }
}

void frmUser::Form_KeyDown(int& keyCode, int& shift) {
    if (keyCode == kVbKeyF1) {
        ShowWindowHelp();
        return;
    }
    if (ABar->handleKey(keyCode, ModifiersFromShift(shift))) {
        keyCode = 0;
        shift = 0;
    }
}

void frmUser::ShowWindowHelp() {
    if (!m_help) {
        m_help = CreateObjectAs<HelpComponent>(progid::Help);
    }
    m_help->ShowHELP(kHelpTopic, 0, QString(), 0, 0, 2);
}

bool frmUser::ConfirmDeleteUser(int32_t lUserID, const QString& strUserName) {
    const QString question =
        GetLangText(u"确定删除用户 "_s) + strUserName + GetLangText(u" 及其授权信息吗？"_s);
    if (MsgBox(question, mb::YesNo | mb::Question | mb::DefaultButton2, messageTitle()) !=
        mb::Yes) {
        return false;
    }
    cUserMgr mgr;
    if (!mgr.DeleteUser(lUserID)) {
        // Another workstation deleted the user meanwhile: said, and the list (reloaded by the
        // caller) no longer shows it.
        reportError({GetLangText(UserGoneText()), {}});
    }
    return true;
}

void frmUser::ABar_ToolClick(const QString& toolName) {
    std::unique_ptr<UserInfoDialogBase> userInfo;
    std::unique_ptr<WarrantDialogBase> warrant;
    try {
        int32_t selectedID = 0;
        QString selectedName;
        if (const int selected = SelectedPosition(); selected > 0) {
            selectedID = ListItem(selected).key().mid(1).toInt();
            selectedName = ListItem(selected).text;
        }

        if (toolName == u"mnuAdd"_s) {
            // Adding needs no selected user: with none, nothing is re-selected afterwards.
            const int position = SelectedPosition();
            userInfo = newUserInfoDialog();
            userInfo->lEditFlag = 1;
            userInfo->SetCaption(GetLangText(u"新增用户"_s));
            userInfo->ShowModal();
            LoadUserList(QString());
            if (userInfo->bResult) {
                LoadUserList(userInfo->UserName);
            } else if (position > 0 && position <= ListCount()) {
                SelectPosition(position);
            }
            clickSelected();
            userInfo.reset();
            if (const int now = SelectedPosition(); now > 0) {
                lstUser->scrollTo(m_items->index(now - 1, 0));
            }
        } else if (toolName == u"mnuProperties"_s) {
            const int position = selectedPositionOrError();
            userInfo = newUserInfoDialog();
            userInfo->lEditFlag = 2;
            userInfo->lUserID = selectedID;
            userInfo->SetCaption(GetLangText(u"用户属性 - "_s) + selectedName);
            userInfo->ShowModal();
            userInfo.reset();
            LoadUserList(QString());
            // The user may have gone meanwhile (deleted elsewhere, the last row): the row now at
            // its place is shown, or the last one.
            if (const int shown = std::min(position, ListCount()); shown > 0) {
                lstUser_ItemClick(shown);
                SelectPosition(shown);
            }
        } else if (toolName == u"mnuDelete"_s) {
            const int position = selectedPositionOrError();
            if (selectedID == CurrentUserID()) {
                MsgBox(GetLangText(u"当前用户不可删除。"_s), mb::OKOnly | mb::Information,
                       messageTitle());
                return;
            }
            if (ConfirmDeleteUser(selectedID, selectedName)) {
                LoadUserList(QString());
                if (position > 1) {
                    SelectPosition(position - 1);
                }
                clickSelected();
            }
        } else if (toolName == u"mnuWarrant"_s) {
            warrant = newWarrantDialog();
            warrant->lUserID = selectedID;
            const int position = selectedPositionOrError();
            warrant->SetCaption(GetLangText(u"授权用户 - "_s) + ListItem(position).text);
            warrant->ShowModal();
            warrant.reset();
        } else if (toolName == u"mnuRefresh"_s) {
            refreshKeepingSelection();
        } else if (toolName == u"mnuExit"_s) {
            Unload();
        }
    } catch (const AutomationError& error) {
        userInfo.reset();
        warrant.reset();
        reportError(ErrorPartsOf(error));
        reloadAfterFailure();
    }
}

void frmUser::refreshKeepingSelection() {
    // The user selected before stays selected, found by id; else the first one.
    const int position = SelectedPosition();
    const int32_t selectedID = position > 0 ? ListItem(position).id : 0;
    LoadUserList(QString());
    selectUserOrFirst(selectedID);
    clickSelected();
}

void frmUser::reloadAfterFailure() {
    // A refused change (the operator's rights taken away meanwhile, the user deleted by
    // another workstation) leaves the list showing what no longer is: it shows the store now,
    // and the commands follow the operator's rights as they are now.
    try {
        refreshKeepingSelection();
    } catch (const AutomationError&) {
        // The failure was reported; a store that cannot be read now keeps the list as it was.
    }
}

void frmUser::selectUserOrFirst(int32_t userID) {
    if (const std::optional<int> row = userID != 0 ? m_items->rowOfUser(userID) : std::nullopt) {
        SelectPosition(*row + 1);
        return;
    }
    if (ListCount() > 0) {
        SelectPosition(1);
    }
}

void frmUser::reportError(const ErrorParts& error) { ShowFailure(error, messageTitle()); }

void frmUser::runHandler(const std::function<void()>& handler) {
    // These handlers trap nothing of their own; an error is reported, never fatal.
    try {
        handler();
    } catch (const AutomationError& error) {
        reportError(ErrorPartsOf(error));
    } catch (const std::exception& error) {
        reportError(ErrorPartsOf(error));
    }
}

int frmUser::ListCount() const { return m_items ? m_items->count() : 0; }

UserListItem frmUser::ListItem(int position) const {
    if (position < 1 || position > ListCount()) {
        throw AutomationError(ErrorNumber::IndexOutOfBounds);
    }
    return m_items->item(position - 1);
}

int frmUser::SelectedPosition() const {
    const QModelIndexList rows = lstUser->selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void frmUser::SelectPosition(int position) {
    ListItem(position);  // raises for a position outside the list
    const QModelIndex index = m_items->index(position - 1, 0);
    lstUser->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int frmUser::selectedPositionOrError() const {
    const int position = SelectedPosition();
    if (position == 0) {
        throw AutomationError(ErrorNumber::ObjectNotSet);
    }
    return position;
}

void frmUser::clickSelected() {
    if (const int position = SelectedPosition(); position > 0) {
        lstUser_ItemClick(position);
        return;
    }
    // Nobody selected (an empty click, a reload): the commands on a user have nobody to act
    // on. Adding and refreshing stay as they are.
    for (const QString& tool : {u"mnuProperties"_s, u"mnuDelete"_s, u"mnuWarrant"_s}) {
        ABar->setToolEnabled(tool, false);
    }
}

bool frmUser::eventFilter(QObject* watched, QEvent* event) {
    // While the controls are made or destroyed they are not the controls they will be.
    if (!isLoaded() || !lstUser) {
        return FormBase::eventFilter(watched, event);
    }
    if (watched == m_client && event->type() == QEvent::Resize) {
        Form_Resize();
    } else if (event->type() == QEvent::KeyPress && (watched == this || watched == lstUser)) {
        auto* key = static_cast<QKeyEvent*>(event);
        int keyCode = VbKeyCode(key->key());
        int shift = ShiftFromModifiers(key->modifiers());
        bool used = false;
        runHandler([&] {
            Form_KeyDown(keyCode, shift);
            used = keyCode == 0 && shift == 0;
        });
        if (used || key->key() == Qt::Key_F1) {
            return true;
        }
    } else if (watched == lstUser->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int button = mouse->button() == Qt::RightButton    ? 2
                           : mouse->button() == Qt::MiddleButton ? 4
                                                                 : 1;
        const QPointF at = mouse->position();
        runHandler([&] {
            lstUser_MouseUp(button, ShiftFromModifiers(mouse->modifiers()), PixelsToTwips(at.x()),
                            PixelsToTwips(at.y()));
        });
    }
    return FormBase::eventFilter(watched, event);
}

}  // namespace orb
