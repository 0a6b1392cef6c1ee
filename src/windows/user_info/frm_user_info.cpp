#include "windows/user_info/frm_user_info.h"

#include <algorithm>
#include <utility>

#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include "automation/object_factory.h"
#include "component/component_state.h"
#include "component/cusermgr.h"
#include "component/prog_ids.h"
#include "component/row_version.h"
#include "component/save_refusal.h"
#include "component/user_info_values.h"
#include "component/user_rights.h"
#include "i18n/language.h"
#include "text/input_rules.h"
#include "text/space_trim.h"
#include "windows/common/accessible_names.h"
#include "windows/common/error_message.h"
#include "windows/common/fit_texts.h"
#include "windows/common/message_box.h"
#include "windows/common/twips.h"
#include "windows/user_info/key_press_filter.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

// Whether an object of an outside component can be created here; nothing of it is used.
bool canCreate(const QString& progId) {
    try {
        return CreateObject(progId) != nullptr;
    } catch (...) {
        return false;
    }
}

// What the user service's refusal of a save means, for the person who pressed OK.
// An answer that compares equal to False: False, 0, "False" or Empty.
bool answersFalse(const Variant& answer) {
    try {
        return !CBool(answer);
    } catch (const AutomationError&) {
        return false;
    }
}

template <class Control>
Control* place(Control* control, const QString& name, QRect twips) {
    control->setObjectName(name);
    control->setGeometry(twips);
    return control;
}

}  // namespace

frmUserInfo::frmUserInfo(QWidget* parent) : UserInfoDialogBase(parent) {
    setObjectName(u"frmUserInfo"_s);
    setWindowTitle(u"用户信息"_s);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    setFixedSize(TwipsToPixels(6135), TwipsToPixels(4275));
}

frmUserInfo::~frmUserInfo() = default;

