#pragma once

#include "component/service_contract.h"
#include "store/store.h"

namespace orb::store {

// VTSUsrMgr.cObject: the permission catalogue of the user store.
class cObject final : public ObjectService {
public:
    explicit cObject(StoreOptions options);

    RecordsetPtr GetObjects() override;
    // Level by level from the top, siblings in display order; FParentPurviewID 0 at the top.
    RecordsetPtr GetPurviews(int32_t lObjectID) override;

private:
    Store m_store;
};

}  // namespace orb::store
