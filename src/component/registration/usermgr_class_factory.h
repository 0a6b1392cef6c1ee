#pragma once

#include "automation/class_factory.h"
#include "component/registration/module_lifetime.h"

namespace orb {

// Makes cUserMgr objects for hosts that found the class in the registry.
class UserMgrClassFactory final : public ClassFactory {
public:
    // Objects offer IUnknown, IDispatch and _cUserMgr.
    HRESULT CreateInstance(const ObjectPtr& outer, const QUuid& iid,
                           ObjectPtr* object) noexcept override;
    HRESULT LockServer(bool lock) noexcept override;

private:
    ModuleReference m_module;
};

}  // namespace orb
