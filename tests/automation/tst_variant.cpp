/*
 * Table-driven tests of the conversions CBool, CInt, CLng, CDbl and CStr, then a check of Variant
 * type identity and of the default error texts. convert turns each conversion into either a result
 * or a raised error number, so one data table can hold both kinds of case. conversions first
 * compares the error number, and only on success compares the result's type and value.
 */
#include <QTest>

#include "automation/runtime_error.h"
#include "automation/variant.h"

using namespace Qt::Literals::StringLiterals;
using orb::Variant;

// Lets Variant serve as a QTest data column.
Q_DECLARE_METATYPE(orb::Variant)

namespace {

enum class Conversion { Bool, Int, Lng, Dbl, Str };

// Runs one conversion and answers its result as a Variant, or the error number raised.
std::pair<Variant, int> convert(Conversion conversion, const Variant& input) {
    try {
        switch (conversion) {
            case Conversion::Bool:
                // Each function's C++ result (bool, int16_t, int32_t and so on) becomes a Variant
                // of the matching type, and that type is what the test compares.
                return {orb::CBool(input), 0};
            case Conversion::Int:
                return {orb::CInt(input), 0};
            case Conversion::Lng:
                return {orb::CLng(input), 0};
            case Conversion::Dbl:
                return {orb::CDbl(input), 0};
            case Conversion::Str:
                return {orb::CStr(input), 0};
        }
    } catch (const orb::AutomationError& error) {
        return {Variant(), error.number()};
    }
    // Reached only for a value that is none of the enumerators.
    return {};
}

// An object with no interface, used as a value that is neither a number nor text.
class DummyObject : public orb::Object {};

}  // namespace

Q_DECLARE_METATYPE(Conversion)

class TestVariant : public QObject {
    Q_OBJECT

private slots:
    void conversions_data();
    void conversions();
    void integerAndLongKeepTheirTypes();
    void errorsCarryNumberDescriptionAndSource();
};

void TestVariant::conversions_data() {
    QTest::addColumn<Conversion>("conversion");
    QTest::addColumn<Variant>("input");
    QTest::addColumn<Variant>("expected");
    QTest::addColumn<int>("error");

    // Rows made with ok expect error 0. Rows made with fails carry an Empty expected value, which
    // is never compared.
    const auto ok = [](const char* name, Conversion c, Variant in, Variant out) {
        QTest::newRow(name) << c << in << out << 0;
    };
    const auto fails = [](const char* name, Conversion c, Variant in, int error) {
        QTest::newRow(name) << c << in << Variant() << error;
    };
    using C = Conversion;
    const auto object = std::make_shared<DummyObject>();

    // CInt: halves to even, range, strings, Booleans, Empty, Null.
    ok("CInt 2.5 -> 2", C::Int, 2.5, int16_t(2));
    ok("CInt 3.5 -> 4", C::Int, 3.5, int16_t(4));
    ok("CInt -2.5 -> -2", C::Int, -2.5, int16_t(-2));
    ok("CInt 0.5 -> 0", C::Int, 0.5, int16_t(0));
    ok("CInt 1.5 -> 2", C::Int, 1.5, int16_t(2));
    ok("CInt 2.51 -> 3", C::Int, 2.51, int16_t(3));
    ok("CInt 32767", C::Int, int32_t(32767), int16_t(32767));
    ok("CInt -32768", C::Int, int32_t(-32768), int16_t(-32768));
    // -32768.5 rounds to the even -32768, which is still inside the range. 32767.5, by contrast,
    // rounds to 32768 and overflows with 6.
    ok("CInt -32768.5 rounds to even inside", C::Int, -32768.5, int16_t(-32768));
    fails("CInt 32767.5 overflows", C::Int, 32767.5, 6);
    fails("CInt 32768 overflows", C::Int, int32_t(32768), 6);
    fails("CInt -32769 overflows", C::Int, int32_t(-32769), 6);
    ok("CInt numeric string", C::Int, u"  42 "_s, int16_t(42));
    ok("CInt string half", C::Int, u"4.5"_s, int16_t(4));
    ok("CInt exponent string", C::Int, u"1e3"_s, int16_t(1000));
    // The &H prefix reads the rest as hexadecimal, so 7F gives 127.
    ok("CInt hex string", C::Int, u"&H7F"_s, int16_t(127));
    fails("CInt string overflows", C::Int, u"40000"_s, 6);
    fails("CInt word is a mismatch", C::Int, u"abc"_s, 13);
    // Empty text is a type mismatch (13), whereas the Empty variant converts to 0.
    fails("CInt empty text is a mismatch", C::Int, u""_s, 13);
    fails("CInt trailing garbage is a mismatch", C::Int, u"12a"_s, 13);
    ok("CInt True is -1", C::Int, true, int16_t(-1));
    ok("CInt \"True\" is -1", C::Int, u"True"_s, int16_t(-1));
    ok("CInt \"false\" is 0", C::Int, u"false"_s, int16_t(0));
    ok("CInt Empty is 0", C::Int, Variant(), int16_t(0));
    fails("CInt Null", C::Int, Variant::null(), 94);
    fails("CInt object", C::Int, Variant(object), 13);
    // An empty object reference raises 91, while a real object raises 13.
    fails("CInt Nothing", C::Int, Variant(orb::ObjectPtr()), 91);

    // CLng: the 32-bit range.
    ok("CLng 2147483647", C::Lng, 2147483647.0, int32_t(2147483647));
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
    ok("CLng -2147483648", C::Lng, -2147483648.0, int32_t(-2147483647 - 1));
    fails("CLng 2147483647.5 overflows", C::Lng, 2147483647.5, 6);
    fails("CLng 2147483648 overflows", C::Lng, u"2147483648"_s, 6);
    ok("CLng 2.5 -> 2", C::Lng, 2.5, int32_t(2));
    ok("CLng 1e9 string", C::Lng, u"1E9"_s, int32_t(1000000000));
    // Hexadecimal text is taken as a 32-bit pattern, so FFFFFFFF becomes -1 rather than
    // overflowing.
    ok("CLng &HFFFFFFFF is -1", C::Lng, u"&HFFFFFFFF"_s, int32_t(-1));
    ok("CLng Integer", C::Lng, int16_t(-7), int32_t(-7));
    fails("CLng mismatch", C::Lng, u"1,5x"_s, 13);
    fails("CLng NaN text", C::Lng, u"nan"_s, 13);

    // CBool: numbers, words, numeric strings.
    ok("CBool 0", C::Bool, int32_t(0), false);
    ok("CBool -1", C::Bool, int16_t(-1), true);
    ok("CBool 0.1", C::Bool, 0.1, true);
    ok("CBool \"True\"", C::Bool, u"True"_s, true);
    ok("CBool \"FALSE\"", C::Bool, u"FALSE"_s, false);
    ok("CBool \" 0 \"", C::Bool, u" 0 "_s, false);
    ok("CBool \"2\"", C::Bool, u"2"_s, true);
    ok("CBool Empty", C::Bool, Variant(), false);
    fails("CBool \"yes\"", C::Bool, u"yes"_s, 13);
    fails("CBool \"\"", C::Bool, u""_s, 13);
    fails("CBool Null", C::Bool, Variant::null(), 94);

    // CDbl
    ok("CDbl string", C::Dbl, u"-1.25"_s, -1.25);
    ok("CDbl True", C::Dbl, true, -1.0);
    ok("CDbl Long", C::Dbl, int32_t(123456), 123456.0);
    fails("CDbl beyond Double", C::Dbl, u"1e400"_s, 6);
    fails("CDbl mismatch", C::Dbl, u"1.2.3"_s, 13);
    // Dates count days from 1899-12-30, so 1900-01-01 at noon is 2 days plus half a day, which is
    // 2.5.
    ok("CDbl date origin is 0", C::Dbl, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0);
    ok("CDbl date noon", C::Dbl, QDateTime(QDate(1900, 1, 1), QTime(12, 0)), 2.5);

    // CStr
    ok("CStr True", C::Str, true, u"True"_s);
    ok("CStr False", C::Str, false, u"False"_s);
    ok("CStr Integer", C::Str, int16_t(-5), u"-5"_s);
    // The sum of the doubles 0.1 and 0.2 is not exactly 0.3, yet it prints as "0.3".
    ok("CStr Double", C::Str, 0.1 + 0.2, u"0.3"_s);
    ok("CStr Double 2.5", C::Str, 2.5, u"2.5"_s);
    // Large and small values switch to exponent form, with an explicit sign and at least two
    // exponent digits.
    ok("CStr Double large", C::Str, 1e20, u"1E+20"_s);
    ok("CStr Double small", C::Str, 1.5e-7, u"1.5E-07"_s);
    ok("CStr negative zero", C::Str, -0.0, u"0"_s);
    ok("CStr Empty", C::Str, Variant(), u""_s);
    fails("CStr Null", C::Str, Variant::null(), 94);
    fails("CStr object", C::Str, Variant(object), 13);
}

