/*
 * Builds a sign-in window that names the server and asks for a user name and password, then passes
 * what was typed to the caller's SignIn function when the sign-in button is pressed. If SignIn
 * answers nothing, the dialog is accepted. If it answers refusal parts, they are shown, the
 * password is cleared and focus returns to it. Cancel rejects without calling SignIn.
 */
#include "windows/sign_in/sign_in_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "i18n/language.h"
#include "text/space_trim.h"
#include "windows/common/accessible_names.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

SignInDialog::SignInDialog(const QString& server, SignIn signIn, QWidget* parent)
    : QDialog(parent), m_signIn(std::move(signIn)) {
    ApplyFrmFont(this);
    setWindowTitle(GetLangText(u"登录到用户管理服务器"_s));
    lblServer = new QLabel(GetLangText(u"服务器："_s) + server, this);
    lblServer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblUserName = new QLabel(GetLangText(u"用户名称："_s), this);
    txtUserName = new QLineEdit(this);
    lblUserName->setBuddy(txtUserName);
    lblPassword = new QLabel(GetLangText(u"密码："_s), this);
    txtPassword = new QLineEdit(this);
    txtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(txtPassword);
    cmdOK = new QPushButton(GetLangText(u"登录"_s), this);
    // As the default button, it answers Enter pressed in either field.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(GetLangText(u"取消"_s), this);

    auto* fields = new QFormLayout;
    fields->addRow(lblUserName, txtUserName);
    fields->addRow(lblPassword, txtPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblServer);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The name box is about 30 average characters wide in the dialog's font.
    txtUserName->setMinimumWidth(fontMetrics().averageCharWidth() * 30);
    NameFieldsByTheirLabels(this);

    connect(cmdOK, &QPushButton::clicked, this, &SignInDialog::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    txtUserName->setFocus();
}

void SignInDialog::cmdOK_Click() {
    // A name of only spaces, such as "   ", counts as empty and never reaches SignIn.
    if (TrimSpaces(txtUserName->text()).isEmpty()) {
        ShowFailure({GetLangText(u"用户名称不可为空。"_s), {}}, GetLangText(u"诺凡提示"_s));
        txtUserName->setFocus();
        return;
    }
    // The name is passed trimmed; the password goes as typed, spaces included.
    const std::optional<ErrorParts> refusal =
        m_signIn(TrimSpaces(txtUserName->text()), txtPassword->text());
    if (!refusal) {
        accept();
        return;
    }
    ShowFailure(*refusal, GetLangText(u"诺凡提示"_s));
    // Typed again, never kept: a wrong password is not left in the box.
    txtPassword->clear();
    txtPassword->setFocus();
}

}  // namespace orb
