// cUserMgr called by name and by member id, the way scripts and late-bound hosts call it:
// created by ProgID from a registration in the test's own registry, with the user service
// faked in the process. This program does not link the component.

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include "automation/dispatch.h"
#include "automation/inproc_server.h"
#include "automation/object_factory.h"
#include "component/server_test_support.h"
#include "support/error_number.h"
#include "support/memory_recordset.h"
#include "support/plain_named_values.h"
#include "support/recording_services.h"

using namespace Qt::Literals::StringLiterals;
using orb::DeclaredType;
using orb::InvokeKind;
using orb::Variant;

namespace {

// ProgID under which the component registers cUserMgr; creating by it works only after the
// registration in initTestCase.
const QString kProgId = u"ORBUserMgr.cUserMgr"_s;

// One expected parameter of the type information. An optional parameter may still have no default,
// as lAcctID shows.
struct ExpectedParam {
    QString name;
    DeclaredType type;
    bool optional;
    std::optional<Variant> defaultValue;
};

// Copies the fields in ParamInfo's order so a row can build the expected MemberInfo.
orb::ParamInfo param(const ExpectedParam& expected) {
    return {expected.name, expected.type, expected.optional, expected.defaultValue};
}

// Closes each top-level window as soon as it is shown, the way a person would with the close
// box, and remembers which windows were shown.
class WindowCloser : public QObject {
public:
    // objectName of each window seen being shown, in the order they appeared.
    QStringList shown;

