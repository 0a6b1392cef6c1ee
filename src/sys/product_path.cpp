#include "sys/product_path.h"

#include <dlfcn.h>
#include <optional>

#include <QFile>
#include <QFileInfo>

#include "automation/object_factory.h"
#include "sys/registry_reader.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

struct ProductPathState {
    QString keptCode;
    std::optional<ProductPathSources> sources;
};

ProductPathState& state() {
    thread_local ProductPathState instance;
    return instance;
}

const ProductPathSources& sources() {
    ProductPathState& current = state();
    if (!current.sources) {
        current.sources = DefaultProductPathSources();
    }
    return *current.sources;
}

// The link names the running program's file in full, however long its path.
QString runningExecutable() { return QFile::symLinkTarget(u"/proc/self/exe"_s); }

// Any object of this binary will do to ask the dynamic loader which file holds it.
const char kLocationAnchor = 0;

QString ownBinaryFolder() {
    Dl_info info{};
    if (dladdr(&kLocationAnchor, &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] == '/') {
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    }
    // Linked into the program itself: the loader may report it by its start-up name only.
    return QFileInfo(runningExecutable()).absolutePath();
}

bool isEditionFolder(const QString& name) {
    return name == kStandardFolder || name == kExpressFolder || name == kUltimateFolder;
}

}  // namespace

ProductPathSources DefaultProductPathSources() {
    return ProductPathSources{
        runningExecutable,
        ownBinaryFolder,
        [](const QString& keyPath, const QString& valueName, const Variant& defaultValue) {
            return CreateObjectAs<RegistryReader>(progid::RegistryReader)
                ->ReadValue(keyPath, valueName, defaultValue);
        },
    };
}

void SetProductPathSources(ProductPathSources sources) {
    state() = ProductPathState{{}, std::move(sources)};
}

void GetProductPath(QString& strPath, QString& strEdition) {
    const ProductPathSources& from = sources();

    // The host's folder and name, upper-cased.
    QString executableName;
    if (const QString executable = from.executablePath(); !executable.isEmpty()) {
        const QString upper = executable.toUpper();
        const qsizetype slash = upper.lastIndexOf(u'/');
        strPath = slash >= 0 ? upper.left(slash) : QString();
        executableName = upper.mid(slash + 1);
    }

    // Such a host lives elsewhere; the component's own folder is in the installation.
    if (executableName == kDevelopmentHostName || executableName == kSurrogateHostName) {
        strPath = from.ownFolder().toUpper();
    }

    // The nearest edition folder up the chain; a system folder names its parent instead.
    for (qsizetype slash = strPath.lastIndexOf(u'/'); slash >= 0;
         slash = strPath.lastIndexOf(u'/')) {
        const QString name = strPath.mid(slash + 1);
        if (isEditionFolder(name)) {
            strEdition = name;
            return;
        }
        strPath = strPath.left(slash);
        if (name == kSystemFolder) {
            strEdition = strPath.mid(strPath.lastIndexOf(u'/') + 1);
            return;
        }
    }

    // No folder told: the registry's path as it stands, else the component's own folder.
    strPath = CStr(from.readRegistry(kProductKey, kProductPathValue, Variant(QString())));
    if (strPath.isEmpty()) {
        strPath = from.ownFolder().toUpper();
    }
    strEdition = kUltimateFolder;
}

QString GetEditionCode() {
    ProductPathState& current = state();
    if (current.keptCode.isEmpty()) {
        QString path;
        QString edition;
        GetProductPath(path, edition);
        const QString name = edition.toUpper();
        if (name == kExpressFolder) {
            current.keptCode = kExpressCode;
        } else if (name == kStandardFolder) {
            current.keptCode = kStandardCode;
        } else {
            current.keptCode = kUltimateCode;
        }
    }
    return current.keptCode;
}

void ReleaseProductPathState() { state() = ProductPathState{}; }

}  // namespace orb
