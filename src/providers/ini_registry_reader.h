#pragma once

#include "sys/registry_reader.h"

namespace orb {

// Q7Util.RegistryReader over registry.conf, the INI files RegistryFilesToRead names (the
// user's before the machine's),
// in which each registry key is a group named by its full path and each value a key:
//
//     [HKEY_LOCAL_MACHINE\SOFTWARE\NORVANE\NVPRODUCT]
//     Path=/opt/norvane/Q7STANDARD
//
// Key paths and value names are matched case-insensitively, as the registry matches them;
// a trailing "\" on the key path is ignored. Values are read as text (put one that holds a
// comma in double quotes). No file, no group or no value: the default.
class IniRegistryReader : public RegistryReader {
public:
    Variant ReadValue(const QString& keyPath, const QString& valueName,
                      const Variant& defaultValue) override;
};

}  // namespace orb