    // The close is queued instead of done inside the Show event, so it runs once control returns
    // to the event loop. Returning false lets every event reach its target as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget != nullptr && widget->isWindow()) {
            shown << widget->objectName();
            QMetaObject::invokeMethod(
                widget, [window = QPointer<QWidget>(widget)] { window->close(); },
                Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace

// Reaches the component only through its dispatch interface after loading it from the
// registration. The fake user service is registered under VTSUsrMgr.cUser before cUserMgr is
// created, so the component picks it up.
class TestUserMgrByName : public QObject {
    Q_OBJECT

private:
    // Keeps ORB_SETTINGS_DIR on the temporary folder for the whole run; reset in cleanupTestCase.
    std::unique_ptr<orb::test::TemporaryRegistry> m_registry;
    // The component keeps the user service it created for the thread, so one fake serves
    // every test.
    std::shared_ptr<orb::test::CallLog> m_log = std::make_shared<orb::test::CallLog>();
    std::shared_ptr<orb::test::RecordingUserService> m_service =
        std::make_shared<orb::test::RecordingUserService>(m_log);
    // m_mgr and m_object hold the same object, one as Dispatch for Invoke and type information,
    // one as ObjectPtr for CallByName. The last test drops both.
    std::shared_ptr<orb::Dispatch> m_mgr;
    orb::ObjectPtr m_object;

private slots:
    void initTestCase() {
        m_registry = std::make_unique<orb::test::TemporaryRegistry>();
        QString error;
        // Writes the component's registration into the temporary registry, which CreateObject
        // below reads.
        QCOMPARE(orb::RegisterInprocServer(orb::test::ComponentLibraryPath(), false, &error),
                 orb::S_OK);
        // The ProgID has no in-process factory, so CreateObject must reach the component through
        // the registration rather than through code linked here.
        QVERIFY(!orb::ObjectFactoryRegistry::isRegistered(kProgId));
        // Every creation of VTSUsrMgr.cUser yields the one recording service, so the service the
        // component keeps for the thread is always m_service.
        orb::ObjectFactoryRegistry::registerFactory(u"VTSUsrMgr.cUser"_s,
                                                    [service = m_service] { return service; });
        m_object = orb::CreateObject(kProgId);
        m_mgr = std::dynamic_pointer_cast<orb::Dispatch>(m_object);
        QVERIFY(m_mgr);
    }

    void cleanupTestCase() {
        orb::ObjectFactoryRegistry::unregisterFactory(u"VTSUsrMgr.cUser"_s);
        m_registry.reset();
    }

    // Runs before each test function. The component keeps one service for the thread, so the log
    // and answers are cleared here to keep rows independent.
    void init() {
        m_log->clear();
        m_service->clearAnswers();
    }

    // Members come in table order, not by name or id: UserID sits seventh, between
    // validateUserPurview and NewUser.
    void typeInformationListsTheMembersInTableOrder() {
        QStringList names;
        for (const orb::MemberInfo& member : m_mgr->GetTypeInfo().members) {
            names << member.name;
        }
        QCOMPARE(names, (QStringList{u"ShowUserList"_s, u"GetUserPurview"_s, u"DeleteUser"_s,
                                     u"GetUsers"_s, u"UpdateUser"_s, u"validateUserPurview"_s,
                                     u"UserID"_s, u"NewUser"_s, u"UpdateDB"_s}));
        QCOMPARE(m_mgr->GetTypeInfo().name, u"_cUserMgr"_s);
        QCOMPARE(m_mgr->GetTypeInfo().iid,
                 QUuid::fromString(u"{099CDCAA-C2B8-4A44-986A-56F0F40095B6}"_s));
    }

    // Each row gives a member's position, id, name, invoke kind, parameters and declared result.
    // lObjectID defaults to Long 0, lAcctID is optional with no default, and GetUsers' name
    // defaults to an empty string.
    void typeInformationDescribesEachMember_data() {
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<orb::MemberInfo>("expected");
        const auto row = [](qsizetype position, orb::DispId id, const QString& name,
                            InvokeKind kind, const QList<ExpectedParam>& params,
                            DeclaredType result) {
            QList<orb::ParamInfo> infos;
            for (const ExpectedParam& expected : params) {
                infos << param(expected);
            }
            QTest::newRow(qPrintable(name))
                << position << orb::MemberInfo{id, name, kind, infos, result};
        };
        using T = DeclaredType;
        const Variant zero(int32_t{0});
        row(0, 0x60030001, u"ShowUserList"_s, InvokeKind::Method, {}, T::None);
        row(1, 0x60030002, u"GetUserPurview"_s, InvokeKind::Method,
            {{u"lUserID"_s, T::Long, false, {}},
             {u"lObjectID"_s, T::Long, true, zero},
             {u"lAcctID"_s, T::Long, true, std::nullopt}},
            T::Object);
        row(2, 0x60030003, u"DeleteUser"_s, InvokeKind::Method,
            {{u"lUserID"_s, T::Long, false, {}}}, T::Boolean);
        row(3, 0x60030004, u"GetUsers"_s, InvokeKind::Method,
            {{u"lUserID"_s, T::Long, true, zero},
             {u"strUserName"_s, T::String, true, Variant(u""_s)}},
            T::Object);
        row(4, 0x60030005, u"UpdateUser"_s, InvokeKind::Method,
            {{u"oUserInfo"_s, T::Object, false, {}}}, T::Integer);
        row(5, 0x60030006, u"validateUserPurview"_s, InvokeKind::Method,
            {{u"lUserID"_s, T::Long, false, {}},
             {u"lObjectID"_s, T::Long, false, {}},
             {u"lAccessMask"_s, T::Variant, false, {}}},
            T::Boolean);
        row(6, 0x68030000, u"UserID"_s, InvokeKind::PropertyPut,
            {{u"lUserID"_s, T::Long, false, {}}}, T::None);
        row(7, 0x60030007, u"NewUser"_s, InvokeKind::Method,
            {{u"oUserInfo"_s, T::Object, false, {}}}, T::Integer);
        row(8, 0x60030008, u"UpdateDB"_s, InvokeKind::Method, {}, T::Boolean);
    }

    void typeInformationDescribesEachMember() {
        QFETCH(qsizetype, position);
        QFETCH(orb::MemberInfo, expected);
        const orb::MemberInfo& member = m_mgr->GetTypeInfo().members.at(position);
        QCOMPARE(member.memberId, expected.memberId);
        QCOMPARE(member.kind, expected.kind);
        QCOMPARE(member.result, expected.result);
        QCOMPARE(member.params.size(), expected.params.size());
        for (qsizetype i = 0; i < member.params.size(); ++i) {
            QCOMPARE(member.params[i].name, expected.params[i].name);
            QCOMPARE(member.params[i].type, expected.params[i].type);
            QCOMPARE(member.params[i].optional, expected.params[i].optional);
            // Compares the optionals themselves, so no default and a default of Empty count as
            // different.
            QVERIFY(member.params[i].defaultValue == expected.params[i].defaultValue);
        }
        // The name must also lead back to the same id through GetIDsOfNames.
        QCOMPARE(m_mgr->GetIDsOfNames(expected.name), expected.memberId);
    }

    // The library must hold exactly two entries, in this order: the dual, hidden, nonextensible
    // interface, and the creatable class whose default interface is that same interface id.
    void typeLibraryHoldsTheInterfaceAndTheClass() {
        const orb::TypeLibInfo* library = m_mgr->GetContainingTypeLib();
        QVERIFY(library);
        QCOMPARE(library->name, u"ORBUserMgr"_s);
        QCOMPARE(library->libId, QUuid::fromString(u"{78974BF6-F006-4A37-9E4A-2C8F487EC7EE}"_s));
        QCOMPARE(library->majorVersion, 37);
        QCOMPARE(library->minorVersion, 0);
        QCOMPARE(library->localeId, 0x0409u);
        QCOMPARE(library->importedLibraries, QStringList{u"stdole"_s});

        const QUuid interfaceId = m_mgr->GetTypeInfo().iid;
        orb::TypeEntry theInterface;
        theInterface.kind = orb::TypeKind::Interface;
        theInterface.name = u"_cUserMgr"_s;
        theInterface.guid = interfaceId;
        theInterface.majorVersion = 1;
        theInterface.dual = theInterface.hidden = theInterface.nonExtensible = true;
        theInterface.oleAutomation = true;
        orb::TypeEntry theClass;
        theClass.kind = orb::TypeKind::CoClass;
        theClass.name = u"cUserMgr"_s;
        theClass.guid = QUuid::fromString(u"{9F4469A8-C492-4198-B001-429D83CF752F}"_s);
        theClass.creatable = true;
        theClass.defaultInterface = interfaceId;
        QVERIFY(library->entries == (QList<orb::TypeEntry>{theInterface, theClass}));
    }

    void namesMatchWhateverTheirCase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<orb::DispId>("memberId");
        // GetIDsOfNames ignores case, so "getusers" and "uPdAtEdB" resolve to the ids of the
        // declared spellings.
        QTest::newRow("as declared") << u"validateUserPurview"_s << 0x60030006;
        QTest::newRow("lower case") << u"getusers"_s << 0x60030004;
        QTest::newRow("upper case") << u"USERID"_s << 0x68030000;
        QTest::newRow("mixed") << u"uPdAtEdB"_s << 0x60030008;
    }

    void namesMatchWhateverTheirCase() {
        QFETCH(QString, name);
        QFETCH(orb::DispId, memberId);
        QCOMPARE(m_mgr->GetIDsOfNames(name), memberId);
    }

    // Each call runs twice, by name through CallByName and by id through Invoke, with the same
    // expected service calls and result.
    void membersForwardToTheUserServiceByNameAndById_data() {
        QTest::addColumn<bool>("byId");
        QTest::addColumn<QString>("member");
        QTest::addColumn<orb::DispId>("memberId");
        QTest::addColumn<QList<Variant>>("arguments");
        QTest::addColumn<Variant>("answer");
        QTest::addColumn<QList<orb::test::RecordedCall>>("expectedCalls");
        QTest::addColumn<Variant>("expectedResult");

        // One recordset serves as the answer of both GetUserPurview and GetUsers; the result must
        // be that same recordset.
        const auto users = std::make_shared<orb::test::MemoryRecordset>(
            QList<QHash<QString, Variant>>{{{u"FUserID"_s, Variant(int32_t{1})}}});
        const auto info = std::make_shared<orb::test::PlainNamedValues>();
        const Variant rs(users);
        const Variant nv(info);
        // Arguments are converted to the declared types before forwarding: the text "3" reaches
        // GetUsers as Long 3. Answers are converted too: DeleteUser's -1 becomes True,
        // UpdateUser's "0" becomes Integer 0, and UpdateDB's "False" becomes false.
        const auto i32 = [](int32_t value) { return Variant(value); };
        // validateUserPurview's row sets a True answer yet expects False and no logged call: the
        // service is never asked.
        for (const bool byId : {false, true}) {
            // Appending " by id" or " by name" keeps the two passes' row names distinct. The
            // pointer lets the caller stream the row's data into the new row.
            const auto row = [byId](const char* name) {
                return &QTest::newRow(qPrintable(
                    u"%1 by %2"_s.arg(QLatin1StringView(name), byId ? u"id"_s : u"name"_s)));
            };
            *row("GetUserPurview(5, 2, 99)")
                << byId << u"GetUserPurview"_s << 0x60030002
                << QList<Variant>{i32(5), i32(2), i32(99)} << rs
                << QList<orb::test::RecordedCall>{{u"GetUserPurview"_s, {i32(5), i32(2)}}} << rs;
            *row("GetUserPurview(5)")
                << byId << u"GetUserPurview"_s << 0x60030002 << QList<Variant>{i32(5)} << rs
                << QList<orb::test::RecordedCall>{{u"GetUserPurview"_s, {i32(5), i32(0)}}} << rs;
            *row("GetUsers()") << byId << u"GetUsers"_s << 0x60030004 << QList<Variant>{} << rs
                               << QList<orb::test::RecordedCall>{{u"GetUsers"_s,
                                                                  {i32(0), Variant(u""_s)}}}
                               << rs;
            *row("GetUsers(\"3\", \"ann\")")
                << byId << u"GetUsers"_s << 0x60030004
                << QList<Variant>{Variant(u"3"_s), Variant(u"ann"_s)} << Variant(users)
                << QList<orb::test::RecordedCall>{{u"GetUsers"_s, {i32(3), Variant(u"ann"_s)}}}
                << rs;
            *row("DeleteUser(4)") << byId << u"DeleteUser"_s << 0x60030003 << QList<Variant>{i32(4)}
                                  << Variant(int16_t{-1})
                                  << QList<orb::test::RecordedCall>{{u"DeleteUser"_s, {i32(4)}}}
                                  << Variant(true);
            *row("UpdateUser(info)")
                << byId << u"UpdateUser"_s << 0x60030005 << QList<Variant>{nv} << Variant(u"0"_s)
                << QList<orb::test::RecordedCall>{{u"UpdateUser"_s, {nv}}} << Variant(int16_t{0});
            *row("NewUser(info)") << byId << u"NewUser"_s << 0x60030007 << QList<Variant>{nv}
                                  << i32(12) << QList<orb::test::RecordedCall>{{u"NewUser"_s, {nv}}}
                                  << Variant(int16_t{12});
            *row("UpdateDB()") << byId << u"UpdateDB"_s << 0x60030008 << QList<Variant>{}
                               << Variant(u"False"_s)
                               << QList<orb::test::RecordedCall>{{u"UpdateDB"_s, {}}}
                               << Variant(false);
            *row("validateUserPurview(1, 1, 65535)")
                << byId << u"validateUserPurview"_s << 0x60030006
                << QList<Variant>{i32(1), i32(1), i32(65535)} << Variant(true)
                << QList<orb::test::RecordedCall>{} << Variant(false);
        }
    }

    void membersForwardToTheUserServiceByNameAndById() {
        QFETCH(bool, byId);
        QFETCH(QString, member);
        QFETCH(orb::DispId, memberId);
        QFETCH(QList<Variant>, arguments);
        QFETCH(Variant, answer);
        QFETCH(QList<orb::test::RecordedCall>, expectedCalls);
        QFETCH(Variant, expectedResult);
        // The answer is set even for rows where no call is expected, so an answer that is ignored
        // is really ignored.
        m_service->answer(member, orb::test::answerWith(answer));
        const Variant result =
            byId ? m_mgr->Invoke(memberId, InvokeKind::Method, arguments)
                 : orb::CallByName(m_object, member, InvokeKind::Method, arguments);
        // Variants are checked with == inside QVERIFY, as is the list of recorded calls.
        QVERIFY(result == expectedResult);
        QVERIFY(m_log->calls() == expectedCalls);
    }

    // Each row is refused before the service is reached. Reading UserID fails because it is
    // put-only. Text that is no number fails for a Long, and 3e10 lies beyond a Long's roughly
    // 2.1e9 limit. A plain integer or a recordset fails where a named-values object is declared.
    void refusedCallsRaiseTheRuntimesErrors_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<InvokeKind>("kind");
        QTest::addColumn<QList<Variant>>("arguments");
        QTest::addColumn<int>("error");
        const Variant recordset(
            std::make_shared<orb::test::MemoryRecordset>(QList<QHash<QString, Variant>>{}));
        QTest::newRow("an unknown name")
            << u"DeleteUsers"_s << InvokeKind::Method << QList<Variant>{} << 438;
        QTest::newRow("reading UserID")
            << u"UserID"_s << InvokeKind::PropertyGet << QList<Variant>{} << 438;
        QTest::newRow("a method as a property put")
            << u"UpdateDB"_s << InvokeKind::PropertyPut << QList<Variant>{Variant(true)} << 438;
        QTest::newRow("a required argument left out")
            << u"DeleteUser"_s << InvokeKind::Method << QList<Variant>{} << 449;
        QTest::newRow("too many arguments")
            << u"DeleteUser"_s << InvokeKind::Method
            << QList<Variant>{Variant(int32_t{1}), Variant(int32_t{2})} << 450;
        QTest::newRow("no number for a Long")
            << u"GetUsers"_s << InvokeKind::Method << QList<Variant>{Variant(u"ann"_s)} << 13;
        QTest::newRow("a Long out of range")
            << u"DeleteUser"_s << InvokeKind::Method << QList<Variant>{Variant(3e10)} << 6;
        QTest::newRow("no object for oUserInfo")
            << u"NewUser"_s << InvokeKind::Method << QList<Variant>{Variant(int32_t{1})} << 13;
        QTest::newRow("another object for oUserInfo")
            << u"UpdateUser"_s << InvokeKind::Method << QList<Variant>{recordset} << 13;
    }

