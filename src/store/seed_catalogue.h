#pragma once

#include <cstdint>

#include <QList>
#include <QString>

#include "store/statement.h"

namespace orb::store {

// A system object whose permissions are granted.
struct CatalogueObject {
    int32_t id;
    QString name;
};

// A permission entry of an object: granted when every bit of its mask is in the user's
// grant on that object. Parent 0 is the top level.
struct CatalogueEntry {
    int32_t objectId;
    int32_t id;
    int32_t parentId;
    QString name;
    int32_t accessMask;
};

// What a new store holds. Lists are in display order.
const QList<CatalogueObject>& SeedObjects();
const QList<CatalogueEntry>& SeedEntries();
QString SeedAdministratorName();

// Writes the built-in administrator and the catalogue, inside the caller's transaction. The
// administrator logs in by password but has none until one is set: no password, not even
// the empty one, lets anybody in as the administrator of a new store.
void SeedStore(Connection& connection);

}  // namespace orb::store