void frmUserInfo::createControls() {
    lblUserNam =
        place(new QLabel(u"用户名称："_s, this), u"lblUserNam"_s, TwipsRect(120, 140, 0, 180));
    lblUserNam->setProperty("autoSize", true);  // sized to its text, also when translated
    lblUserNam->adjustSize();
    txtUserName = place(new QLineEdit(this), u"txtUserName"_s, TwipsRect(1320, 120, 3375, 300));
    txtUserName->setMaxLength(kTypedNameLimit);
    chkForbidden =
        place(new QCheckBox(u"禁用"_s, this), u"chkForbidden"_s, TwipsRect(4920, 120, 1095, 255));
    lblDescription =
        place(new QLabel(u"描述："_s, this), u"lblDescription"_s, TwipsRect(120, 640, 540, 180));
    lblDescription->setProperty("autoSize", true);  // sized to its text, also when translated
    lblDescription->adjustSize();
    txtDescription =
        place(new MultiLineTextBox(this), u"txtDescription"_s, TwipsRect(1320, 600, 3375, 1215));
    txtDescription->setMaxLength(kTypedDescriptionLimit);
    chkAcctWarrant = place(new QCheckBox(u"账套授权"_s, this), u"chkAcctWarrant"_s,
                           TwipsRect(4920, 550, 1695, 375));
    chkAcctWarrant->setEnabled(false);

    framLogin =
        place(new QGroupBox(u"登录方式"_s, this), u"framLogin"_s, TwipsRect(120, 1920, 5895, 1815));
    optWarrant[0] = place(new QRadioButton(u"传统认证方式"_s, framLogin), u"optWarrant(0)"_s,
                          TwipsRect(240, 240, 4575, 255));
    Label1 = place(new QLabel(u"密码："_s, framLogin), u"Label1"_s, TwipsRect(360, 600, 0, 180));
    Label1->setProperty("autoSize", true);  // sized to its text, also when translated
    Label1->adjustSize();
    txtPassword =
        place(new QLineEdit(framLogin), u"txtPassword"_s, TwipsRect(1200, 600, 3375, 300));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(u"lineedit-password-character: 42"_s);  // "*"
    txtPassword->setMaxLength(kTypedPasswordLimit);
    txtPassword->setText(QString(kTypedPasswordLimit, u' '));
    optWarrant[1] = place(new QRadioButton(u"动态密码锁认证方式"_s, framLogin), u"optWarrant(1)"_s,
                          TwipsRect(240, 960, 4575, 375));
    optWarrant[2] = place(new QRadioButton(u"智能钥匙认证方式"_s, framLogin), u"optWarrant(2)"_s,
                          TwipsRect(240, 1320, 4455, 375));
    optWarrant[0]->setChecked(true);

    cmdOK =
        place(new QPushButton(u"确定(&O)"_s, this), u"cmdOK"_s, TwipsRect(3720, 3840, 1080, 315));
    cmdCancel = place(new QPushButton(u"退出(&E)"_s, this), u"cmdCancel"_s,
                      TwipsRect(4920, 3840, 1080, 315));
    // Neither button answers Enter or Escape.
    for (QPushButton* button : {cmdOK.data(), cmdCancel.data()}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    // Each label names its field, for screen readers as for the eye.
    lblUserNam->setBuddy(txtUserName);
    lblDescription->setBuddy(txtDescription);
    Label1->setBuddy(txtPassword);

    setTabOrder(txtUserName, chkForbidden);
    setTabOrder(chkForbidden, chkAcctWarrant);
    setTabOrder(chkAcctWarrant, txtDescription);
    setTabOrder(txtDescription, optWarrant[0]);
    setTabOrder(optWarrant[0], txtPassword);
    setTabOrder(txtPassword, optWarrant[1]);
    setTabOrder(optWarrant[1], optWarrant[2]);
    setTabOrder(optWarrant[2], cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    const CodePage codePage = InstallationCodePage();
    new KeyPressFilter(
        txtUserName, [this](int16_t& key) { txtUserName_KeyPress(key); }, codePage);
    new KeyPressFilter(
        txtDescription, [this](int16_t& key) { txtDescription_KeyPress(key); }, codePage);

    connect(txtUserName, &QLineEdit::textChanged, this, [this] { enableOK(); });
    connect(txtDescription, &QPlainTextEdit::textChanged, this, [this] { enableOK(); });
    connect(txtPassword, &QLineEdit::textChanged, this, [this] { enableOK(); });
    connect(chkForbidden, &QCheckBox::stateChanged, this, [this] { enableOK(); });
    connect(chkAcctWarrant, &QCheckBox::stateChanged, this, [this] { enableOK(); });
    for (int index = 0; index < 3; ++index) {
        connect(optWarrant[index], &QRadioButton::toggled, this, [this, index](bool selected) {
            if (selected) {
                optWarrant_Click(index);
            }
        });
    }
    // The password box of a stored user holds a placeholder at its length limit: however the
    // box is reached, the whole text is selected, so typing replaces it.
    txtPassword->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmUserInfo::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmUserInfo::cmdCancel_Click);
}

void frmUserInfo::Form_Load() {
    LoadFrmTexts(this, nullptr);
    NameFieldsByTheirLabels(this);
    fitToTexts();
    bResult = false;
    if (lEditFlag == 1) {
        txtUserName->setEnabled(true);
        txtPassword->setText(QString());
    } else {
        FillUserInfo();
        txtUserName->setEnabled(false);
    }
    optWarrant[1]->setEnabled(canCreate(progid::TokenAuthentication));
    optWarrant[2]->setEnabled(canCreate(progid::SmartKey));
    explainFixedControls();
    if (lEditFlag != 1) {
        protectUser();
    }
    cmdOK->setEnabled(false);
}

void frmUserInfo::explainFixedControls() {
    // A control that is greyed whatever the person does says why, in its tip.
    chkAcctWarrant->setToolTip(GetLangText(u"本版本不提供账套授权。"_s));
    if (!optWarrant[1]->isEnabled()) {
        optWarrant[1]->setToolTip(GetLangText(u"未安装动态密码锁部件，不能选择此认证方式。"_s));
    }
    if (!optWarrant[2]->isEnabled()) {
        optWarrant[2]->setToolTip(GetLangText(u"未安装智能钥匙部件，不能选择此认证方式。"_s));
    }
    if (lEditFlag != 1 && lUserID == kAdministratorId) {
        chkForbidden->setToolTip(GetLangText(u"内置的系统管理员不可禁用。"_s));
    }
}

void frmUserInfo::protectUser() {
    const OperatorRights rights = AskOperatorRights(lUserID);
    if (rights.changeUser) {
        return;
    }
    // The service would refuse any change of this user: every box says so, in its words,
    // before anything is typed. A tip is the sentence alone; names and ids are in the title.
    const QString why = SplitErrorText(rights.changeUserRefusal).sentence;
    QList<QWidget*> boxes{txtDescription, chkForbidden, chkAcctWarrant, txtPassword};
    for (QRadioButton* option : optWarrant) {
        boxes.append(option);
    }
    for (QWidget* box : boxes) {
        box->setEnabled(false);
        box->setToolTip(why);
    }
    for (QWidget* label : {static_cast<QWidget*>(lblDescription), static_cast<QWidget*>(framLogin),
                           static_cast<QWidget*>(Label1)}) {
        label->setToolTip(why);
    }
}

void frmUserInfo::FillUserInfo() {
    int32_t userID = lUserID;
    const RecordsetPtr user = GetUserService()->GetUsers(userID);
    chkForbidden->setEnabled(lUserID != kAdministratorId);
    if (!user) {
        throw AutomationError(ErrorNumber::ObjectNotSet);
    }
    if (user->isEOF()) {
        return;
    }
    txtUserName->setText(CStr(user->fields(u"FName"_s)));
    m_storedDescription = CStr(user->fields(u"FDescription"_s));
    m_shownDescription =
        lUserID == kAdministratorId ? GetLangText(m_storedDescription) : m_storedDescription;
    txtDescription->SetText(m_shownDescription);
    chkForbidden->setCheckState(CBool(user->fields(u"FForbidden"_s)) ? Qt::Checked : Qt::Unchecked);
    const int16_t method = CInt(user->fields(u"FSafeMode"_s));
    if (method < 0 || method > 2) {
        throw AutomationError(ErrorNumber::IndexOutOfBounds);
    }
    optWarrant[method]->setChecked(true);
    m_storedLoginMethod = method;
    m_version = RowVersion(*user);
    m_passwordTag = CStr(user->fields(u"FPassword"_s));
}

void frmUserInfo::fitToTexts() {
    // The frame's title takes what this style needs: what lies in the frame moves below it.
    QStyleOptionGroupBox frame;
    frame.initFrom(framLogin);
    frame.text = framLogin->title();
    frame.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const int titleBottom =
        framLogin->style()
            ->subControlRect(QStyle::CC_GroupBox, &frame, QStyle::SC_GroupBoxLabel, framLogin)
            .bottom();
    if (const int below = titleBottom + 2 - optWarrant[0]->y(); below > 0) {
        for (QWidget* inside : framLogin->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            inside->move(inside->x(), inside->y() + below);
        }
    }
    // The three boxes share one left edge, after their labels in any language.
    AlignAfterLabels(
        this, {{lblUserNam, txtUserName}, {lblDescription, txtDescription}, {Label1, txtPassword}});
    // A check box of the right-hand column whose translation is longer than the room to the
    // edge widens the dialog; the login frame and the buttons keep their distance from the
    // right edge.
    constexpr int kEdgeMargin = 4;
    int wider = 0;
    for (QCheckBox* box : {chkForbidden.data(), chkAcctWarrant.data()}) {
        wider = std::max(wider, box->x() + box->sizeHint().width() + kEdgeMargin - width());
    }
    if (wider > 0) {
        setFixedSize(width() + wider, height());
        framLogin->resize(framLogin->width() + wider, framLogin->height());
        for (QWidget* button : {static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(cmdCancel)}) {
            button->move(button->x() + wider, button->y());
        }
    }
    for (QCheckBox* box : {chkForbidden.data(), chkAcctWarrant.data()}) {
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
    }
}

bool frmUserInfo::eventFilter(QObject* watched, QEvent* event) {
    if (isLoaded() && watched == txtPassword) {
        switch (event->type()) {
            case QEvent::FocusIn:
                txtPassword->selectAll();
                // The click that brought the focus would place the caret and drop the
                // selection: that press is kept from the box.
                m_passwordFocusByClick =
                    static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (std::exchange(m_passwordFocusByClick, false)) {
                    txtPassword->selectAll();
                    return true;
                }
                break;
            case QEvent::FocusOut:
            case QEvent::KeyPress:
                m_passwordFocusByClick = false;
                break;
            default:
                break;
        }
    }
    return UserInfoDialogBase::eventFilter(watched, event);
}

void frmUserInfo::optWarrant_Click(int index) {
    txtPassword->setEnabled(index == 0);
    enableOK();
}

void frmUserInfo::filterTyping(QWidget*, const QString& text, int limit, int16_t& KeyAscii) {
    if (!IsAllowedKey(KeyAscii)) {
        KeyAscii = 0;
        return;
    }
    if (KeyAscii == 8 || KeyAscii == 3) {
        return;
    }
    // The whole current text with the key appended, trimmed; the caret and a selection do
    // not count. A stand-in letter measures the trimmed text, then the key's own bytes.
    const int keyBytes = (KeyAscii < 0 || KeyAscii > 255) ? 2 : 1;
    if (TextByteLength(TrimSpaces(text + u'x')) - 1 + keyBytes > limit) {
        KeyAscii = 0;
    }
}

void frmUserInfo::txtUserName_KeyPress(int16_t& KeyAscii) {
    filterTyping(txtUserName, txtUserName->text(), kTypedNameLimit, KeyAscii);
}

void frmUserInfo::txtDescription_KeyPress(int16_t& KeyAscii) {
    filterTyping(txtDescription, txtDescription->Text(), kTypedDescriptionLimit, KeyAscii);
}

int frmUserInfo::selectedLoginMethod() const {
    for (int index = 0; index < 3; ++index) {
        if (optWarrant[index]->isChecked()) {
            return index;
        }
    }
    return 0;
}

bool frmUserInfo::confirmEmptyPassword() {
    // The command line asks for --empty-password; here the person is asked, No first.
    if (MsgBox(GetLangText(u"密码为空：知道用户名称的任何人都可以以该用户身份登录。仍要保存吗？"_s),
               mb::YesNo | mb::Question | mb::DefaultButton2,
               GetLangText(u"诺凡提示"_s)) == mb::Yes) {
        return true;
    }
    txtPassword->setFocus();
    return false;
}

void frmUserInfo::refuseSave(const ErrorParts& why, const QString& lead) {
    ShowFailure(why, GetLangText(u"诺凡提示"_s), lead);
}

void frmUserInfo::cmdOK_Click() {
    const bool saved = lEditFlag == 1 ? AddUser() : UpdateUser();
    if (saved) {
        Hide();
    }
}

void frmUserInfo::cmdCancel_Click() {
    bResult = false;
    Unload();
}

bool frmUserInfo::AddUser() {
    try {
        const QString name = TrimSpaces(txtUserName->text());
        if (name.isEmpty()) {
            refuseSave({GetLangText(u"用户名称不可为空。"_s), {}});
            txtUserName->setFocus();
            return false;
        }
        QString checked = name;
        if (answersFalse(GetUserService()->chkUserName(checked))) {
            refuseSave({GetLangText(u"用户名称已使用，请重新输入。"_s), {}});
            txtUserName->setFocus();
            return false;
        }
        NewUserInput input;
        input.name = name;
        input.loginMethod = static_cast<LoginMethod>(selectedLoginMethod());
        input.password = txtPassword->text();
        if (input.loginMethod == LoginMethod::Password && TrimSpaces(input.password).isEmpty() &&
            !confirmEmptyPassword()) {
            return false;
        }
        input.description = txtDescription->Text();
        input.forbidden = chkForbidden->checkState() == Qt::Checked;
        input.acctAuth = chkAcctWarrant->checkState() == Qt::Checked;
        input.creator = CurrentUserID();
        input.now = QDateTime::currentDateTime();
        const NamedValuesPtr values = BuildNewUserValues(input);
        cUserMgr mgr;
        if (const int16_t answer = mgr.NewUser(values); answer != 0) {
            // The service has the last word on names (a pasted name reaches it unfiltered).
            refuseSave(SplitErrorText(SaveRefusalText(answer, RefusalShownIn::UserDialog)));
            txtUserName->setFocus();
            return false;
        }
        bResult = true;
        UserName = name;
        return true;
    } catch (const AutomationError& error) {
        refuseSave(ErrorPartsOf(error), GetLangText(u"新增用户失败:"_s));
        return false;
    }
}

bool frmUserInfo::UpdateUser() {
    try {
        const int method = selectedLoginMethod();
        if (method == 0 && m_storedLoginMethod != 0 && TrimSpaces(txtPassword->text()).isEmpty()) {
            // Without a password a user switched to password login could never log in again.
            refuseSave({GetLangText(u"改为传统认证方式时必须输入密码。"_s), {}});
            txtPassword->setFocus();
            return false;
        }
        // Emptying a stored password lets in whoever knows the name.
        if (method == 0 && !m_passwordTag.isEmpty() && TrimSpaces(txtPassword->text()).isEmpty() &&
            !confirmEmptyPassword()) {
            return false;
        }
        UserUpdateInput input;
        input.userID = lUserID;
        input.loginMethod = static_cast<LoginMethod>(method);
        input.password = txtPassword->text();
        input.passwordTag = m_passwordTag;
        // The box shows the built-in user's description translated; left as shown, the
        // stored text is kept rather than replaced by this installation's translation.
        const QString description = txtDescription->Text();
        input.description = description == m_shownDescription && !m_shownDescription.isNull()
                                ? m_storedDescription
                                : description;
        input.forbidden = chkForbidden->checkState() == Qt::Checked;
        input.lastUpdatedUser = CurrentUserID();
        input.now = QDateTime::currentDateTime();
        input.version = m_version;
        const NamedValuesPtr values = BuildUpdateUserValues(input);
        cUserMgr mgr;
        if (const int16_t answer = mgr.UpdateUser(values); answer != 0) {
            refuseSave(SplitErrorText(SaveRefusalText(answer, RefusalShownIn::UserDialog)));
            return false;
        }
        bResult = true;
        return true;
    } catch (const AutomationError& error) {
        refuseSave(ErrorPartsOf(error), GetLangText(u"更新用户信息失败:"_s));
        return false;
    }
}

}  // namespace orb
