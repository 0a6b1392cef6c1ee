#pragma once

#include <span>

#include <QStringView>

#include "store/statement.h"

namespace orb::store {

// One step of the store's layout history: the statements that bring a store from the
// version before to `version`, then, where the statements alone cannot do it, a part of the
// program that brings the data along.
struct SchemaStep {
    int version;
    std::span<const QStringView> statements;
    void (*migrate)(Connection& connection) = nullptr;
};

// The layout this program runs on in the engine, oldest step first.
std::span<const SchemaStep> ProductSchema(Engine engine);

// The version a store has once every step ran.
int LatestVersion(std::span<const SchemaStep> steps);

// Runs, in order, every step above `fromVersion` and records the latest version, inside the
// caller's write transaction.
void UpgradeSchema(Connection& connection, std::span<const SchemaStep> steps, int fromVersion);

}  // namespace orb::store
