#include "sys/data_folder.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

// Any object of this library will do to ask the dynamic loader which file holds it.
const char kLocationAnchor = 0;

QString libraryFolder() {
    Dl_info info{};
    if (dladdr(&kLocationAnchor, &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] == '/') {
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    }
    return QFileInfo(QFile::symLinkTarget(u"/proc/self/exe"_s)).absolutePath();
}

}  // namespace

QString ProductDataFolder() {
    const QDir library(libraryFolder());
    // Installed: the relative path from the library folder to the data folder. A build tree
    // keeps the libraries in bin/ and the data in share/orb-usermgr/ beside it.
    const QString installed = library.filePath(QStringLiteral(ORB_DATA_FROM_LIBDIR));
    const QString built = library.filePath(u"../share/orb-usermgr"_s);
    for (const QString& candidate : {installed, built}) {
        if (QFileInfo(candidate).isDir()) {
            return QDir::cleanPath(candidate);
        }
    }
    return QDir::cleanPath(installed);
}

}  // namespace orb
