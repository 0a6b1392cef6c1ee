#pragma once

// The numbers the user store answers with, in one place so that hosts, scripts and tests
// can tell them apart.

#include <cstdint>

#include <QStringView>

#include "component/service_contract.h"

namespace orb::store {

// The source every error of the store carries.
inline constexpr QStringView kErrorSource = u"VTSUsrMgr";

// Error numbers the store raises (AutomationError::number). They lie in the service's range
// (kServiceErrorFirst-kServiceErrorLast, 3100-3199), clear of
// the runtime's own numbers and of the recordset's 3021 ("no current record"). Engine
// failures are classified by the engine's own result code, never by its message text; every
// description names the store and the cause.
enum class StoreError : int {
    Failure = 3100,           // any engine failure not classified below
    CannotOpen = 3101,        // the file or its folder is missing or inaccessible
    Busy = 3102,              // another connection held the store locked beyond the wait time
    ReadOnly = 3103,          // the store or its medium does not take changes
    Full = 3104,              // the disk or the store is full
    Corrupt = 3105,           // damaged, or not a store file at all
    Constraint = 3106,        // a change the store's own rules refused
    IoError = 3107,           // the operating system failed to read or write
    NewerSchema = 3108,       // written by a newer program; left untouched
    OutdatedSchema = 3109,    // an older layout: UpdateDB brings it up to date
    InvalidValue = 3110,      // an argument the store cannot take (malformed text, unknown id)
    ConnectionLost = 3111,    // the server went away during the call; the next call reconnects
    NameTooSimilar = 3112,    // a new name looks like an existing user's (its confusable skeleton)
    NameCollision = 3113,     // UpdateDB: two stored names compare equal under the newer rule
    ForeignFile = 3114,       // a file of another program, given as the store: left untouched
    NotPermitted = 3115,      // the operator is unknown, disabled, or lacks the right needed
    UnknownUser = 3116,       // the user a change names does not exist (deleted meanwhile)
    NoFreeConnection = 3117,  // the server had no free connection while it was tried a while
    OutcomeUnknown = 3118,    // the connection broke in COMMIT: the change may be saved or not
};
static_assert(int(StoreError::Failure) >= kServiceErrorFirst &&
              int(StoreError::OutcomeUnknown) <= kServiceErrorLast);
static_assert(int(StoreError::UnknownUser) == kUnknownUserError);
static_assert(int(StoreError::OutcomeUnknown) == kOutcomeUnknownError);

// What NewUser and UpdateUser answer belongs to the service contract.
using orb::SaveResult;

// The longest name the store keeps, in UTF-16 code units: far beyond what anybody types (the
// typing limits are kTypedNameLimit and its kin in text/input_rules.h), and short enough for
// every engine's unique index on names.
inline constexpr int kStoredNameLimit = 256;

}  // namespace orb::store