void TestVariant::conversions() {
    QFETCH(Conversion, conversion);
    QFETCH(Variant, input);
    QFETCH(Variant, expected);
    QFETCH(int, error);

    const auto [result, raised] = convert(conversion, input);
    QCOMPARE(raised, error);
    if (error == 0) {
        // The type is compared first. On failure of the value check, the message shows the result
        // as text through CStr.
        QCOMPARE(result.type(), expected.type());
        QVERIFY2(result == expected, qPrintable(orb::CStr(result)));
    }
}

void TestVariant::integerAndLongKeepTheirTypes() {
    QCOMPARE(Variant(int16_t(1)).type(), orb::VariantType::Integer);
    QCOMPARE(Variant(int32_t(1)).type(), orb::VariantType::Long);
    QCOMPARE(Variant(int16_t(1)).typeName(), u"Integer"_s);
    QCOMPARE(Variant(orb::ObjectPtr()).typeName(), u"Nothing"_s);
    // The same value 1 is unequal as Integer and as Long.
    QVERIFY(Variant(int16_t(1)) != Variant(int32_t(1)));
}

void TestVariant::errorsCarryNumberDescriptionAndSource() {
    const orb::AutomationError withText(1001, u"store is locked"_s, u"VTSUsrMgr"_s);
    QCOMPARE(withText.number(), 1001);
    QCOMPARE(withText.description(), u"store is locked"_s);
    QCOMPARE(withText.source(), u"VTSUsrMgr"_s);

    struct Known {
        int number;
        QString description;
    };
    // Built in Chinese like every shown text; the windows pass them through the lookup.
    const Known known[] = {{5, u"无效的过程调用或参数"_s},
                           {6, u"溢出"_s},
                           {9, u"下标越界"_s},
                           {13, u"类型不匹配"_s},
                           {91, u"对象变量或 With 块变量未设置"_s},
                           {94, u"无效使用 Null"_s},
                           {429, u"部件不能创建对象"_s},
                           {438, u"对象不支持该属性或方法"_s},
                           {3021, u"无当前记录"_s},
                           {35600, u"索引越界"_s},
                           {1234, u"应用程序定义或对象定义错误"_s}};
    for (const auto& [number, description] : known) {
        // An empty description gives each number its runtime text, and an unlisted number such as
        // 1234 gives the generic application-defined text.
        QCOMPARE(orb::AutomationError(number, QString()).description(), description);
    }
}

QTEST_GUILESS_MAIN(TestVariant)
#include "tst_variant.moc"
