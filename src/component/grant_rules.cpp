/*
 * Decides which permission entries of an object stay hidden and converts between access masks and
 * sets of checked entry ids. ForObject reads the object's rows from the object service and flags
 * the hidden ones. The constructor splits mask bits into shown and hidden sets. An editor seeds
 * its checked set with checkedFor, propagates clicks with setChecked, and turns the result back
 * into a mask with maskToSave or vets one with checkMask.
 */
#include "component/grant_rules.h"

#include <utility>

#include <QList>

#include "automation/variant.h"
#include "component/component_state.h"
#include "sys/product_path.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

bool IsHiddenEntry(int32_t objectID, int32_t purviewID, int32_t parentID, const QString& name,
                   bool operatorChangesUserRights) {
    // The edition code selects extra entries to hide by object and purview id, with a separate
    // fixed list for each of two editions; other editions hide none by id.
    const QString edition = GetEditionCode();
    if (edition == u"QEE"_s) {
        if ((objectID == 1 && purviewID == 8) ||
            (objectID == 4 && QList<int32_t>{22, 28, 29, 35, 36, 37}.contains(purviewID))) {
            return true;
        }
    } else if (edition == u"QSE"_s) {
        if (objectID == 4 && (purviewID == 29 || purviewID == 35)) {
            return true;
        }
    }
    // Entries with certain fixed names are hidden whatever the edition. User-rights entries show
    // only when the operator may change user rights.
    if (name == u"更新统一认证账套列表"_s) {
        return true;
    }
    if (IsUserRightsEntry(objectID, purviewID, parentID)) {
        return !operatorChangesUserRights;
    }
    return name == u"结转到新账套"_s || name == u"启用农垦管理系统"_s;
}

GrantRules::GrantRules(QList<PermissionEntry> entries) : m_entries(std::move(entries)) {
    // Each entry's bits go to the hidden set if it is hidden, else to the shown set; a bit shared
    // by a shown and a hidden entry lands in both.
    for (const PermissionEntry& entry : m_entries) {
        (entry.hidden ? m_hiddenBits : m_shownBits) |= entry.mask;
    }
}

GrantRules GrantRules::ForObject(int32_t objectID, bool operatorChangesUserRights) {
    QList<PermissionEntry> entries;
    const RecordsetPtr rows = GetObjectService()->GetPurviews(objectID);
    // A null recordset yields no entries rather than an error.
    for (; rows && !rows->isEOF(); rows->movenext()) {
        PermissionEntry entry{CLng(rows->fields(u"FPurviewID"_s)),
                              CLng(rows->fields(u"FParentPurviewID"_s)),
                              CStr(rows->fields(u"FName"_s)), CLng(rows->fields(u"FAccessMask"_s))};
        entry.hidden =
            IsHiddenEntry(objectID, entry.id, entry.parent, entry.name, operatorChangesUserRights);
        entries.append(std::move(entry));
    }
    return GrantRules(std::move(entries));
}

QSet<int32_t> GrantRules::checkedFor(int32_t mask) const {
    QSet<int32_t> checked;
    for (const PermissionEntry& entry : m_entries) {
        // An entry is checked only when every bit of its mask is set: under mask 6, an entry of
        // mask 2 is checked and one of mask 3 is not.
        if (!entry.hidden && (mask & entry.mask) == entry.mask) {
            checked.insert(entry.id);
        }
    }
    return checked;
}

void GrantRules::setChecked(QSet<int32_t>& checked, int32_t entryID, bool on) const {
    const auto apply = [&](int32_t id) {
        on ? void(checked.insert(id)) : void(checked.remove(id));
    };
    // If the id appears in more than one row, the last row's parent is used; an unknown id leaves
    // the parent at 0.
    int32_t parent = 0;
    for (const PermissionEntry& entry : m_entries) {
        if (entry.id == entryID) {
            parent = entry.parent;
        }
    }
    apply(entryID);
    // Only direct, shown children follow the change; grandchildren are not visited.
    for (const PermissionEntry& child : m_entries) {
        if (child.parent == entryID && !child.hidden) {
            apply(child.id);
        }
    }
    if (parent == 0) {
        return;
    }
    if (on) {
        checked.insert(parent);
        return;
    }
    // Unchecking leaves the parent checked while any of its children still is, and clears it only
    // when none remains.
    for (const PermissionEntry& sibling : m_entries) {
        if (sibling.parent == parent && checked.contains(sibling.id)) {
            return;
        }
    }
    checked.remove(parent);
}

int32_t GrantRules::maskOf(const QSet<int32_t>& checked) const {
    int32_t mask = 0;
    for (const PermissionEntry& entry : m_entries) {
        if (checked.contains(entry.id)) {
            mask |= entry.mask;
        }
    }
    return mask;
}

int32_t GrantRules::maskToSave(const QSet<int32_t>& checked, int32_t storedMask) const {
    return MaskKeepingHiddenBits(maskOf(checked), storedMask, m_hiddenBits);
}

std::optional<MaskProblem> GrantRules::checkMask(int32_t wanted, int32_t storedMask) const {
    // Negative masks are rejected outright. Otherwise any bit outside every entry's mask is
    // unknown: with entries of masks 1 and 2, a wanted 5 is UnknownBits.
    if (wanted < 0 || (wanted & ~(m_shownBits | m_hiddenBits)) != 0) {
        return MaskProblem::UnknownBits;
    }
    // Hidden bits must equal the stored ones. With shown bit 1, hidden bit 8, stored 9 and wanted
    // 1, the hidden bit would be dropped, so the result is ChangesHidden.
    if ((wanted & m_hiddenBits) != (storedMask & m_hiddenBits)) {
        return MaskProblem::ChangesHidden;
    }
    return std::nullopt;
}

}  // namespace orb
