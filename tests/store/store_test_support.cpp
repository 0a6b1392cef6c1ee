#include "store_test_support.h"

#include <algorithm>

#include "providers/ordered_named_values.h"
#include "store/password_hash.h"
#include "store/sqlite_connection.h"
#include "store/store_recordset.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

char* toString(const Variant& value) {
    QString text = value.typeName();
    if (!value.isNull() && !value.isEmpty() && !value.isObject()) {
        text += u"("_s + CStr(value) + u")"_s;
    }
    return qstrdup(text.toUtf8().constData());
}

}  // namespace orb

namespace orb::test {

TemporaryStore::TemporaryStore() {
    if (!m_folder.isValid()) {
        throw AutomationError(ErrorNumber::InvalidProcedureCall, m_folder.errorString());
    }
}

store::StoreOptions TemporaryStore::options() const {
    store::StoreOptions options;
    options.location = path();
    options.hashLimits = store::HashLimits::minimum();
    return options;
}

std::shared_ptr<store::cUser> TemporaryStore::users() const {
    return std::make_shared<store::cUser>(options());
}

std::shared_ptr<store::cObject> TemporaryStore::objects() const {
    return std::make_shared<store::cObject>(options());
}

std::shared_ptr<store::Connection> TemporaryStore::inspect() const {
    return store::OpenSqliteConnection(path(), store::SqliteSettings{.create = false});
}

NamedValuesPtr MakeNamedValues(const Fields& fields) {
    auto values = std::make_shared<OrderedNamedValues>();
    for (const auto& [name, value] : fields) {
        values->Add(name, value);
    }
    return values;
}

Fields NewUserFields(const QString& quotedName, const QString& storedForm) {
    return {{u"FName"_s, quotedName},
            {u"FType"_s, u"'u'"_s},
            {u"FSafeMode"_s, int32_t(0)},
            {u"FPassword"_s, storedForm},
            {u"FDescription"_s, u"''"_s},
            {u"FForbidden"_s, int16_t(0)},
            {u"FAcctAuth"_s, int16_t(0)},
            {u"FCreator"_s, int32_t(1)},
            {u"FcreateTime"_s, u"'2026/12/12 17:47:53'"_s}};
}

Fields With(Fields fields, const QString& name, const Variant& value) {
    const auto it = std::ranges::find(fields, name, &std::pair<QString, Variant>::first);
    if (it == fields.end()) {
        fields.append({name, value});
    } else {
        it->second = value;
    }
    return fields;
}

Fields Without(Fields fields, const QString& name) {
    fields.removeIf([&](const auto& field) { return field.first == name; });
    return fields;
}

QList<RowValues> ReadRows(const RecordsetPtr& recordset, const QStringList& columns) {
    QList<RowValues> rows;
    for (; !recordset->isEOF(); recordset->movenext()) {
        RowValues row;
        for (const QString& column : columns) {
            row.insert(column, recordset->fields(column));
        }
        rows.append(row);
    }
    return rows;
}

QList<Variant> ReadColumn(const RecordsetPtr& recordset, const QString& column) {
    QList<Variant> values;
    for (const RowValues& row : ReadRows(recordset, {column})) {
        values.append(row.value(column));
    }
    return values;
}

std::optional<AutomationError> ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AutomationError& error) {
        return error;
    }
    return std::nullopt;
}

QList<Variant> RawColumn(store::Connection& connection, QStringView sql,
                         std::initializer_list<store::SqlValue> values) {
    store::StoreRecordset rows(connection.prepare(sql, values));
    QList<Variant> column;
    for (; !rows.isEOF(); rows.movenext()) {
        column.append(rows.fields(u"value"_s));
    }
    return column;
}

}  // namespace orb::test
