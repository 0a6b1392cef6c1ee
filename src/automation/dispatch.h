#pragma once

// Calls by name and by member id, as scripts and late-bound hosts make them.

#include <optional>

#include <QList>
#include <QString>
#include <QUuid>

#include "automation/automation_export.h"
#include "automation/interface_ids.h"
#include "automation/object.h"
#include "automation/type_info.h"
#include "automation/variant.h"

namespace orb {

// An object's interface as a late-bound caller sees it. It is a second base of the objects
// that offer it, next to Object; reach it with std::dynamic_pointer_cast<Dispatch>.
//
// Failures are AutomationErrors with the numbers a script sees: 438 for a name or member id
// the interface lacks, or a member called the wrong way (reading a property that can only
// be set); 450 for too many arguments; 449 for a required argument left out; 13 and 6 for
// an argument that does not convert to its parameter's type.
class ORB_AUTOMATION_EXPORT Dispatch {
public:
    Dispatch() = default;
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
    virtual ~Dispatch();

    // The interface's members in table order.
    virtual const InterfaceInfo& GetTypeInfo() const = 0;
    // The type library that describes the interface, or null when there is none.
    virtual const TypeLibInfo* GetContainingTypeLib() const { return nullptr; }
    // The member id for a name, matched case-insensitively.
    virtual DispId GetIDsOfNames(const QString& name) const = 0;
    // Calls a member with positional arguments; trailing optional ones may be left out.
    // Answers the member's result, Empty when it has none.
    virtual Variant Invoke(DispId memberId, InvokeKind kind, const QList<Variant>& arguments) = 0;
};

// What a member receives: one value per parameter, converted to its declared type; an
// optional parameter the caller left out holds its default, or nothing when it has none.
using Arguments = QList<std::optional<Variant>>;

// Dispatch driven by the interface's type information: it finds members, checks and
// converts the arguments, fills in defaults, and hands the call to InvokeMember.
class ORB_AUTOMATION_EXPORT TypeInfoDispatch : public Dispatch {
public:
    DispId GetIDsOfNames(const QString& name) const override;
    Variant Invoke(DispId memberId, InvokeKind kind, const QList<Variant>& arguments) override;

protected:
    virtual Variant InvokeMember(const MemberInfo& member, const Arguments& arguments) = 0;
};

// The runtime's CallByName: calls the named member of an object through its Dispatch
// interface. Error 91 for an empty reference, 438 for an object that cannot be called by
// name or lacks the member.
ORB_AUTOMATION_EXPORT Variant CallByName(const ObjectPtr& object, const QString& name,
                                         InvokeKind kind, const QList<Variant>& arguments = {});

}  // namespace orb
