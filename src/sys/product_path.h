#pragma once

// Which edition of the product the component is installed in, from the folder the host
// program runs from, with the registry as fallback.

#include <functional>

#include <QString>

#include "automation/variant.h"

namespace orb {

// Edition folder names, after upper-casing, and the shared system folder that may sit in one.
inline const QString kExpressFolder = QStringLiteral("Q7EXPRESS");
inline const QString kStandardFolder = QStringLiteral("Q7STANDARD");
inline const QString kUltimateFolder = QStringLiteral("Q7ULTIMATE");
inline const QString kSystemFolder = QStringLiteral("NVSYSTEM");

// Edition codes.
inline const QString kExpressCode = QStringLiteral("QEE");
inline const QString kStandardCode = QStringLiteral("QSE");
inline const QString kUltimateCode = QStringLiteral("QUE");

// Hosts whose own location says nothing about the installation, so the component's own
// folder is walked instead: our host program, which is how the component is run from the
// build tree, and the system's surrogate host for in-process servers. Compared exactly
// against the upper-cased executable name.
inline const QString kDevelopmentHostName = QStringLiteral("ORB-USERMGR");
inline const QString kSurrogateHostName = QStringLiteral("DLLHOST.EXE");

// Where the product's path is kept when no folder tells it.
inline const QString kProductKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\NORVANE\\NVPRODUCT\\");
inline const QString kProductPathValue = QStringLiteral("Path");

// The facts the edition walk reads. Tests replace them; DefaultProductPathSources gives
// the real ones.
struct ProductPathSources {
    // The running program's file, whole; empty when it cannot be told.
    std::function<QString()> executablePath;
    // The folder of the file the component was loaded from.
    std::function<QString()> ownFolder;
    // One registry value by full key path, value name and default.
    std::function<Variant(const QString& keyPath, const QString& valueName,
                          const Variant& defaultValue)>
        readRegistry;
};

// /proc/self/exe; the folder of the binary this code is linked into (dladdr); the
// registry reader created by its ProgID (Q7Util.RegistryReader) for each read.
ProductPathSources DefaultProductPathSources();

// Replaces this thread's sources (and forgets its kept code, so the next call walks again).
void SetProductPathSources(ProductPathSources sources);

// "QEE", "QSE" or "QUE". Worked out by the first call on a thread that completes and kept
// from then on; errors of the walk reach the caller and leave nothing kept.
QString GetEditionCode();

// Writes the installation folder and the name of the edition folder, "/" between folders.
// When the program's file cannot be told, the walk starts from the folder passed in.
void GetProductPath(QString& strPath, QString& strEdition);

// Drops this thread's kept code and sources, as the end of the thread does.
void ReleaseProductPathState();

}  // namespace orb