    void refusedCallsRaiseTheRuntimesErrors() {
        QFETCH(QString, member);
        QFETCH(InvokeKind, kind);
        QFETCH(QList<Variant>, arguments);
        QFETCH(int, error);
        QCOMPARE(
            orb::test::ErrorNumberOf([&] { orb::CallByName(m_object, member, kind, arguments); }),
            error);
        // The empty log shows that each refusal came before any forwarding.
        QVERIFY(m_log->calls().isEmpty());
    }

    // Here the arguments pass and the service is called, but its answer cannot become the declared
    // result: 40000 is above an Integer's 32767, and "perhaps" is no Boolean.
    void serviceAnswersThatDoNotFitTheResultFailTheCall_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<Variant>("argument");
        QTest::addColumn<Variant>("answer");
        QTest::addColumn<int>("error");
        QTest::newRow("NewUser above 32767")
            << u"NewUser"_s << Variant(std::make_shared<orb::test::PlainNamedValues>())
            << Variant(int32_t{40000}) << 6;
        QTest::newRow("DeleteUser not a Boolean")
            << u"DeleteUser"_s << Variant(int32_t{3}) << Variant(u"perhaps"_s) << 13;
    }

    void serviceAnswersThatDoNotFitTheResultFailTheCall() {
        QFETCH(QString, member);
        QFETCH(Variant, argument);
        QFETCH(Variant, answer);
        QFETCH(int, error);
        m_service->answer(member, orb::test::answerWith(answer));
        QCOMPARE(orb::test::ErrorNumberOf(
                     [&] { orb::CallByName(m_object, member, InvokeKind::Method, {argument}); }),
                 error);
        // Exactly one logged call shows the error was raised after the service answered.
        QCOMPARE(m_log->calls().size(), 1);
    }

