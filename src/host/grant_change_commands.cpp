// grant and copy-grants: a user's grants changed from a script, by the permission dialog's
// rules

#include "automation/object_factory.h"
#include "component/component_state.h"
#include "component/grant_rules.h"
#include "component/prog_ids.h"
#include "component/row_version.h"
#include "host/command_support.h"
#include "host/host_commands.h"
#include "host/operator_rights.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

namespace {

// Lists every permission object's id from the object service, in recordset order; a null recordset
// gives an empty list. RunGrant and RunCopyGrants check --object against it so that an object that
// does not exist is refused before anything is saved.
QList<int32_t> objectIDs() {
    QList<int32_t> ids;
    for (const RecordsetPtr rows = GetObjectService()->GetObjects(); rows && !rows->isEOF();
         rows->movenext()) {
        ids.append(CLng(rows->fields(u"FObjectID"_s)));
    }
    return ids;
}

// A stored grant: its mask, flag and version, by ledger.
struct StoredGrant {
    // These defaults are what QMap::value returns for a ledger the user has no row on, so a
    // missing grant is treated as mask 0 and flag 0 with no version, and is saved as a new one.
    int32_t mask = 0;
    int16_t acctAuth = 0;
    // Empty when RowVersion finds none; save then sends version 0.
    std::optional<int32_t> version;
};

// Keys the user's stored grants on one object by FAcctID, so a ledger without a row is simply
// absent from the map, and a second row with the same FAcctID replaces the first. Each grant keeps
// the version it was read at, which save later sends back.
QMap<int32_t, StoredGrant> grantsOf(UserMgrClient& mgr, int32_t userID, int32_t objectID) {
    QMap<int32_t, StoredGrant> grants;
    for (const RecordsetPtr rows = mgr.GetUserPurview(userID, objectID); rows && !rows->isEOF();
         rows->movenext()) {
        grants.insert(CLng(rows->fields(u"FAcctID"_s)),
                      {CLng(rows->fields(u"FAccessMask"_s)), CInt(rows->fields(u"FAcctAuth"_s)),
                       RowVersion(*rows)});
    }
    return grants;
}

// Saves a grant as the permission dialog does, from the version that was read: a grant
// changed meanwhile is refused, not overwritten.
void save(int32_t userID, int32_t objectID, int32_t ledger, int32_t mask, int16_t acctAuth,
          std::optional<int32_t> version, const QString& userName) {
    // The values are named as SaveUserPurview reads them. The object id goes as text and the
    // ledger is narrowed to 16 bits, matching the -32768 to 32767 range that the --ledger parsing
    // enforces.
    NamedValuesPtr values = CreateObjectAs<NamedValues>(progid::NamedValues);
    values->Add(u"FUserID"_s, userID);
    values->Add(u"FObjectID"_s, QString::number(objectID));
    values->Add(u"FAccessMask"_s, mask);
    values->Add(u"FAcctAuth"_s, acctAuth);
    values->Add(u"FAcctID"_s, int16_t(ledger));
    values->Add(u"FVersion"_s, version.value_or(0));
    const Variant answer = GetUserService()->SaveUserPurview(values);
    // Only a Boolean false answer counts as a conflict; true or an answer of any other type is
    // taken as saved. The throw ends the command, but grants that earlier calls already saved stay
    // saved.
    if (answer.type() == VariantType::Boolean && !CBool(answer)) {
        throw CommandRefused{
            u"the grant of '%1' on object %2 was changed by someone else meanwhile; nothing "
            u"was saved, run the command again"_s.arg(userName)
                .arg(objectID)};
    }
}

// Finds the entry that a --allow or --deny value names. A value that reads as a number matches by
// id, and any value also matches by exact name; the first entry in rules.entries() order wins, so
// "7" finds either the entry with id 7 or an entry named "7", whichever comes first. A hidden
// entry is refused rather than returned, because its bit has to stay as stored.
const PermissionEntry& namedEntry(const GrantRules& rules, const QString& given, int32_t objectID) {
    bool isNumber = false;
    const int32_t id = given.toInt(&isNumber);
    for (const PermissionEntry& entry : rules.entries()) {
        if ((isNumber && entry.id == id) || entry.name == given) {
            if (entry.hidden) {
                throw CommandRefused{
                    u"entry '%1' of object %2 is not shown in this edition or to this "
                    u"operator; its bit is kept as stored, nothing was saved"_s.arg(given)
                        .arg(objectID)};
            }
            return entry;
        }
    }
    throw CommandRefused{
        u"object %1 has no entry '%2' (give its id or its name as 'grants' lists them); "
        u"nothing was saved"_s.arg(objectID)
            .arg(given)};
}

}  // namespace

// The sum counts how many of the three ways to change a mask were given, and it must be exactly
// one: --allow a --mask 3 sums to 2 and is refused, and giving none sums to 0. --object is
// required because RunGrant dereferences options.objectID without checking it.
QString CheckGrantOptions(const HostOptions& options) {
    if (int(!options.allow.isEmpty()) + int(!options.deny.isEmpty()) +
            int(options.mask.has_value()) !=
        1) {
        return u"grant needs one of --allow, --deny or --mask"_s;
    }
    if (!options.objectID) {
        return u"grant needs --object ID"_s;
    }
    return {};
}

