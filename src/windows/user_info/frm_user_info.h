#pragma once

#include <array>
#include <optional>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "windows/common/dialog_values.h"
#include "windows/common/error_message.h"
#include "windows/user_info/multi_line_text_box.h"

namespace orb {

// 用户信息: adds a user (lEditFlag = 1) or edits the user lUserID. Any edit enables OK;
// OK saves and hides the dialog, Cancel closes it without saving.
class frmUserInfo : public UserInfoDialogBase {
    Q_OBJECT

public:
    explicit frmUserInfo(QWidget* parent = nullptr);
    ~frmUserInfo() override;

    // Controls, created at load.
    QPointer<QLabel> lblUserNam;
    QPointer<QLineEdit> txtUserName;
    QPointer<QCheckBox> chkForbidden;
    QPointer<QLabel> lblDescription;
    QPointer<MultiLineTextBox> txtDescription;
    QPointer<QCheckBox> chkAcctWarrant;
    QPointer<QGroupBox> framLogin;
    std::array<QPointer<QRadioButton>, 3> optWarrant;
    QPointer<QLabel> Label1;
    QPointer<QLineEdit> txtPassword;
    QPointer<QPushButton> cmdOK;
    QPointer<QPushButton> cmdCancel;

    // Fills the controls from the stored user lUserID.
    void FillUserInfo();
    // Saves an edited user; True when the service updated it.
    bool UpdateUser();

    // Handlers, named after their control and event.
    void optWarrant_Click(int index);
    void txtUserName_KeyPress(int16_t& KeyAscii);
    void txtDescription_KeyPress(int16_t& KeyAscii);
    void cmdOK_Click();
    void cmdCancel_Click();

    // The hidden value the password box carries: the stored password read by FillUserInfo.
    QString passwordTag() const { return m_passwordTag; }

protected:
    void createControls() override;
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool AddUser();
    // Tips for the controls greyed whatever is typed: the account-set box, a login method
    // whose component is not installed, Disabled for the built-in administrator.
    void explainFixedControls();
    // Disables every box of a user the operator may not change, saying why.
    void protectUser();
    // Moves controls apart where the language's texts or the style need more room.
    void fitToTexts();
    // The index of the first selected login-method button.
    int selectedLoginMethod() const;
    void enableOK() { cmdOK->setEnabled(true); }
    void filterTyping(QWidget* box, const QString& text, int limit, int16_t& KeyAscii);
    // Asks before a save leaves a password login with an empty password.
    bool confirmEmptyPassword();
    // Nothing was saved: why, with the warning icon; the dialog stays open.
    void refuseSave(const ErrorParts& why, const QString& lead = {});

    QString m_passwordTag;
    // What FillUserInfo read and showed, for the save to tell an untouched box.
    int m_storedLoginMethod = 0;
    bool m_passwordFocusByClick = false;
    std::optional<int32_t> m_version;
    QString m_storedDescription;
    QString m_shownDescription;
};

}  // namespace orb