    void userIdPutHoldsForTheWindowShowUserListOpens_data() {
        QTest::addColumn<int32_t>("userId");
        QTest::addColumn<QList<orb::test::RecordedCall>>("expectedCalls");
        const orb::test::RecordedCall listed{u"GetUsers"_s, {Variant(int32_t{0}), Variant(u""_s)}};
        // The list asks what the operator may do; the service knows whom it asks for by the
        // operator the component bound, never by an argument.
        const orb::test::RecordedCall rights{u"GetOperatorRights"_s, {Variant(int32_t{0})}};
        // The expected calls are the same for an operator and for the administrator, so only
        // boundOperator tells the two rows apart.
        QTest::newRow("an operator")
            << int32_t{7} << QList<orb::test::RecordedCall>{listed, rights};
        QTest::newRow("the administrator")
            << int32_t{1} << QList<orb::test::RecordedCall>{listed, rights};
    }

    void userIdPutHoldsForTheWindowShowUserListOpens() {
        QFETCH(int32_t, userId);
        QFETCH(QList<orb::test::RecordedCall>, expectedCalls);
        orb::CallByName(m_object, u"UserID"_s, InvokeKind::PropertyPut, {Variant(userId)});
        // The put alone calls nothing: the ID is kept until the window's service calls need it.
        QVERIFY(m_log->calls().isEmpty());
        // One user row for the list window to show.
        m_service->answer(
            u"GetUsers"_s,
            orb::test::answerWith(Variant(std::make_shared<orb::test::MemoryRecordset>(
                QList<QHash<QString, Variant>>{{{u"FUserID"_s, Variant(int32_t{7})},
                                                {u"FName"_s, Variant(u"ann"_s)},
                                                {u"FType"_s, Variant(u"u"_s)},
                                                {u"FDescription"_s, Variant(u""_s)}}}))));

        // The filter is on the application only for the length of the call, so every window shown
        // during ShowUserList is recorded and then closed.
        WindowCloser closer;
        qApp->installEventFilter(&closer);
        const Variant result = m_mgr->Invoke(0x60030001, InvokeKind::Method, {});
        qApp->removeEventFilter(&closer);
        // ShowUserList declares no result, so Invoke gives Empty.
        QVERIFY(result.isEmpty());
        QCOMPARE(closer.shown, QStringList{u"frmUser"_s});
        QVERIFY(m_log->calls() == expectedCalls);
        // The component must have bound the put user ID on the service as its operator.
        QCOMPARE(m_service->boundOperator(), userId);
    }

    // DllCanUnloadNow answers S_FALSE while an object of the library is held and S_OK once both
    // references are gone. QtTest runs slots in declaration order, so this test comes last because
    // it drops m_mgr and m_object, which earlier tests use.
    void droppingTheLastObjectLetsTheLibraryUnload() {
        QString error;
        const auto server = orb::LoadInprocServer(orb::test::ComponentLibraryPath(), &error);
        QVERIFY2(server, qPrintable(error));
        QCOMPARE(server->DllCanUnloadNow(), orb::S_FALSE);
        m_mgr.reset();
        m_object.reset();
        QCOMPARE(server->DllCanUnloadNow(), orb::S_OK);
    }
};

// QTEST_MAIN is used because ShowUserList opens a widget window, which needs a QApplication.
QTEST_MAIN(TestUserMgrByName)
#include "tst_usermgr_by_name.moc"
