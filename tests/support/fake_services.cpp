/*
 * Sets up the fake user and object services for one test. The constructor gives the user fake an
 * answer granting every right, clears the thread's component state, registers the providers, then
 * registers factories for both ProgIDs that hand out the same shared fakes and count each
 * creation. The destructor clears the state again and removes both registrations.
 */
#include "support/fake_services.h"

#include "automation/object_factory.h"
#include "component/component_state.h"
#include "component/prog_ids.h"
#include "providers/register_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::test {

Answer answerRights(const OperatorRights& rights) {
    return [rights](QList<Variant>&) { return Variant(OperatorRightsRow(rights)); };
}

OperatorRights AllRights() {
    OperatorRights rights;
    rights.manageUsers = rights.authorizeUsers = true;
    rights.changesUserRightsEntries = rights.changeUser = true;
    return rights;
}

FakeServices::FakeServices() {
    user->answer(u"GetOperatorRights"_s, answerRights(AllRights()));
    // Cleared before anything is registered, so no component state left on this thread by an
    // earlier test carries into this one.
    ReleaseComponentState();
    RegisterProviders();
    // The factories capture this, so the object must outlive every factory call; copying is
    // deleted so no copy shares those captures.
    ObjectFactoryRegistry::registerFactory(progid::UserService, [this] {
        ++userCreations;
        return user;
    });
    ObjectFactoryRegistry::registerFactory(progid::ObjectService, [this] {
        ++objectCreations;
        return object;
    });
}

FakeServices::~FakeServices() {
    ReleaseComponentState();
    ObjectFactoryRegistry::unregisterFactory(progid::UserService);
    ObjectFactoryRegistry::unregisterFactory(progid::ObjectService);
}

}  // namespace orb::test
