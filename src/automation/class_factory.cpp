#include "automation/class_factory.h"

namespace orb {

// Out of line, so the interface's type information lives in this library and is the same in
// every library that asks for it.
ClassFactory::~ClassFactory() = default;

}  // namespace orb
