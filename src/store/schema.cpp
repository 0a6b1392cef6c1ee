/*
 * Lists each engine's schema steps, oldest first, and applies them to a store. ProductSchema picks
 * the list for the engine; UpgradeSchema runs the statements and then the data migration of each
 * step newer than the store's version, and records the latest version last, all inside the
 * caller's write transaction.
 */
#include "store/schema.h"

#include <algorithm>
#include <array>

#include "store/name_key_migration.h"
#include "store/store_sql.h"

namespace orb::store {

namespace {

// Steps 2, 3, 5, 6 and 7 share their statements with the other engine; 1, 4 and 8 differ.
constexpr std::array kSqliteSchema{
    SchemaStep{1, sql::kSchemaVersion1Sqlite}, SchemaStep{2, sql::kSchemaVersion2, MigrateNameKeys},
    SchemaStep{3, sql::kSchemaVersion3},       SchemaStep{4, sql::kSchemaVersion4Sqlite},
    SchemaStep{5, sql::kSchemaVersion5},       SchemaStep{6, sql::kSchemaVersion6},
    SchemaStep{7, sql::kSchemaVersion7},       SchemaStep{8, sql::kSchemaVersion8Sqlite},
};
constexpr std::array kPostgresSchema{
    SchemaStep{1, sql::kSchemaVersion1Postgres},
    SchemaStep{2, sql::kSchemaVersion2, MigrateNameKeys},
    SchemaStep{3, sql::kSchemaVersion3},
    SchemaStep{4, sql::kSchemaVersion4Postgres},
    SchemaStep{5, sql::kSchemaVersion5},
    SchemaStep{6, sql::kSchemaVersion6},
    SchemaStep{7, sql::kSchemaVersion7},
    SchemaStep{8, sql::kSchemaVersion8Postgres},
};

}  // namespace

// Any engine other than Sqlite gets the PostgreSQL list.
std::span<const SchemaStep> ProductSchema(Engine engine) {
    return engine == Engine::Sqlite ? std::span<const SchemaStep>(kSqliteSchema)
                                    : std::span<const SchemaStep>(kPostgresSchema);
}

int LatestVersion(std::span<const SchemaStep> steps) {
    const auto latest = std::ranges::max_element(steps, {}, &SchemaStep::version);
    // An empty list gives version 0.
    return latest == steps.end() ? 0 : latest->version;
}

void UpgradeSchema(Connection& connection, std::span<const SchemaStep> steps, int fromVersion) {
    for (const SchemaStep& step : steps) {
        // From version 5 only steps 6, 7 and 8 run; this relies on the list being in version
        // order.
        if (step.version <= fromVersion) {
            continue;
        }
        for (const QStringView statement : step.statements) {
            connection.execute(statement);
        }
        // Runs after the step's statements, so the migration works on the new layout.
        if (step.migrate) {
            step.migrate(connection);
        }
    }
    // A step that throws stops the loop before this line, so no version is recorded for it.
    connection.setSchemaVersion(LatestVersion(steps));
}

}  // namespace orb::store
