#pragma once

#include "automation/dispatch.h"
#include "component/cusermgr.h"
#include "component/registration/module_lifetime.h"

namespace orb {

// cUserMgr as the library hands it to hosts: callable by member name or member id through
// its default interface _cUserMgr. Each object keeps the library loaded while it lives.
class DispatchedUserMgr final : public cUserMgr, public TypeInfoDispatch {
public:
    DispatchedUserMgr();

    const InterfaceInfo& GetTypeInfo() const override;
    const TypeLibInfo* GetContainingTypeLib() const override;

protected:
    Variant InvokeMember(const MemberInfo& member, const Arguments& arguments) override;

private:
    ModuleReference m_module;
};

}  // namespace orb
