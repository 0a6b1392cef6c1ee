#pragma once

#include <cstdint>
#include <variant>

#include <QDateTime>
#include <QString>

#include "automation/automation_export.h"
#include "automation/object.h"

namespace orb {

enum class VariantType { Empty, Null, Boolean, Integer, Long, Double, String, Date, Object };

// A late-bound value as the object model passes it. Integer is 16-bit and Long 32-bit, as
// the runtime defines them; the conversions below follow the runtime's rules.
class ORB_AUTOMATION_EXPORT Variant {
public:
    struct NullValue {
        bool operator==(const NullValue&) const = default;
    };

    Variant() = default;  // Empty
    Variant(NullValue) : m_value(NullValue{}) {}
    Variant(bool value) : m_value(value) {}
    Variant(int16_t value) : m_value(value) {}
    Variant(int32_t value) : m_value(value) {}
    Variant(double value) : m_value(value) {}
    Variant(QString value) : m_value(std::move(value)) {}
    Variant(const char16_t* value) : m_value(QString::fromUtf16(value)) {}
    // A narrow literal would otherwise silently become a Boolean.
    Variant(const char*) = delete;
    Variant(QDateTime value) : m_value(std::move(value)) {}
    Variant(ObjectPtr value) : m_value(std::move(value)) {}
    template <class T>
    Variant(std::shared_ptr<T> value)
        : m_value(std::static_pointer_cast<Object>(std::move(value))) {}

    static Variant null() { return Variant(NullValue{}); }

    VariantType type() const { return static_cast<VariantType>(m_value.index()); }
    bool isEmpty() const { return type() == VariantType::Empty; }
    bool isNull() const { return type() == VariantType::Null; }
    bool isObject() const { return type() == VariantType::Object; }
    // The runtime's name of the type, as TypeName would give it.
    QString typeName() const;

    // The stored object reference; error 13 when the value is not an object.
    ObjectPtr toObject() const;

    bool operator==(const Variant& other) const = default;

    using Storage = std::variant<std::monostate, NullValue, bool, int16_t, int32_t, double, QString,
                                 QDateTime, ObjectPtr>;
    const Storage& storage() const { return m_value; }

private:
    Storage m_value;
};

// The runtime's conversion functions. Each raises AutomationError: 13 for a value that is
// no number (or no Boolean), 6 outside the target range, 94 for Null.
ORB_AUTOMATION_EXPORT bool CBool(const Variant& value);
ORB_AUTOMATION_EXPORT int16_t CInt(const Variant& value);
ORB_AUTOMATION_EXPORT int32_t CLng(const Variant& value);
ORB_AUTOMATION_EXPORT double CDbl(const Variant& value);
ORB_AUTOMATION_EXPORT QString CStr(const Variant& value);

// The system's general date-and-time format: short date, then long time (a midnight
// time or the date origin alone is left out, as the runtime does).
ORB_AUTOMATION_EXPORT QString FormatGeneralDate(const QDateTime& date);
// Fifteen significant digits, as the runtime prints a Double.
ORB_AUTOMATION_EXPORT QString FormatDouble(double value);

// Rounds halves to even and checks the range, as CInt and CLng do.
ORB_AUTOMATION_EXPORT int16_t RoundToInteger(double value);
ORB_AUTOMATION_EXPORT int32_t RoundToLong(double value);

}  // namespace orb
