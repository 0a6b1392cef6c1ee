/*
 * Looks up an interface's members by a linear scan of its member list, returning the first match
 * in table order.
 */
#include "automation/type_info.h"

namespace orb {

const MemberInfo* InterfaceInfo::findMember(const QString& memberName) const {
    for (const MemberInfo& member : members) {
        if (member.name.compare(memberName, Qt::CaseInsensitive) == 0) {
            return &member;
        }
    }
    return nullptr;
}

const MemberInfo* InterfaceInfo::findMember(DispId memberId, InvokeKind requested) const {
    for (const MemberInfo& member : members) {
        // A combined request such as Method | PropertyGet accepts whichever kind the member has; a
        // put-only member with the same id is skipped.
        if (member.memberId == memberId && KindMatches(requested, member.kind)) {
            return &member;
        }
    }
    return nullptr;
}

}  // namespace orb
