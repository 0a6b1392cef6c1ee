#pragma once

// Who signs in to a middle-tier server: the name and the password, asked before the user list
// opens, in the window's language.

#include <functional>
#include <optional>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "windows/common/error_message.h"

namespace orb {

class SignInDialog : public QDialog {
    Q_OBJECT

public:
    // Signs in with what was typed; answers why not, or nothing when signed in.
    using SignIn =
        std::function<std::optional<ErrorParts>(const QString& name, const QString& password)>;

    SignInDialog(const QString& server, SignIn signIn, QWidget* parent = nullptr);

    QLabel* lblServer = nullptr;
    QLabel* lblUserName = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void cmdOK_Click();

    SignIn m_signIn;
};

}  // namespace orb