// Reads the stored grant on the chosen ledger (0 when --ledger is absent) and builds the new mask,
// either straight from --mask or by toggling the named entries. It saves that mask against the
// version it read and prints the old and new masks.
int RunGrant(const HostOptions& options, CommandSession& session) {
    UserMgrClient& mgr = session.component();
    const UserRow user = FindUser(mgr, TargetUser(options));
    const int32_t objectID = *options.objectID;
    if (!objectIDs().contains(objectID)) {
        throw CommandRefused{u"no permission object %1; nothing was saved"_s.arg(objectID)};
    }
    const int32_t ledger = options.ledger.value_or(0);
    const GrantRules rules =
        GrantRules::ForObject(objectID, session.operatorUser().rights.changesUserRightsEntries);
    // A ledger the user holds nothing on yields the default StoredGrant, so the change starts from
    // mask 0.
    const StoredGrant stored = grantsOf(mgr, user.id, objectID).value(ledger);
    const int32_t hiddenBits = rules.hiddenBits();

    int32_t mask = 0;
    if (options.mask) {
        const int32_t wanted = *options.mask;
        // checkMask compares the wanted mask with the stored one. The code handles two kinds of
        // problem: bits that no entry of the object has, and any other problem, which is reported
        // as a change to hidden entries. The first message lists the union of shown and hidden
        // bits.
        if (const auto problem = rules.checkMask(wanted, stored.mask)) {
            if (*problem == MaskProblem::UnknownBits) {
                throw CommandRefused{
                    u"the mask %1 has bits no entry of object %2 has (its entries' bits: %3); "
                    u"nothing was saved"_s.arg(wanted)
                        .arg(objectID)
                        .arg(rules.shownBits() | hiddenBits)};
            }
            throw CommandRefused{
                u"the mask %1 changes entries not shown in this edition or to this operator "
                u"(bits %2 are kept as stored: %3); nothing was saved"_s.arg(wanted)
                    .arg(hiddenBits)
                    .arg(stored.mask & hiddenBits)};
        }
        mask = wanted;
    } else {
        // Starts from the entries the stored mask already grants, so entries that are not named
        // keep their state. Exactly one of the two lists is non-empty here, so `on` chooses which
        // list applies and whether its entries are switched on or off. maskToSave then turns the
        // set back into a mask, using the stored mask as well.
        QSet<int32_t> checked = rules.checkedFor(stored.mask);
        const bool on = !options.allow.isEmpty();
        for (const QString& given : on ? options.allow : options.deny) {
            // The value is trimmed so that "--allow 'a, b'" still matches entry "b" after the
            // comma split.
            rules.setChecked(checked, namedEntry(rules, given.trimmed(), objectID).id, on);
        }
        mask = rules.maskToSave(checked, stored.mask);
    }
    // The flag and version are passed through exactly as they were read; only the mask changes.
    save(user.id, objectID, ledger, mask, stored.acctAuth, stored.version, user.name);
    session.out << u"user '%1' on object %2 (ledger %3): mask %4 -> %5\n"_s.arg(user.name)
                       .arg(objectID)
                       .arg(ledger)
                       .arg(stored.mask)
                       .arg(mask);
    return kExitOk;
}

// For every object, or only the one --object names, this saves on the target user each ledger that
// either user has. A ledger only the target has is saved from the source's default, mask 0 and
// flag 0, with the hidden bits kept by MaskKeepingHiddenBits; in that way the target's shown
// entries on it are cleared.
int RunCopyGrants(const HostOptions& options, CommandSession& session) {
    UserMgrClient& mgr = session.component();
    const UserRow from = FindUserByName(mgr, options.arguments.at(0));
    const UserRow to = FindUserByName(mgr, options.arguments.at(1));
    // Compared by id, so two NAMEs that resolve to the same user are refused.
    if (from.id == to.id) {
        throw CommandRefused{u"'%1' and '%2' are the same user; nothing was saved"_s.arg(
            options.arguments.at(0), options.arguments.at(1))};
    }
    QList<int32_t> objects = objectIDs();
    if (options.objectID) {
        if (!objects.contains(*options.objectID)) {
            throw CommandRefused{
                u"no permission object %1; nothing was saved"_s.arg(*options.objectID)};
        }
        objects = {*options.objectID};
    }
    int saved = 0;
    for (const int32_t objectID : objects) {
        const int32_t hiddenBits =
            GrantRules::ForObject(objectID, session.operatorUser().rights.changesUserRightsEntries)
                .hiddenBits();
        const QMap<int32_t, StoredGrant> source = grantsOf(mgr, from.id, objectID);
        const QMap<int32_t, StoredGrant> target = grantsOf(mgr, to.id, objectID);
        QList<int32_t> ledgers = source.keys() + target.keys();
        // Sorting and then unique merges the two key lists without duplicates: ledgers {0,2} and
        // {0,5} become {0,2,5}.
        std::sort(ledgers.begin(), ledgers.end());
        ledgers.erase(std::unique(ledgers.begin(), ledgers.end()), ledgers.end());
        for (const int32_t ledger : ledgers) {
            const StoredGrant given = source.value(ledger);
            const StoredGrant kept = target.value(ledger);
            // What the dialog would let be copied: the shown entries; the hidden ones stay
            // the receiving user's own.
            const int32_t mask = MaskKeepingHiddenBits(given.mask, kept.mask, hiddenBits);
            // Skipped only when the target already has this ledger and neither the mask nor the
            // flag would change; a ledger the target lacks is always saved, even with mask 0.
            if (target.contains(ledger) && mask == kept.mask && given.acctAuth == kept.acctAuth) {
                continue;
            }
            // Saved against the target's own version, so a grant changed on the target since it
            // was read is refused.
            save(to.id, objectID, ledger, mask, given.acctAuth, kept.version, to.name);
            // Counts rows written, not rows skipped as unchanged.
            ++saved;
        }
    }
    session.out
        << u"gave '%1' the grants of '%2': %3 grants saved\n"_s.arg(to.name, from.name).arg(saved);
    return kExitOk;
}

}  // namespace orb::host
