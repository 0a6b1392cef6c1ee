#pragma once

// What a late-bound caller can learn about an object's interface: its members in table order
// with their member ids, kinds, parameters and results, and the type library that describes
// the interface and its class.

#include <cstdint>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "automation/automation_export.h"
#include "automation/variant.h"

namespace orb {

using DispId = int32_t;

// How a member is called. Callers may combine kinds: a script that reads `x = obj.Member`
// asks for Method | PropertyGet and takes whichever the member is.
enum class InvokeKind : int { Method = 1, PropertyGet = 2, PropertyPut = 4 };

constexpr InvokeKind operator|(InvokeKind a, InvokeKind b) {
    return static_cast<InvokeKind>(static_cast<int>(a) | static_cast<int>(b));
}
// Whether the requested kinds include the member's kind.
constexpr bool KindMatches(InvokeKind requested, InvokeKind memberKind) {
    return (static_cast<int>(requested) & static_cast<int>(memberKind)) != 0;
}

// The type a parameter or a result is declared with. None: the member answers nothing.
enum class DeclaredType { None, Boolean, Integer, Long, Double, String, Variant, Object };

struct ParamInfo {
    QString name;
    DeclaredType type = DeclaredType::Variant;
    bool optional = false;
    // What an optional parameter that the caller left out receives; none: it stays missing.
    std::optional<Variant> defaultValue;

    bool operator==(const ParamInfo&) const = default;
};

struct MemberInfo {
    DispId memberId = 0;
    QString name;
    InvokeKind kind = InvokeKind::Method;
    // For a property put, the one parameter is the value put.
    QList<ParamInfo> params;
    DeclaredType result = DeclaredType::None;

    bool operator==(const MemberInfo&) const = default;
};

// An interface callable by name: its members in the order of its table of operations.
struct ORB_AUTOMATION_EXPORT InterfaceInfo {
    QString name;
    QUuid iid;
    QList<MemberInfo> members;

    // The member with the name, compared case-insensitively as callers expect; or null.
    const MemberInfo* findMember(const QString& memberName) const;
    // The member with the id that can be called the requested way; or null.
    const MemberInfo* findMember(DispId memberId, InvokeKind requested) const;
};

enum class TypeKind { Interface, CoClass };

// One entry of a type library: an interface or a class.
struct TypeEntry {
    TypeKind kind = TypeKind::Interface;
    QString name;
    QUuid guid;
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    // Interfaces: callable both through the table of operations and by name; left out of
    // object browsers; no members added at run time; automation types only.
    bool dual = false;
    bool hidden = false;
    bool nonExtensible = false;
    bool oleAutomation = false;
    // Classes: creatable by hosts, their default interface and their event interface (none
    // when null).
    bool creatable = false;
    QUuid defaultInterface;
    QUuid eventInterface;

    bool operator==(const TypeEntry&) const = default;
};

struct TypeLibInfo {
    QString name;
    QUuid libId;
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint32_t localeId = 0;
    // The libraries whose types this one uses.
    QStringList importedLibraries;
    QList<TypeEntry> entries;
};

}  // namespace orb
