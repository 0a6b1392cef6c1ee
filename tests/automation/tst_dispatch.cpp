/*
 * Tests late-bound dispatch against a small declared interface: case-insensitive name lookup,
 * argument conversion and defaulting, how the kind of call picks a member, the error numbers of
 * refused calls, and CallByName. Gauge declares its members in GetTypeInfo, and its InvokeMember
 * only records what reached it. Each test calls through the dispatch layer and then inspects that
 * record. A refused call must leave the record empty, which shows that every check runs before the
 * member is invoked.
 */
#include <QTest>

#include "automation/dispatch.h"
#include "automation/runtime_error.h"
#include "support/error_number.h"

using namespace Qt::Literals::StringLiterals;
using orb::DeclaredType;
using orb::InvokeKind;
using orb::Variant;

namespace {

// Member ids. Level's get and put share id 3, so the kind of call alone has to tell them apart.
constexpr orb::DispId kReset = 1;
constexpr orb::DispId kScale = 2;
constexpr orb::DispId kLevel = 3;
constexpr orb::DispId kLimit = 4;

// A small interface with what late-bound calls meet: a method without parameters, one with
// a required, a defaulted and an optional parameter, a property that can be read and set, and
// one that can only be set.
class Gauge : public orb::Object, public orb::TypeInfoDispatch {
public:
    // What the last call received: the member's name and its arguments.
    QString member;
    // The arguments as they arrive after conversion. An optional parameter that was left out and
    // has no default appears as std::nullopt.
    orb::Arguments received;

    const orb::InterfaceInfo& GetTypeInfo() const override {
        // A function-local static, built once and shared by every Gauge. Each parameter gives its
        // name, its declared type, whether it may be left out, and its default. Scale thus takes a
        // required Long, a String defaulting to "mm", and an Integer with no default.
        static const orb::InterfaceInfo info{
            u"_Gauge"_s,
            QUuid::fromString(u"{5E0B7C1A-3D29-4F65-9A0E-1C2B3D4E5F60}"_s),
            {
                {kReset, u"Reset"_s, InvokeKind::Method, {}, DeclaredType::None},
                {kScale,
                 u"Scale"_s,
                 InvokeKind::Method,
                 {{u"lFactor"_s, DeclaredType::Long, false, {}},
                  {u"strUnit"_s, DeclaredType::String, true, Variant(u"mm"_s)},
                  {u"iPrecision"_s, DeclaredType::Integer, true, std::nullopt}},
                 DeclaredType::String},
                {kLevel, u"Level"_s, InvokeKind::PropertyGet, {}, DeclaredType::Double},
                {kLevel,
                 u"Level"_s,
                 InvokeKind::PropertyPut,
                 {{u"dLevel"_s, DeclaredType::Double, false, {}}},
                 DeclaredType::None},
                {kLimit,
                 u"Limit"_s,
                 InvokeKind::PropertyPut,
                 {{u"bLimit"_s, DeclaredType::Boolean, false, {}}},
                 DeclaredType::None},
            },
        };
        return info;
    }

protected:
    Variant InvokeMember(const orb::MemberInfo& called, const orb::Arguments& arguments) override {
        // Appends " put" so that a property set can be told apart from a read of the same name.
        member = called.name + (called.kind == InvokeKind::PropertyPut ? u" put"_s : QString());
        received = arguments;
        // A member with a declared result answers "answer", so a test comparing Invoke's result
        // sees that the value came back from here.
        return called.result == DeclaredType::None ? Variant() : Variant(u"answer"_s);
    }
};

}  // namespace

