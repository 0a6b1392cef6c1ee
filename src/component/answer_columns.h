#pragma once

// The columns of each list the user and object services answer, in the order the store gives
// them: what a caller that passes the lists on (the middle-tier server) sends, and what a
// reader may ask each row for.

#include <QStringList>

namespace orb::columns {

// GetUsers: FLockedUntil is the end of a lock failed checks set while it lasts (UTC ms), else 0.
inline const QStringList& Users() {
    static const QStringList columns{QStringLiteral("FUserID"),
                                     QStringLiteral("FName"),
                                     QStringLiteral("FType"),
                                     QStringLiteral("FDescription"),
                                     QStringLiteral("FPassword"),
                                     QStringLiteral("FForbidden"),
                                     QStringLiteral("FSafeMode"),
                                     QStringLiteral("FAcctAuth"),
                                     QStringLiteral("FCreator"),
                                     QStringLiteral("FcreateTime"),
                                     QStringLiteral("FLastUpdatedUser"),
                                     QStringLiteral("FLastUpdatedTime"),
                                     QStringLiteral("FVersion"),
                                     QStringLiteral("FLockedUntil")};
    return columns;
}

// GetUserPurview.
inline const QStringList& Grants() {
    static const QStringList columns{QStringLiteral("FUserID"),     QStringLiteral("FObjectID"),
                                     QStringLiteral("FAccessMask"), QStringLiteral("FAcctID"),
                                     QStringLiteral("FAcctAuth"),   QStringLiteral("FVersion")};
    return columns;
}

// GetObjects.
inline const QStringList& Objects() {
    static const QStringList columns{QStringLiteral("FName"), QStringLiteral("FObjectID")};
    return columns;
}

// GetPurviews.
inline const QStringList& Purviews() {
    static const QStringList columns{
        QStringLiteral("FName"), QStringLiteral("FObjectID"), QStringLiteral("FPurviewID"),
        QStringLiteral("FParentPurviewID"), QStringLiteral("FAccessMask")};
    return columns;
}

}  // namespace orb::columns
