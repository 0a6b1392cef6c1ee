#pragma once

#include <functional>
#include <optional>

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include "component/grant_rules.h"
#include "windows/common/dialog_values.h"
#include "windows/common/error_message.h"

namespace orb {

// 授权用户: what the user lUserID may do on each system object, as check boxes in a tree
// of the object's permission entries. The enabled state of cmdWarrant is the pending-changes
// flag.
class frmWarrant : public WarrantDialogBase {
    Q_OBJECT

public:
    explicit frmWarrant(QWidget* parent = nullptr);
    ~frmWarrant() override;

    // Controls, created at load.
    QPointer<QLabel> lblObject;
    QPointer<QComboBox> cboObjects;
    QPointer<QTreeWidget> tvPurviews;
    QPointer<QPushButton> cmdWarrant;
    QPointer<QPushButton> cmdAllSelect;
    QPointer<QPushButton> cmdAllClear;
    QPointer<QPushButton> cmdExit;

    // The grant the service held for this user on the object the tree shows; 0 for none.
    int32_t lStoredMask = 0;
    // The shown object's entries, hidden ones included: what a click does, what a save keeps.
    GrantRules m_rules{{}};

    void LoadObjects();
    void LoadPurviews();
    void LoadUserPurview();
    void ShowAccessMask(int32_t mask);
    void setSelectd(bool bFlag);
    // The mask to store for the object the tree shows: the checked entries' masks added up,
    // with the user-management bits an operator cannot see carried over.
    int32_t GetAccessMask();

    // Handlers, named after their control and event.
    void cmdAllSelect_Click();
    void cmdAllClear_Click();
    void tvPurviews_NodeCheck(QTreeWidgetItem* node);
    void cboObjects_Click();
    void cmdWarrant_Click();
    void cmdExit_Click();

    // A node by key ("P" and the entry id), or null; the key and tag of a node.
    QTreeWidgetItem* Node(const QString& key) const;
    static QString NodeKey(const QTreeWidgetItem* node);
    static int32_t NodeTag(const QTreeWidgetItem* node);
    // The nodes in the order they were added.
    const QList<QTreeWidgetItem*>& Nodes() const { return m_nodes; }
    // The object the tree holds, as decimal text.
    QString TreeTag() const { return m_treeTag; }

protected:
    void createControls() override;
    void Form_Load() override;

private:
    int32_t selectedObjectID() const;
    void clearTree();
    void setChecks(const std::function<bool(const QTreeWidgetItem*)>& checked);
    bool askToSave();
    void reportFailure(const ErrorParts& error);

    QList<QTreeWidgetItem*> m_nodes;
    QHash<int32_t, QTreeWidgetItem*> m_nodesById;
    QString m_treeTag;
    // The version of the grant shown (0: there was none), when the service keeps versions.
    std::optional<int32_t> m_grantVersion;
    bool m_opening = false;
    // The user service's answer when the dialog opened: the operator's saves change the
    // user-management entries, so they are shown.
    bool m_operatorChangesUserRights = false;
};

}  // namespace orb
