#pragma once

#include <memory>

#include <QHash>
#include <QPointer>

#include "component/help_contract.h"
#include "windows/common/command_bar.h"
#include "windows/common/dialog_values.h"
#include "windows/common/error_message.h"
#include "windows/common/form_base.h"
#include "windows/user_list/user_list_model.h"
#include "windows/user_list/user_list_view.h"

namespace orb {

// 系统用户管理: the users in a two-column list and the commands on a command bar. What the
// logged-in user may do follows from that user's grant on object 1.
class frmUser : public FormBase {
    Q_OBJECT

public:
    explicit frmUser(QWidget* parent = nullptr);
    ~frmUser() override;

    // Controls, created at load.
    QPointer<UserListView> lstUser;
    QPointer<CommandBar> ABar;

    // Refills the list, selects the item whose trimmed name equals nameToSelect, and sets
    // the tools for the current user's rights.
    void LoadUserList(const QString& nameToSelect);
    // Asks for confirmation, then deletes; True when the list has the user no more: deleted
    // now, or by another workstation meanwhile (which is said).
    bool ConfirmDeleteUser(int32_t lUserID, const QString& strUserName);
    void ShowWindowHelp();

    // Handlers, named after their control and event.
    void ABar_ToolClick(const QString& toolName);
    // The item is given by its position in the list, counted from 1.
    void lstUser_ItemClick(int position);
    void lstUser_DblClick();
    void lstUser_MouseUp(int button, int shift, double x, double y);
    // Key codes and shift states as the keyboard reports them (F1 = 112; Shift 1, Ctrl 2,
    // Alt 4). Setting both to 0 keeps the key from going further.
    void Form_KeyDown(int& keyCode, int& shift);

    // The list as shown: item count, the item at a position (from 1), and the selected
    // item's position (0 when none is selected).
    int ListCount() const;
    UserListItem ListItem(int position) const;
    int SelectedPosition() const;
    void SelectPosition(int position);

    // Column widths, in twips, for a client area this wide.
    static std::pair<float, float> ColumnWidths(double clientWidthTwips);

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Unload() override;
    void Form_Resize();
    void ApplyWindowTexts();

    // The dialogs each command opens: a new instance every time.
    virtual std::unique_ptr<UserInfoDialogBase> newUserInfoDialog();
    virtual std::unique_ptr<WarrantDialogBase> newWarrantDialog();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createCommandBar();
    void setPermissions();
    void runHandler(const std::function<void()>& handler);
    void reportError(const ErrorParts& error);
    void explainBuiltInTools(bool builtIn);
    int selectedPositionOrError() const;  // error 91 when nothing is selected
    void clickSelected();
    // Selects the user with this id, else the first item of a list that has any.
    void selectUserOrFirst(int32_t userID);
    void reloadAfterFailure();
    void refreshKeepingSelection();

    QPointer<QWidget> m_client;
    QPointer<UserListModel> m_items;
    QHash<QString, int> m_marks;
    HelpComponentPtr m_help;
};

}  // namespace orb
