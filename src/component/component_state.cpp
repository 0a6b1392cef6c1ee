/*
 * Keeps per-thread component data, namely the current user id and lazily created services, in a
 * thread_local struct, plus one process-wide server sign-in guarded by a mutex. Services are
 * created on first request and reused afterwards. The user service is rebound to the current user
 * on every fetch.
 */
#include "component/component_state.h"

#include <mutex>

#include "automation/object_factory.h"
#include "component/prog_ids.h"

namespace orb {

namespace {

struct ComponentState {
    int32_t currentUserID = 0;
    UserServicePtr userService;
    ObjectServicePtr objectService;
};

ComponentState& state() {
    thread_local ComponentState instance;
    return instance;
}

template <class Service>
std::shared_ptr<Service> sharedService(std::shared_ptr<Service>& stored, const QString& progId) {
    if (!stored) {
        stored = CreateObjectAs<Service>(progId);
    }
    return stored;
}

}  // namespace

int32_t CurrentUserID() { return state().currentUserID; }

void SetCurrentUserID(int32_t lUserID) { state().currentUserID = lUserID; }

UserServicePtr GetUserService() {
    UserServicePtr service = sharedService(state().userService, progid::UserService);
    // Rebinding on each call means a UserID set after the service was created still takes effect
    // on the next call.
    service->BindOperator(state().currentUserID);
    return service;
}

ObjectServicePtr GetObjectService() {
    return sharedService(state().objectService, progid::ObjectService);
}

OperatorRights AskOperatorRights(int32_t targetUserID) {
    return ReadOperatorRights(GetUserService()->GetOperatorRights(targetUserID));
}

namespace {

std::mutex serverSignInMutex;
ServerSignIn& serverSignIn() {
    static ServerSignIn signIn;
    return signIn;
}

}  // namespace

void SetServerSignIn(const ServerSignIn& signIn) {
    const std::lock_guard lock(serverSignInMutex);
    serverSignIn() = signIn;
}

ServerSignIn CurrentServerSignIn() {
    const std::lock_guard lock(serverSignInMutex);
    return serverSignIn();
}

// Assigning a fresh struct drops this thread's service references and resets the user to 0; the
// process-wide server sign-in is left as it is.
void ReleaseComponentState() { state() = ComponentState{}; }

}  // namespace orb