class TestDispatch : public QObject {
    Q_OBJECT

private slots:
    void namesMatchCaseInsensitively_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<orb::DispId>("memberId");
        QTest::newRow("as declared") << u"Scale"_s << kScale;
        QTest::newRow("lower case") << u"reset"_s << kReset;
        QTest::newRow("upper case") << u"LEVEL"_s << kLevel;
    }

    void namesMatchCaseInsensitively() {
        QFETCH(QString, name);
        QFETCH(orb::DispId, memberId);
        Gauge gauge;
        // Three spellings of the name are looked up, and each must give the declared id.
        QCOMPARE(gauge.GetIDsOfNames(name), memberId);
    }

    void unknownNamesAreRefusedWith438NamingThem() {
        Gauge gauge;
        try {
            // "Rescale" contains "Scale" but is not that name, so the lookup must match the whole
            // name and not a part of it.
            gauge.GetIDsOfNames(u"Rescale"_s);
            QFAIL("an unknown name had a member id");
        } catch (const orb::AutomationError& error) {
            QCOMPARE(error.number(), 438);
            QVERIFY(error.description().contains(u"Rescale"_s));
        }
    }

    void argumentsAreConvertedAndLeftOutOnesDefaulted_data() {
        QTest::addColumn<QList<Variant>>("arguments");
        QTest::addColumn<orb::Arguments>("received");
        // " 3 " is trimmed and becomes Long 3, strUnit takes its declared default "mm", and
        // iPrecision, which has no default, stays std::nullopt.
        QTest::newRow("only the required one, as text")
            << QList<Variant>{Variant(u" 3 "_s)}
            << orb::Arguments{Variant(int32_t{3}), Variant(u"mm"_s), std::nullopt};
        // 2.5 converts to Long 2 by rounding half to even, and Long 7 becomes the text "7" for the
        // String parameter.
        QTest::newRow("a half rounds to even, a number becomes text")
            << QList<Variant>{Variant(2.5), Variant(int32_t{7})}
            << orb::Arguments{Variant(int32_t{2}), Variant(u"7"_s), std::nullopt};
        // True converts to Long -1, and 5 arrives as a 16-bit Integer because iPrecision is
        // declared Integer.
        QTest::newRow("all three")
            << QList<Variant>{Variant(true), Variant(u"cm"_s), Variant(int32_t{5})}
            << orb::Arguments{Variant(int32_t{-1}), Variant(u"cm"_s), Variant(int16_t{5})};
    }

    void argumentsAreConvertedAndLeftOutOnesDefaulted() {
        QFETCH(QList<Variant>, arguments);
        QFETCH(orb::Arguments, received);
        Gauge gauge;
        QCOMPARE(gauge.Invoke(kScale, InvokeKind::Method, arguments), Variant(u"answer"_s));
        // Variant equality tells Integer from Long, so this also checks each converted argument's
        // type and not only its value.
        QVERIFY(gauge.received == received);
    }

    void theKindOfCallChoosesTheMember_data() {
        QTest::addColumn<orb::DispId>("memberId");
        QTest::addColumn<InvokeKind>("kind");
        QTest::addColumn<QList<Variant>>("arguments");
        QTest::addColumn<QString>("member");
        QTest::newRow("reading a property")
            << kLevel << InvokeKind::PropertyGet << QList<Variant>{} << u"Level"_s;
        QTest::newRow("setting it")
            << kLevel << InvokeKind::PropertyPut << QList<Variant>{Variant(0.5)} << u"Level put"_s;
        // A script reading a member asks for Method or PropertyGet together. The member id decides
        // which of the two is used: Reset is a method, while Level resolves to its property get.
        QTest::newRow("a script's read of a method")
            << kReset << (InvokeKind::Method | InvokeKind::PropertyGet) << QList<Variant>{}
            << u"Reset"_s;
        QTest::newRow("a script's read of a property")
            << kLevel << (InvokeKind::Method | InvokeKind::PropertyGet) << QList<Variant>{}
            << u"Level"_s;
    }

    void theKindOfCallChoosesTheMember() {
        QFETCH(orb::DispId, memberId);
        QFETCH(InvokeKind, kind);
        QFETCH(QList<Variant>, arguments);
        QFETCH(QString, member);
        Gauge gauge;
        gauge.Invoke(memberId, kind, arguments);
        QCOMPARE(gauge.member, member);
    }

    void refusedCallsRaiseTheRuntimesNumbers_data() {
        QTest::addColumn<orb::DispId>("memberId");
        QTest::addColumn<InvokeKind>("kind");
        QTest::addColumn<QList<Variant>>("arguments");
        QTest::addColumn<int>("error");
        QTest::newRow("reading a property that can only be set")
            << kLimit << InvokeKind::PropertyGet << QList<Variant>{} << 438;
        QTest::newRow("setting a method")
            << kReset << InvokeKind::PropertyPut << QList<Variant>{Variant(true)} << 438;
        QTest::newRow("an unknown member id")
            << orb::DispId{99} << InvokeKind::Method << QList<Variant>{} << 438;
        // Scale has a required first parameter, so calling it with no arguments raises 449 rather
        // than filling in a value.
        QTest::newRow("a required argument left out")
            << kScale << InvokeKind::Method << QList<Variant>{} << 449;
        QTest::newRow("too many arguments")
            << kReset << InvokeKind::Method << QList<Variant>{Variant(int32_t{1})} << 450;
        // "big" is not a number, so converting it to Long fails with 13. In the row after, 40000
        // is beyond the Integer range of iPrecision, so it fails with 6.
        QTest::newRow("no number")
            << kScale << InvokeKind::Method << QList<Variant>{Variant(u"big"_s)} << 13;
        QTest::newRow("out of range")
            << kScale << InvokeKind::Method
            << QList<Variant>{Variant(int32_t{1}), Variant(u"mm"_s), Variant(int32_t{40000})} << 6;
        // Null cannot become a Boolean, so setting Limit to Null raises 94.
        QTest::newRow("Null") << kLimit << InvokeKind::PropertyPut
                              << QList<Variant>{Variant::null()} << 94;
    }

    void refusedCallsRaiseTheRuntimesNumbers() {
        QFETCH(orb::DispId, memberId);
        QFETCH(InvokeKind, kind);
        QFETCH(QList<Variant>, arguments);
        QFETCH(int, error);
        Gauge gauge;
        QCOMPARE(orb::test::ErrorNumberOf([&] { gauge.Invoke(memberId, kind, arguments); }), error);
        // An empty record proves that InvokeMember never ran for the refused call.
        QVERIFY(gauge.member.isEmpty());
    }

    void callByNameReachesTheMember() {
        const auto gauge = std::make_shared<Gauge>();
        // The lower-case name is resolved to Scale's id, then invoked with the given argument.
        QCOMPARE(orb::CallByName(gauge, u"scale"_s, InvokeKind::Method, {Variant(int32_t{4})}),
                 Variant(u"answer"_s));
        QCOMPARE(gauge->member, u"Scale"_s);
    }

    void callByNameNeedsAnObjectCallableByName_data() {
        QTest::addColumn<orb::ObjectPtr>("object");
        QTest::addColumn<int>("error");
        // An empty reference raises 91. A plain Object that has no type information cannot be
        // called by name and raises 438.
        QTest::newRow("an empty reference") << orb::ObjectPtr() << 91;
        QTest::newRow("an object without names") << std::make_shared<orb::Object>() << 438;
    }

    void callByNameNeedsAnObjectCallableByName() {
        QFETCH(orb::ObjectPtr, object);
        QFETCH(int, error);
        QCOMPARE(orb::test::ErrorNumberOf(
                     [&] { orb::CallByName(object, u"Reset"_s, InvokeKind::Method); }),
                 error);
    }
};

QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
