// A host that links the component's core and also creates cUserMgr by ProgID, as orb-usermgr
// does, must find one component in its process: the logged-in user the loaded component was
// told is the one the host's windows and commands read, and the host's release reaches what
// the component holds.

#include <dlfcn.h>

#include <QTest>

#include "automation/dispatch.h"
#include "automation/inproc_server.h"
#include "automation/object_factory.h"
#include "component/component_state.h"
#include "component/server_test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kProgId = u"ORBUserMgr.cUserMgr"_s;

// The file the dynamic loader took a function from.
QString fileHolding(void* address) {
    Dl_info info{};
    return dladdr(address, &info) != 0 && info.dli_fname ? QString::fromLocal8Bit(info.dli_fname)
                                                         : QString();
}

}  // namespace

class TestOneCopyPerProcess : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<orb::test::TemporaryRegistry> m_registry;
    orb::ObjectPtr m_mgr;

private slots:
    void initTestCase() {
        m_registry = std::make_unique<orb::test::TemporaryRegistry>();
        QString error;
        QCOMPARE(orb::RegisterInprocServer(orb::test::ComponentLibraryPath(), false, &error),
                 orb::S_OK);
        m_mgr = orb::CreateObject(kProgId);
        QVERIFY(m_mgr);
    }

    void cleanupTestCase() {
        m_mgr.reset();
        orb::ReleaseComponentState();
        m_registry.reset();
    }

    void theLoggedInUserSetThroughTheComponentIsTheHosts() {
        orb::CallByName(m_mgr, u"UserID"_s, orb::InvokeKind::PropertyPut, {int32_t{7}});
        QCOMPARE(orb::CurrentUserID(), 7);
        // A second object of the component shares the thread's state with the first.
        const orb::ObjectPtr second = orb::CreateObject(kProgId);
        orb::CallByName(second, u"UserID"_s, orb::InvokeKind::PropertyPut, {int32_t{3}});
        QCOMPARE(orb::CurrentUserID(), 3);
    }

    void theHostsReleaseClearsWhatTheComponentHolds() {
        orb::CallByName(m_mgr, u"UserID"_s, orb::InvokeKind::PropertyPut, {int32_t{9}});
        orb::ReleaseComponentState();
        QCOMPARE(orb::CurrentUserID(), 0);
    }

    void theStateFunctionsComeFromOneLibrary() {
        // The module and this program both reach the state through the one shared core: the
        // module defines none of it itself.
        void* module =
            dlopen(qPrintable(orb::test::ComponentLibraryPath()), RTLD_NOW | RTLD_NOLOAD);
        QVERIFY(module);
        void* seenByModule = dlsym(module, "_ZN3orb13CurrentUserIDEv");
        dlclose(module);
        QVERIFY(seenByModule);
        QCOMPARE(seenByModule, reinterpret_cast<void*>(&orb::CurrentUserID));
        QVERIFY2(fileHolding(seenByModule).contains(u"liborb-usermgr-core"_s),
                 qPrintable(fileHolding(seenByModule)));
    }
};

QTEST_GUILESS_MAIN(TestOneCopyPerProcess)
#include "tst_one_copy_per_process.moc"
