#include "windows/warrant/frm_warrant.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStyle>

#include "automation/object_factory.h"
#include "component/component_state.h"
#include "component/grant_rules.h"
#include "component/prog_ids.h"
#include "component/row_version.h"
#include "i18n/language.h"
#include "sys/product_path.h"
#include "windows/common/accessible_names.h"
#include "windows/common/error_message.h"
#include "windows/common/fit_texts.h"
#include "windows/common/message_box.h"
#include "windows/common/twips.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

// A node's entry id and access mask, packed in one value: one item update instead of two.
constexpr int kEntryRole = Qt::UserRole;

qint64 packEntry(int32_t purviewID, int32_t mask) {
    return (qint64(purviewID) << 32) | quint32(mask);
}

int32_t entryID(const QTreeWidgetItem* node) {
    return int32_t(node->data(0, kEntryRole).toLongLong() >> 32);
}

QString messageTitle() { return GetLangText(u"诺凡提示"_s); }

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, QRect twips) {
    auto* control = new QPushButton(caption, parent);
    control->setObjectName(name);
    control->setGeometry(twips);
    control->setAutoDefault(false);
    control->setDefault(false);
    return control;
}

}  // namespace

frmWarrant::frmWarrant(QWidget* parent) : WarrantDialogBase(parent) {
    setObjectName(u"frmWarrant"_s);
    setWindowTitle(u"授权用户"_s);
    setWindowIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    setFixedSize(TwipsToPixels(6960), TwipsToPixels(5130));
}

frmWarrant::~frmWarrant() = default;

void frmWarrant::createControls() {
    m_nodes.clear();
    m_nodesById.clear();
    m_treeTag.clear();

    lblObject = new QLabel(u"系统对象："_s, this);
    lblObject->setObjectName(u"lblObject"_s);
    lblObject->setGeometry(TwipsRect(120, 120, 900, 180));
    lblObject->setProperty("autoSize", true);  // sized to its text, also when translated
    lblObject->adjustSize();
    cboObjects = new QComboBox(this);
    cboObjects->setObjectName(u"cboObjects"_s);
    cboObjects->setEditable(false);
    cboObjects->setGeometry(TwipsRect(1080, 120, 4575, 300));
    lblObject->setBuddy(cboObjects);
    tvPurviews = new QTreeWidget(this);
    tvPurviews->setObjectName(u"tvPurviews"_s);
    tvPurviews->setGeometry(TwipsRect(120, 600, 5535, 4410));
    tvPurviews->setHeaderHidden(true);
    tvPurviews->setColumnCount(1);
    tvPurviews->setUniformRowHeights(true);
    tvPurviews->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cmdWarrant = button(this, u"cmdWarrant"_s, u"授权(&W)"_s, TwipsRect(5760, 120, 1080, 315));
    cmdWarrant->setEnabled(false);
    cmdAllSelect = button(this, u"cmdAllSelect"_s, u"全选(&S)"_s, TwipsRect(5760, 600, 1080, 315));
    cmdAllClear = button(this, u"cmdAllClear"_s, u"全清(&C)"_s, TwipsRect(5760, 1080, 1080, 315));
    cmdExit = button(this, u"cmdExit"_s, u"退出(&X)"_s, TwipsRect(5760, 1560, 1080, 315));

    setTabOrder(cboObjects, tvPurviews);
    setTabOrder(tvPurviews, cmdWarrant);
    setTabOrder(cmdWarrant, cmdAllSelect);
    setTabOrder(cmdAllSelect, cmdAllClear);
    setTabOrder(cmdAllClear, cmdExit);

    connect(cboObjects, &QComboBox::currentIndexChanged, this, [this] { cboObjects_Click(); });
    // Checks set by code are set with the model's signals blocked: only a person's click
    // arrives here.
    connect(tvPurviews, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* node) { tvPurviews_NodeCheck(node); });
    connect(cmdWarrant, &QPushButton::clicked, this, &frmWarrant::cmdWarrant_Click);
    connect(cmdAllSelect, &QPushButton::clicked, this, &frmWarrant::cmdAllSelect_Click);
    connect(cmdAllClear, &QPushButton::clicked, this, &frmWarrant::cmdAllClear_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmWarrant::cmdExit_Click);
}

void frmWarrant::Form_Load() {
    LoadFrmTexts(this, nullptr);
    NameFieldsByTheirLabels(this);
    AlignAfterLabels(this, {{lblObject, cboObjects}});
    // The tree has no label of its own; a screen reader announces it by these.
    tvPurviews->setAccessibleName(GetLangText(u"权限"_s));
    tvPurviews->setAccessibleDescription(GetLangText(u"勾选的条目即授予该用户的权限"_s));
    const QScopedValueRollback opening(m_opening, true);
    try {
        m_operatorChangesUserRights = AskOperatorRights().changesUserRightsEntries;
        LoadObjects();
        LoadUserPurview();
        cmdWarrant->setEnabled(false);
    } catch (const AutomationError& error) {
        cmdWarrant->setEnabled(false);
        reportFailure(ErrorPartsOf(error));
        Unload();
    }
}

