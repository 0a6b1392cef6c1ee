/*
 * Counts the library's live objects and the hosts' locks in two atomic counters, which ModuleInUse
 * reads to tell whether the library is still needed. It also arranges for the thread's component,
 * language and product-path state to be freed when the application object ends.
 */
#include "component/registration/module_lifetime.h"

#include <atomic>

#include <QCoreApplication>

#include "component/component_state.h"
#include "i18n/language.h"
#include "sys/product_path.h"

namespace orb {

namespace {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

void releaseThreadState() {
    ReleaseComponentState();
    ReleaseLanguageState();
    ReleaseProductPathState();
}

}  // namespace

ModuleReference::ModuleReference() { ++g_objects; }

// A copy is one more holder, so it counts as well.
ModuleReference::ModuleReference(const ModuleReference&) { ++g_objects; }

ModuleReference::~ModuleReference() { --g_objects; }

void LockModule() { ++g_locks; }

bool UnlockModule() {
    long locks = g_locks.load();
    // The count never drops below zero; a failed exchange reloads locks and tries again.
    while (locks > 0) {
        if (g_locks.compare_exchange_weak(locks, locks - 1)) {
            return true;
        }
    }
    return false;
}

bool ModuleInUse() { return g_objects.load() > 0 || g_locks.load() > 0; }

void ReleaseStateWithApplication() {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    // Removing first keeps the routine in the list once, however many objects are made.
    qRemovePostRoutine(releaseThreadState);
    qAddPostRoutine(releaseThreadState);
}

}  // namespace orb
