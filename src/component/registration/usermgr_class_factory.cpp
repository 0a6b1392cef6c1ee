/*
 * Creates DispatchedUserMgr objects for hosts, and pins the library through LockServer.
 */
#include "component/registration/usermgr_class_factory.h"

#include <new>

#include "automation/dispatch.h"
#include "component/registration/identities.h"
#include "component/registration/usermgr_dispatch.h"

namespace orb {

HRESULT UserMgrClassFactory::CreateInstance(const ObjectPtr& outer, const QUuid& iid,
                                            ObjectPtr* object) noexcept {
    if (object == nullptr) {
        return E_POINTER;
    }
    object->reset();
    // A non-null outer object is refused, because these objects cannot be aggregated.
    if (outer) {
        return CLASS_E_NOAGGREGATION;
    }
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID__cUserMgr) {
        return E_NOINTERFACE;
    }
    try {
        *object = std::make_shared<DispatchedUserMgr>();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT UserMgrClassFactory::LockServer(bool lock) noexcept {
    if (lock) {
        LockModule();
        return S_OK;
    }
    // A failed UnlockModule is reported as E_UNEXPECTED.
    return UnlockModule() ? S_OK : E_UNEXPECTED;
}

}  // namespace orb
