#pragma once

#include <QList>
#include <QString>

#include "component/registration/registry_writer.h"

namespace orb {

// The file this library was loaded from, as the dynamic loader names it.
QString ServerModulePath();

// What registering the library at modulePath puts in the registry: the ProgID and its class
// id; the class with its in-process server, threading model, ProgID and type library; the
// interface and its type library; the type library with its version, flags, help folder
// and file (the library itself, which carries the type information).
QList<RegistryEntry> ServerRegistryEntries(const QString& modulePath);

}  // namespace orb