void frmWarrant::LoadObjects() {
    const RecordsetPtr objects = GetObjectService()->GetObjects();
    if (!objects) {
        return;
    }
    {
        // Adding entries selects nothing; only the selection below counts as a click.
        const QSignalBlocker quiet(cboObjects);
        for (; !objects->isEOF(); objects->movenext()) {
            cboObjects->addItem(GetLangText(CStr(objects->fields(u"FName"_s))),
                                CLng(objects->fields(u"FObjectID"_s)));
        }
        cboObjects->setCurrentIndex(-1);
    }
    if (cboObjects->count() == 0) {
        throw AutomationError(ErrorNumber::InvalidPropertyValue);
    }
    cboObjects->setCurrentIndex(0);
}

int32_t frmWarrant::selectedObjectID() const {
    if (cboObjects->currentIndex() < 0) {
        throw AutomationError(ErrorNumber::InvalidPropertyArrayIndex);
    }
    return cboObjects->currentData().toInt();
}

void frmWarrant::LoadPurviews() {
    const int32_t objectID = selectedObjectID();
    const RecordsetPtr entries = GetObjectService()->GetPurviews(objectID);
    m_treeTag = QString::number(objectID);
    m_rules = GrantRules({});
    if (!entries) {
        return;
    }
    // The tree is built apart from the view and shown in one step, so ten thousand entries
    // cost one update, not one each. What was built before a failure is shown all the same.
    QList<QTreeWidgetItem*> topLevel;
    QList<PermissionEntry> listed;
    const auto show = qScopeGuard([&] {
        tvPurviews->addTopLevelItems(topLevel);
        m_rules = GrantRules(std::move(listed));
    });
    for (; !entries->isEOF(); entries->movenext()) {
        const int32_t entryObject = CLng(entries->fields(u"FObjectID"_s));
        const int32_t purviewID = CLng(entries->fields(u"FPurviewID"_s));
        const int32_t parentID = CLng(entries->fields(u"FParentPurviewID"_s));
        const QString name = CStr(entries->fields(u"FName"_s));
        const int32_t mask = CLng(entries->fields(u"FAccessMask"_s));
        const bool hidden =
            IsHiddenEntry(entryObject, purviewID, parentID, name, m_operatorChangesUserRights);
        listed.append({purviewID, parentID, name, mask, hidden});
        if (hidden) {
            continue;
        }
        QTreeWidgetItem* node = nullptr;
        if (parentID == 0) {
            node = new QTreeWidgetItem();
            topLevel.append(node);
        } else {
            QTreeWidgetItem* parent = m_nodesById.value(parentID);
            if (!parent) {
                throw AutomationError(ErrorNumber::ElementNotFound);
            }
            node = new QTreeWidgetItem(parent);
        }
        node->setText(0, GetLangText(name));
        node->setData(0, kEntryRole, packEntry(purviewID, mask));
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
        m_nodes.append(node);
        m_nodesById.insert(purviewID, node);
    }
}

void frmWarrant::LoadUserPurview() {
    int32_t userID = lUserID;
    int32_t objectID = selectedObjectID();
    const RecordsetPtr grant = GetUserService()->GetUserPurview(userID, objectID);
    // The dialog saves account set 0: it shows that grant, never another account set's, which
    // a save would otherwise copy into account set 0 (the service answers account set 0 first).
    if (grant && !grant->isEOF() && CLng(grant->fields(u"FAcctID"_s)) == kUserRightsLedger) {
        const int32_t mask = CLng(grant->fields(u"FAccessMask"_s));
        ShowAccessMask(mask);
        lStoredMask = mask;
        m_grantVersion = RowVersion(*grant);
        return;
    }
    lStoredMask = 0;
    m_grantVersion = grant ? std::optional<int32_t>(0) : std::nullopt;
}

void frmWarrant::ShowAccessMask(int32_t mask) {
    const QSet<int32_t> checked = m_rules.checkedFor(mask);
    setChecks([&checked](const QTreeWidgetItem* node) { return checked.contains(entryID(node)); });
}

void frmWarrant::setSelectd(bool bFlag) {
    setChecks([bFlag](const QTreeWidgetItem*) { return bFlag; });
}

void frmWarrant::setChecks(const std::function<bool(const QTreeWidgetItem*)>& checked) {
    {
        // Every node at once: the view is told once, after all of them.
        const QSignalBlocker quiet(tvPurviews->model());
        for (QTreeWidgetItem* node : m_nodes) {
            node->setCheckState(0, checked(node) ? Qt::Checked : Qt::Unchecked);
        }
    }
    tvPurviews->viewport()->update();
}

void frmWarrant::cmdAllSelect_Click() {
    setSelectd(true);
    cmdWarrant->setEnabled(true);
}

void frmWarrant::cmdAllClear_Click() {
    setSelectd(false);
    cmdWarrant->setEnabled(true);
}

