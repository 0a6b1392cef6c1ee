#pragma once

#include <memory>

#include <QUuid>

#include "automation/automation_export.h"
#include "automation/hresult.h"
#include "automation/interface_ids.h"
#include "automation/object.h"

namespace orb {

// Makes the objects of one class. An in-process server hands one out from its
// DllGetClassObject entry point. Nothing throws out of it: failures are status codes.
class ORB_AUTOMATION_EXPORT ClassFactory : public Object {
public:
    ~ClassFactory() override;

    // Puts a new object in *object when it offers the interface iid. CLASS_E_NOAGGREGATION
    // when an outer object is given (objects here are never aggregated), E_NOINTERFACE when
    // the class lacks the interface, E_POINTER for a null object.
    virtual HRESULT CreateInstance(const ObjectPtr& outer, const QUuid& iid,
                                   ObjectPtr* object) noexcept = 0;
    // While locked, the server stays loaded even with no object alive.
    virtual HRESULT LockServer(bool lock) noexcept = 0;
};
using ClassFactoryPtr = std::shared_ptr<ClassFactory>;

}  // namespace orb
