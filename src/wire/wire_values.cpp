/*
 * Translates scalar values, named-value lists and recordsets between the automation object model
 * and the protocol messages. Scalars map kind by kind. SendRows streams a recordset through a
 * callback as chunks of rows. ReceiveRows wraps the receiving callback in a forward-only
 * Recordset, which pulls the next chunk as its cursor passes the end of the current one. Column
 * names travel only in the first chunk sent.
 */
#include "wire/wire_values.h"

#include <utility>
#include <vector>

#include "automation/runtime_error.h"
#include "providers/ordered_named_values.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::wire {

Variant FromWire(const v1::Value& value) {
    switch (value.kind_case()) {
        case v1::Value::kNull:
            return Variant::null();
        case v1::Value::kBoolean:
            return value.boolean();
        case v1::Value::kInteger:
            // The integer is narrowed to the object model's 16-bit Integer; kLong is likewise
            // narrowed to 32 bits.
            return int16_t(value.integer());
        case v1::Value::kLong:
            return int32_t(value.long_());
        case v1::Value::kReal:
            return value.real();
        case v1::Value::kText:
            return QString::fromStdString(value.text());
        case v1::Value::kDateMs:
            // Dates travel as milliseconds since the epoch and come back in UTC, whatever time
            // zone they were sent in.
            return QDateTime::fromMSecsSinceEpoch(value.date_ms(), Qt::UTC);
        case v1::Value::KIND_NOT_SET:
            break;
    }
    // A value with no kind set comes back as an Empty variant.
    return {};
}

void ToWire(const Variant& value, v1::Value* to) {
    switch (value.type()) {
        case VariantType::Empty:
        case VariantType::Object:  // no object crosses the wire
            // With no kind set, FromWire turns these back into Empty, so an object arrives on the
            // other side as Empty.
            to->clear_kind();
            break;
        case VariantType::Null:
            to->set_null(true);
            break;
        case VariantType::Boolean:
            to->set_boolean(CBool(value));
            break;
        case VariantType::Integer:
            to->set_integer(CInt(value));
            break;
        case VariantType::Long:
            to->set_long_(CLng(value));
            break;
        case VariantType::Double:
            to->set_real(CDbl(value));
            break;
        case VariantType::String:
            to->set_text(std::get<QString>(value.storage()).toStdString());
            break;
        case VariantType::Date:
            to->set_date_ms(std::get<QDateTime>(value.storage()).toMSecsSinceEpoch());
            break;
    }
}

NamedValuesPtr FromWire(const v1::NamedValues& values) {
    auto named = std::make_shared<OrderedNamedValues>();
    for (const v1::NamedValue& value : values.values()) {
        // Names and values are added in wire order, so each position matches the sender's NameAt
        // and ValueAt index.
        named->Add(QString::fromStdString(value.name()), FromWire(value.value()));
    }
    return named;
}

void ToWire(const NamedValues& values, v1::NamedValues* to) {
    for (int index = 0; index < values.Count(); ++index) {
        v1::NamedValue* value = to->add_values();
        value->set_name(values.NameAt(index).toStdString());
        ToWire(values.ValueAt(index), value->mutable_value());
    }
}

void SendRows(Recordset& rows, const QStringList& columns, int rowsPerChunk,
              const std::function<bool(const v1::RowChunk&)>& send) {
    v1::RowChunk chunk;
    for (const QString& column : columns) {
        chunk.add_columns(column.toStdString());
    }
    for (; !rows.isEOF(); rows.movenext()) {
        v1::Row* row = chunk.add_rows();
        for (const QString& column : columns) {
            ToWire(rows.fields(column), row->add_values());
        }
        // For example, 250 rows at 100 per chunk go out as 100, 100 and 50. Only the first chunk
        // carries the column names, because Clear drops them as well as the rows.
        if (chunk.rows_size() >= rowsPerChunk) {
            // A false answer from send ends the stream at once; no final chunk is sent.
            if (!send(chunk)) {
                return;
            }
            chunk.Clear();
        }
    }
    // An empty recordset still sends one chunk of column names with no rows, so the receiver
    // learns the columns. After a full last chunk, such as 200 rows at 100, nothing is left to
    // send.
    if (chunk.rows_size() > 0 || chunk.columns_size() > 0) {
        send(chunk);
    }
}

namespace {

class ReceivedRows : public Recordset {
public:
    explicit ReceivedRows(std::function<bool(v1::RowChunk&)> next) : m_next(std::move(next)) {
        // Column names are read from the chunk held after the first fetch; later chunks are never
        // read for them.
        fetch();
        for (const std::string& column : m_chunk.columns()) {
            m_columns.append(QString::fromStdString(column));
        }
    }

    bool isEOF() const override { return m_row >= m_chunk.rows_size(); }

    Variant fields(const QString& name) const override {
        if (isEOF()) {
            throw AutomationError(ErrorNumber::NoCurrentRecord);
        }
        const int column = columnOf(name);
        const v1::Row& row = m_chunk.rows(m_row);
        // A row with fewer values than the column list reads its missing fields as Empty.
        return column < row.values_size() ? FromWire(row.values(column)) : Variant();
    }

    void movenext() override {
        if (isEOF()) {
            throw AutomationError(ErrorNumber::NoCurrentRecord);
        }
        if (++m_row >= m_chunk.rows_size()) {
            fetch();
        }
    }

private:
    // Callers read the same names row after row, mostly the same string objects: those are
    // found by identity, then by equality, and only the first time by the object model's
    // case-insensitive match.
    int columnOf(const QString& name) const {
        // Copies of a QString share its data, so a name cached below keeps the same data pointer
        // when the caller passes that string again.
        for (const auto& [known, column] : m_known) {
            if (known.constData() == name.constData() && known.size() == name.size()) {
                return column;
            }
        }
        for (const auto& [known, column] : m_known) {
            if (known == name) {
                return column;
            }
        }
        for (qsizetype column = 0; column < m_columns.size(); ++column) {
            if (m_columns.at(column).compare(name, Qt::CaseInsensitive) == 0) {
                // The caller's spelling is cached, so later lookups of that name end in one of the
                // first two loops.
                m_known.emplace_back(name, int(column));
                return int(column);
            }
        }
        throw AutomationError(
            ErrorNumber::InvalidProcedureCall,
            AutomationError::withDetails(ErrorNumber::InvalidProcedureCall, u"没有字段 "_s + name));
    }

    // The next part with rows, or none.
    void fetch() {
        m_row = 0;
        // Chunks with no rows are skipped, so isEOF turns true only once the source is exhausted.
        do {
            m_chunk.clear_rows();
            if (!m_next || !m_next(m_chunk)) {
                // Once the source ends it is never called again; any later fetch leaves the
                // recordset at EOF.
                m_next = nullptr;
                m_chunk.clear_rows();
                return;
            }
        } while (m_chunk.rows_size() == 0);
    }

    std::function<bool(v1::RowChunk&)> m_next;
    v1::RowChunk m_chunk;
    QStringList m_columns;
    mutable std::vector<std::pair<QString, int>> m_known;
    int m_row = 0;
};

}  // namespace

RecordsetPtr ReceiveRows(std::function<bool(v1::RowChunk&)> next) {
    return std::make_shared<ReceivedRows>(std::move(next));
}

}  // namespace orb::wire
