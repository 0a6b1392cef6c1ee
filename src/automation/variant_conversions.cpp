// The runtime's conversions between Variant types: CBool, CInt, CLng, CDbl, CStr.

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include <QLocale>
#include <QRegularExpression>

#include "automation/runtime_error.h"
#include "automation/variant.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

// Throws with the standard description and no source; being noreturn lets the visitor branches
// that call it end without a return value.
[[noreturn]] void raise(ErrorNumber number) { throw AutomationError(number); }

// The runtime's date origin: day 0 is 30 December 1899.
constexpr qint64 kDateOriginJulianDay = 2415019;

// Whole days since the origin plus the time of day as a fraction: noon on 31 December 1899 gives 1
// + 43200000 / 86400000 = 1.5. The time zone is not consulted, only the calendar date and the
// wall-clock time.
double dateToSerial(const QDateTime& date) {
    const double days = double(date.date().toJulianDay() - kDateOriginJulianDay);
    return days + date.time().msecsSinceStartOfDay() / 86'400'000.0;
}

// Reads a text the way the runtime reads a number: surrounding spaces allowed, an optional
// sign, decimals with an optional exponent, or &H / &O literals.
std::optional<double> parseNumber(const QString& text) {
    // Static so each pattern is compiled once. The decimal form needs at least one digit before or
    // after the point, so a lone sign or point does not match, and the captured group leaves out
    // the surrounding spaces or tabs.
    static const QRegularExpression decimal(
        uR"(^[ \t]*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)[ \t]*$)"_s);
    // The pattern allows up to eleven digits from 0-9 and A-F for either letter; for octal,
    // toULongLong rejects digits above 7 and the result is a type mismatch.
    static const QRegularExpression radix(uR"(^[ \t]*&([hHoO])([0-9A-Fa-f]{1,11})[ \t]*$)"_s);

    if (const auto match = decimal.match(text); match.hasMatch()) {
        const double value = match.captured(1).toDouble();
        // A non-finite result is reported as overflow rather than returned.
        if (!std::isfinite(value)) {
            raise(ErrorNumber::Overflow);
        }
        return value;
    }
    if (const auto match = radix.match(text); match.hasMatch()) {
        const bool hex = match.captured(1).compare(u"h"_s, Qt::CaseInsensitive) == 0;
        bool ok = false;
        const qulonglong raw = match.captured(2).toULongLong(&ok, hex ? 16 : 8);
        // Eleven hex digits can exceed 32 bits: such a value is an overflow, while digits the base
        // rejects are a type mismatch.
        if (!ok || raw > 0xFFFFFFFFull) {
            raise(ok ? ErrorNumber::Overflow : ErrorNumber::TypeMismatch);
        }
        // Eight hex digits name a Long's bit pattern, as the runtime reads &HFFFFFFFF as -1.
        return raw > 0x7FFFFFFFull ? double(qint64(raw) - 0x100000000ll) : double(raw);
    }
    // No match in either syntax: the caller decides what to try next.
    return std::nullopt;
}

// Whitespace around the word is trimmed and case is ignored, so " true " reads as true; any other
// text yields nothing.
std::optional<bool> parseBooleanWord(const QString& text) {
    const QString word = text.trimmed();
    if (word.compare(u"True"_s, Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (word.compare(u"False"_s, Qt::CaseInsensitive) == 0) {
        return false;
    }
    return std::nullopt;
}

// Objects never convert: a set reference is a type mismatch (13), an unset one is error 91.
[[noreturn]] void checkNotObject(const ObjectPtr& object) {
    raise(object ? ErrorNumber::TypeMismatch : ErrorNumber::ObjectNotSet);
}

}  // namespace

// Empty is 0, True is -1, a string tries number syntax and then the Boolean words, and a date
// gives its serial day count. Each branch returns or throws, so the visitor always yields a double
// or raises.
double CDbl(const Variant& value) {
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0.0;
            } else if constexpr (std::is_same_v<T, Variant::NullValue>) {
                raise(ErrorNumber::InvalidUseOfNull);
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? -1.0 : 0.0;
            } else if constexpr (std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t> ||
                                 std::is_same_v<T, double>) {
                return double(v);
            } else if constexpr (std::is_same_v<T, QString>) {
                // Number syntax is tried first, so "-1" and "&HFF" are read as numbers; only
                // "True" or "False" reach the word check, giving -1 or 0.
                if (const auto number = parseNumber(v)) {
                    return *number;
                }
                if (const auto boolean = parseBooleanWord(v)) {
                    return *boolean ? -1.0 : 0.0;
                }
                raise(ErrorNumber::TypeMismatch);
            } else if constexpr (std::is_same_v<T, QDateTime>) {
                return dateToSerial(v);
            } else {
                checkNotObject(v);
            }
        },
        value.storage());
}

