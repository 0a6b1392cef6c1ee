#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include "automation/runtime_error.h"
#include "store/cobject.h"
#include "store/cuser.h"
#include "store/store.h"

Q_DECLARE_METATYPE(orb::Variant)

namespace orb {
// How QCOMPARE shows a Variant: its type and value.
char* toString(const Variant& value);
}  // namespace orb

namespace orb::test {

// NamedValues contents in the order they are stored.
using Fields = QList<std::pair<QString, Variant>>;
using RowValues = QHash<QString, Variant>;

// A user store file in a folder of its own that disappears with the object. Services made
// here use the smallest hash limits, so tests stay fast.
class TemporaryStore {
public:
    TemporaryStore();

    QString path() const { return m_folder.filePath(QStringLiteral("users.sqlite")); }
    QString folder() const { return m_folder.path(); }
    store::StoreOptions options() const;

    std::shared_ptr<store::cUser> users() const;
    std::shared_ptr<store::cObject> objects() const;
    // A connection of the test's own, to look at the store behind the services.
    std::shared_ptr<store::Connection> inspect() const;

private:
    QTemporaryDir m_folder;
};

NamedValuesPtr MakeNamedValues(const Fields& fields);

// The fields the user dialog sends for a new user, texts already in quotes.
Fields NewUserFields(const QString& quotedName, const QString& storedForm);

// The fields with one value replaced (or added at the end) / left out.
Fields With(Fields fields, const QString& name, const Variant& value);
Fields Without(Fields fields, const QString& name);

// Reads every row to the end, taking the named columns.
QList<RowValues> ReadRows(const RecordsetPtr& recordset, const QStringList& columns);
QList<Variant> ReadColumn(const RecordsetPtr& recordset, const QString& column);

// The error an action raised, or nothing.
std::optional<AutomationError> ErrorOf(const std::function<void()>& action);

// The column named "value" of every row a query of the store's own tables gives,
// bypassing the services.
QList<Variant> RawColumn(store::Connection& connection, QStringView sql,
                         std::initializer_list<store::SqlValue> values = {});

}  // namespace orb::test

Q_DECLARE_METATYPE(orb::test::Fields)
