/*
 * Finds the file this library was loaded from and lists the registry values that register the
 * cUserMgr class, its interface and its type library under that path. ServerModulePath asks the
 * dynamic loader which loaded object holds a static of this library. ServerRegistryEntries turns
 * that path into the entries that registering writes and unregistering removes.
 */
#include "component/registration/server_registration.h"

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>

#include "automation/class_registry.h"
#include "component/prog_ids.h"
#include "component/registration/identities.h"

using namespace Qt::Literals::StringLiterals;

namespace orb {

namespace {

// Any object of this library will do to ask the dynamic loader which file holds it.
const char kLocationAnchor = 0;

// The registry spells a type library's version and locale in hexadecimal without a prefix.
QString hex(uint32_t value) { return QString::number(value, 16); }

}  // namespace

QString ServerModulePath() {
    Dl_info info{};
    // dladdr returns 0 when the address lies in no loaded object; the empty string then tells
    // callers that no path is known.
    if (dladdr(&kLocationAnchor, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    // decodeName turns the loader's bytes into text by the local file-name encoding, and
    // absoluteFilePath resolves a relative name against the current directory.
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

QList<RegistryEntry> ServerRegistryEntries(const QString& modulePath) {
    const QString& progId = progid::UserMgr;
    const QString& def = regkey::DefaultValue;
    const QString libId = GuidText(LIBID_ORBUserMgr);
    // Each part is hexadecimal, so a major version of 10 and a minor of 2 would be written "a.2".
    const QString version = hex(kTypeLibMajorVersion) + u'.' + hex(kTypeLibMinorVersion);
    const QString classKey = regkey::Class(CLSID_cUserMgr);
    const QString interfaceKey = regkey::Interface(IID__cUserMgr);
    const QString libraryKey = regkey::TypeLib(LIBID_ORBUserMgr) + u'\\' + version;
    return {
        {regkey::ProgId(progId), def, progId},
        {regkey::ProgId(progId) + u"\\CLSID"_s, def, GuidText(CLSID_cUserMgr)},
        {classKey, def, progId},
        {classKey + u"\\InprocServer32"_s, def, modulePath},
        {classKey + u"\\InprocServer32"_s, u"ThreadingModel"_s, kThreadingModel},
        {classKey + u"\\ProgID"_s, def, progId},
        {classKey + u"\\TypeLib"_s, def, libId},
        {interfaceKey, def, kInterfaceName},
        {interfaceKey + u"\\TypeLib"_s, def, libId},
        {interfaceKey + u"\\TypeLib"_s, u"Version"_s, version},
        {libraryKey, def, kTypeLibName},
        {libraryKey + u"\\FLAGS"_s, def, u"0"_s},
        {libraryKey + u"\\HELPDIR"_s, def, QFileInfo(modulePath).absolutePath()},
        {libraryKey + u'\\' + hex(kTypeLibLocale) + u"\\linux"_s, def, modulePath},
    };
}

}  // namespace orb
