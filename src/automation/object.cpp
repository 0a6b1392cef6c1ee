/*
 * Counts live Objects in one process-wide atomic, raised by each constructor, lowered by each
 * destructor.
 */
#include "automation/object.h"

#include <atomic>

namespace orb {

namespace {
std::atomic<long> g_liveObjects{0};
}

Object::Object() { ++g_liveObjects; }

Object::~Object() { --g_liveObjects; }

long Object::liveObjects() { return g_liveObjects.load(); }

}  // namespace orb
