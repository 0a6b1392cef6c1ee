#include "store/register_store.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "automation/object_factory.h"
#include "component/prog_ids.h"
#include "store/cobject.h"
#include "store/cuser.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

// Makes a folder and every missing folder above it, each open to its owner only: the store
// in it holds password hashes.
void makePrivateFolder(const QString& path) {
    QStringList missing;
    for (QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
         !QFileInfo::exists(folder) && folder != QFileInfo(folder).absolutePath();
         folder = QFileInfo(folder).absolutePath()) {
        missing.prepend(folder);
    }
    for (const QString& folder : missing) {
        ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
    }
}

// The location is settled when an object is created, not when the factories are
// registered: the host may name its application in between.
StoreOptions resolved(StoreOptions options) {
    if (options.location.isEmpty()) {
        options.location = DefaultStoreLocation();
        makePrivateFolder(QFileInfo(options.location).absolutePath());
    }
    return options;
}

}  // namespace

QString DefaultStoreLocation() {
    const QString folder =
        QCoreApplication::applicationName().isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  u"/orb-usermgr"_s
            : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder + u"/users.sqlite"_s;
}

void RegisterStoreServices(const QString& location) {
    StoreOptions options;
    options.location = location;
    RegisterStoreServices(options);
}

void RegisterStoreServices(const StoreOptions& options) {
    ObjectFactoryRegistry::registerFactory(
        progid::UserService, [options] { return std::make_shared<cUser>(resolved(options)); });
    ObjectFactoryRegistry::registerFactory(
        progid::ObjectService, [options] { return std::make_shared<cObject>(resolved(options)); });
}

}  // namespace orb::store
