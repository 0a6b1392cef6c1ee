/*
 * Declares the help component's interface, which opens a window's help topic and is shared by
 * pointer like other automation objects.
 */
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "automation/object.h"

namespace orb {

// Q7CHMResTool.ClsCHMHelp: opens a window's help topic.
class HelpComponent : public Object {
public:
    virtual void ShowHELP(int32_t topic, int16_t command, const QString& file, int16_t left,
                          int16_t top, int16_t mode) = 0;
};
using HelpComponentPtr = std::shared_ptr<HelpComponent>;

}  // namespace orb
