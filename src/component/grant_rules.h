#pragma once

// The rules of a grant on one system object, which the permission dialog and the command line
// both follow: which entries are hidden, what checking or clearing an entry does to the others,
// which entries a stored mask checks, the mask a save sends and whether a whole mask may be
// saved. No widgets: the dialog keeps its tree in step with these.

#include <cstdint>
#include <optional>

#include <QList>
#include <QSet>
#include <QString>

#include "component/user_rights.h"

namespace orb {

// Whether a permission entry is left out for this edition, this operator and its name: the
// permission dialog does not show it, and a grant changed by any means keeps its bits as
// they are stored. operatorChangesUserRights is the user service's answer for the operator
// (OperatorRights::changesUserRightsEntries).
bool IsHiddenEntry(int32_t objectID, int32_t purviewID, int32_t parentID, const QString& name,
                   bool operatorChangesUserRights);

struct PermissionEntry {
    int32_t id = 0;
    int32_t parent = 0;  // 0 at the top
    QString name;
    int32_t mask = 0;
    bool hidden = false;
};

// Why a whole mask cannot be saved.
enum class MaskProblem {
    UnknownBits,    // a bit that no entry of the object has
    ChangesHidden,  // it changes the bits of entries not shown
};

class GrantRules {
public:
    // The entries, parents before children, each marked hidden or not.
    explicit GrantRules(QList<PermissionEntry> entries);
    // The object's entries as the object service lists them, for this edition and operator.
    static GrantRules ForObject(int32_t objectID, bool operatorChangesUserRights);

    const QList<PermissionEntry>& entries() const { return m_entries; }
    int32_t hiddenBits() const { return m_hiddenBits; }
    int32_t shownBits() const { return m_shownBits; }

    // The shown entries a stored mask checks: those all of whose bits it has.
    QSet<int32_t> checkedFor(int32_t mask) const;
    // Checking or clearing one shown entry as a click does: its shown sub-entries follow; its
    // parent is checked with it, and cleared with its last checked sub-entry.
    void setChecked(QSet<int32_t>& checked, int32_t entryID, bool on) const;
    // The bits of the checked entries.
    int32_t maskOf(const QSet<int32_t>& checked) const;
    // What a save sends: the checked entries' bits, and the hidden entries' bits as stored.
    int32_t maskToSave(const QSet<int32_t>& checked, int32_t storedMask) const;
    // Whether a whole mask given in place of checks may be saved over the stored one.
    std::optional<MaskProblem> checkMask(int32_t wanted, int32_t storedMask) const;

private:
    QList<PermissionEntry> m_entries;
    int32_t m_hiddenBits = 0;
    int32_t m_shownBits = 0;
};

}  // namespace orb
