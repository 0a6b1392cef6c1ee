/*
 * Tests creating objects by ProgID from registered factories. It covers case-insensitive lookup, a
 * new object from every call, error 429 when there is no factory or the factory fails, and error
 * 13 when the object has the wrong type. It also checks the count of live objects. cleanup
 * unregisters Test.Widget after every test, so each test starts with no factory and registers the
 * one it needs.
 */
#include <QTest>

#include "automation/object_factory.h"
#include "support/error_number.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class Widget : public orb::Object {};
class Other : public orb::Object {};

}  // namespace

class TestObjectFactory : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { orb::ObjectFactoryRegistry::unregisterFactory(u"Test.Widget"_s); }

    void createsANewObjectEachTime() {
        orb::ObjectFactoryRegistry::registerFactory(u"Test.Widget"_s,
                                                    [] { return std::make_shared<Widget>(); });
        const auto first = orb::CreateObject(u"Test.Widget"_s);
        // The lower-case ProgID finds the same factory, and that factory runs again, so the two
        // pointers differ.
        const auto second = orb::CreateObject(u"test.widget"_s);
        QVERIFY(first && second);
        QVERIFY(first != second);
        QVERIFY(orb::CreateObjectAs<Widget>(u"Test.Widget"_s));
    }

    void unregisteredProgIdRaises429NamingIt() {
        try {
            orb::CreateObject(u"Nowhere.Thing"_s);
            QFAIL("created an unregistered object");
        } catch (const orb::AutomationError& error) {
            QCOMPARE(error.number(), 429);
            QVERIFY(error.description().contains(u"Nowhere.Thing"_s));
            QCOMPARE(error.source(), u"Nowhere.Thing"_s);
        }
    }

    void failingFactoryRaises429WithTheCause() {
        orb::ObjectFactoryRegistry::registerFactory(u"Test.Widget"_s, []() -> orb::ObjectPtr {
            // The factory's own error (70) is wrapped: the caller sees 429, and the description
            // names both the ProgID and the factory's text.
            throw orb::AutomationError(70, u"Permission denied"_s);
        });
        try {
            orb::CreateObject(u"Test.Widget"_s);
            QFAIL("a failing factory created an object");
        } catch (const orb::AutomationError& error) {
            QCOMPARE(error.number(), 429);
            QVERIFY(error.description().contains(u"Test.Widget"_s));
            QVERIFY(error.description().contains(u"Permission denied"_s));
        }
        // Registering the same ProgID again replaces the factory. A factory that answers an empty
        // pointer also counts as a failure and raises 429.
        orb::ObjectFactoryRegistry::registerFactory(u"Test.Widget"_s,
                                                    [] { return orb::ObjectPtr(); });
        QCOMPARE(orb::test::ErrorNumberOf([] { orb::CreateObject(u"Test.Widget"_s); }), 429);
    }

    void wrongInterfaceIsATypeMismatch() {
        orb::ObjectFactoryRegistry::registerFactory(u"Test.Widget"_s,
                                                    [] { return std::make_shared<Other>(); });
        // Creation succeeds, but the object is not a Widget, so CreateObjectAs raises 13 rather
        // than 429.
        QCOMPARE(orb::test::ErrorNumberOf([] { orb::CreateObjectAs<Widget>(u"Test.Widget"_s); }),
                 13);
    }

    void liveObjectsAreCounted() {
        // The count is read first because other objects may already be alive. A Widget on the
        // stack counts too, not only objects made by factories.
        const long before = orb::Object::liveObjects();
        {
            Widget widget;
            QCOMPARE(orb::Object::liveObjects(), before + 1);
        }
        QCOMPARE(orb::Object::liveObjects(), before);
    }
};

QTEST_GUILESS_MAIN(TestObjectFactory)
#include "tst_object_factory.moc"
