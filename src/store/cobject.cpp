/*
 * Each query first checks that the store's layout is current, then returns a StoreRecordset over a
 * prepared catalogue statement; GetPurviews binds the object id widened to 64 bits.
 */
#include "store/cobject.h"

#include "store/store_recordset.h"
#include "store/store_sql.h"

namespace orb::store {

cObject::cObject(StoreOptions options) : m_store(std::move(options)) {}

RecordsetPtr cObject::GetObjects() {
    m_store.requireCurrentSchema();
    return std::make_shared<StoreRecordset>(m_store.connection().prepare(sql::kSelectObjects, {}));
}

RecordsetPtr cObject::GetPurviews(int32_t lObjectID) {
    m_store.requireCurrentSchema();
    return std::make_shared<StoreRecordset>(
        m_store.connection().prepare(sql::kSelectPurviews, {int64_t(lObjectID)}));
}

}  // namespace orb::store