int16_t RoundToInteger(double value) {
    // Examples: 2.5 rounds to 2, 3.5 to 4, and -32768.5 to -32768, which is still in range.
    const double rounded = std::nearbyint(value);  // the default mode rounds halves to even
    // Written as a negated range test so a NaN, which fails every comparison, also raises
    // overflow; 32767.5 rounds to 32768 and overflows.
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
        raise(ErrorNumber::Overflow);
    }
    return static_cast<int16_t>(rounded);
}

int32_t RoundToLong(double value) {
    const double rounded = std::nearbyint(value);
    // Same test at the 32-bit bounds: 2147483647.5 rounds to 2147483648 and overflows.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
        raise(ErrorNumber::Overflow);
    }
    return static_cast<int32_t>(rounded);
}

int16_t CInt(const Variant& value) {
    // An Integer returns unchanged. Every other type goes through CDbl and rounding, so "2.5"
    // gives 2 and a Long of 40000 raises overflow.
    if (const auto* integer = std::get_if<int16_t>(&value.storage())) {
        return *integer;
    }
    return RoundToInteger(CDbl(value));
}

int32_t CLng(const Variant& value) {
    // Integer and Long values return unchanged without a round trip through double.
    if (const auto* integer = std::get_if<int16_t>(&value.storage())) {
        return *integer;
    }
    if (const auto* integer = std::get_if<int32_t>(&value.storage())) {
        return *integer;
    }
    return RoundToLong(CDbl(value));
}

bool CBool(const Variant& value) {
    return std::visit(
        [](const auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return false;
            } else if constexpr (std::is_same_v<T, Variant::NullValue>) {
                raise(ErrorNumber::InvalidUseOfNull);
            } else if constexpr (std::is_same_v<T, bool>) {
                return v;
            } else if constexpr (std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t> ||
                                 std::is_same_v<T, double>) {
                return v != 0;
            } else if constexpr (std::is_same_v<T, QString>) {
                // Boolean words are tried before number syntax here; any nonzero number, such as
                // "0.1" or "&H1", is True.
                if (const auto boolean = parseBooleanWord(v)) {
                    return *boolean;
                }
                if (const auto number = parseNumber(v)) {
                    return *number != 0;
                }
                raise(ErrorNumber::TypeMismatch);
            } else if constexpr (std::is_same_v<T, QDateTime>) {
                // A date is True unless it is exactly the origin at midnight, the only moment
                // whose serial is 0.
                return dateToSerial(v) != 0;
            } else {
                checkNotObject(v);
            }
        },
        value.storage());
}

QString FormatGeneralDate(const QDateTime& date) {
    // Formats with the system locale, so the text follows the user's regional settings.
    const QLocale locale = QLocale::system();
    // Qt's long time format ends in a time zone that the runtime's general format omits.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Removes the time zone letters together with the whitespace around them.
    static const QRegularExpression zone(uR"(\s*t+\s*)"_s);
    timeFormat.remove(zone);
    // The date part is shown unless it is the origin, and the time unless it is midnight. Origin
    // midnight still shows its date, so at least one part is always present.
    const bool hasDate = date.date().toJulianDay() != kDateOriginJulianDay;
    const bool hasTime = date.time().msecsSinceStartOfDay() != 0;
    QStringList parts;
    if (hasDate || !hasTime) {
        parts << locale.toString(date.date(), QLocale::ShortFormat);
    }
    if (hasTime) {
        parts << locale.toString(date.time(), timeFormat);
    }
    return parts.join(u' ');
}

QString FormatDouble(double value) {
    // Zero is handled apart because %G would print "-0" for negative zero.
    if (value == 0) {
        return u"0"_s;  // also for -0
    }
    // Fifteen significant digits, exponent form from 1E+15 and below 1E-4 (as %G does).
    char buffer[32];
    // %G drops trailing zeros, so 0.5 prints "0.5" and 1E15 prints "1E+15".
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    return QString::fromLatin1(buffer);
}

QString CStr(const Variant& value) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                // Empty converts to an empty string, not to an error.
                return {};
            } else if constexpr (std::is_same_v<T, Variant::NullValue>) {
                raise(ErrorNumber::InvalidUseOfNull);
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? u"True"_s : u"False"_s;
            } else if constexpr (std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t>) {
                // QString::number gives the plain decimal form, with a leading minus for
                // negatives.
                return QString::number(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return FormatDouble(v);
            } else if constexpr (std::is_same_v<T, QString>) {
                return v;
            } else if constexpr (std::is_same_v<T, QDateTime>) {
                return FormatGeneralDate(v);
            } else {
                checkNotObject(v);
            }
        },
        value.storage());
}

}  // namespace orb