void frmWarrant::tvPurviews_NodeCheck(QTreeWidgetItem* node) {
    cmdWarrant->setEnabled(true);
    // The click's consequences for the other entries are the grant rules'; the tree shows them.
    QSet<int32_t> checked;
    for (const QTreeWidgetItem* each : std::as_const(m_nodes)) {
        if (each->checkState(0) == Qt::Checked) {
            checked.insert(entryID(each));
        }
    }
    m_rules.setChecked(checked, entryID(node), node->checkState(0) == Qt::Checked);
    setChecks([&checked](const QTreeWidgetItem* each) { return checked.contains(entryID(each)); });
}

int32_t frmWarrant::GetAccessMask() {
    qint64 sum = 0;
    const auto add = [&sum](int64_t value) {
        sum += value;
        // Each addition is one 32-bit one: a sum outside the range is an overflow, never
        // a wrapped mask sent to the store.
        if (sum < INT32_MIN || sum > INT32_MAX) {
            throw AutomationError(ErrorNumber::Overflow);
        }
    };
    for (QTreeWidgetItem* node : m_nodes) {
        if (node->checkState(0) == Qt::Checked) {
            add(NodeTag(node));
        }
    }
    // The entries this dialog does not show keep their stored bits (the user-management
    // entries for any operator but the administrator, those of other editions): each
    // missing bit is added once.
    const int32_t shown = int32_t(sum);
    const int32_t kept = MaskKeepingHiddenBits(shown, lStoredMask, m_rules.hiddenBits()) & ~shown;
    if (kept != 0) {
        add(kept);
    }
    return int32_t(sum);
}

void frmWarrant::cmdWarrant_Click() {
    try {
        NamedValuesPtr values = CreateObjectAs<NamedValues>(progid::NamedValues);
        values->Add(u"FUserID"_s, lUserID);
        values->Add(u"FObjectID"_s, m_treeTag);
        values->Add(u"FAccessMask"_s, GetAccessMask());
        values->Add(u"FAcctAuth"_s, int16_t(0));
        values->Add(u"FAcctID"_s, int16_t(0));
        if (m_grantVersion) {
            values->Add(u"FVersion"_s, *m_grantVersion);
        }
        const Variant answer = GetUserService()->SaveUserPurview(values);
        if (answer.type() == VariantType::Boolean && !CBool(answer)) {
            // Another administrator changed this grant since it was shown: saving over it
            // would undo that change. The grant as it is now is shown instead.
            cmdWarrant->setEnabled(false);
            MsgBox(
                GetLangText(
                    u"打开此窗口后，其他管理员修改了该授权，本次修改未保存。现在显示的是当前的授权。"_s),
                mb::OKOnly | mb::Exclamation, messageTitle());
            setSelectd(false);
            LoadUserPurview();
            return;
        }
        if (m_grantVersion) {
            m_grantVersion = *m_grantVersion + 1;  // as the store counts: a new grant is 1
        }
    } catch (const AutomationError& error) {
        // Nothing was saved (the user was deleted meanwhile, the operator lost the right, the
        // store failed): said so, and the changes stay pending rather than look saved.
        reportFailure(ErrorPartsOf(error));
        return;
    }
    cmdWarrant->setEnabled(false);
}

bool frmWarrant::askToSave() {
    return MsgBox(GetLangText(u"权限已更改，是否保存？"_s), mb::YesNo | mb::Question,
                  messageTitle()) == mb::Yes;
}

void frmWarrant::cboObjects_Click() {
    const auto change = [this] {
        if (cmdWarrant->isEnabled()) {
            if (askToSave()) {
                cmdWarrant_Click();
            } else {
                cmdWarrant->setEnabled(false);
            }
        }
        clearTree();
        LoadPurviews();
        LoadUserPurview();
    };
    if (m_opening) {
        change();  // an opening failure is reported by the opening itself
        return;
    }
    try {
        change();
    } catch (const AutomationError& error) {
        reportFailure(ErrorPartsOf(error));
    }
}

void frmWarrant::cmdExit_Click() {
    if (cmdWarrant->isEnabled() && askToSave()) {
        cmdWarrant_Click();
    }
    Unload();
}

void frmWarrant::clearTree() {
    const QSignalBlocker quiet(tvPurviews);
    tvPurviews->clear();
    m_nodes.clear();
    m_nodesById.clear();
}

void frmWarrant::reportFailure(const ErrorParts& error) { ShowFailure(error, messageTitle()); }

QTreeWidgetItem* frmWarrant::Node(const QString& key) const {
    if (!key.startsWith(u'P')) {
        return nullptr;
    }
    bool isNumber = false;
    const int32_t id = key.mid(1).toInt(&isNumber);
    return isNumber ? m_nodesById.value(id) : nullptr;
}

QString frmWarrant::NodeKey(const QTreeWidgetItem* node) {
    return u"P"_s + QString::number(entryID(node));
}

int32_t frmWarrant::NodeTag(const QTreeWidgetItem* node) {
    return int32_t(quint32(node->data(0, kEntryRole).toLongLong() & 0xFFFFFFFF));
}

}  // namespace orb
