#pragma once

#include <QString>

namespace orb {

// The folder of the product's data files, the string catalogues (translations/) and the help
// pages (help/): share/orb-usermgr of the installation this library belongs to, else
// share/orb-usermgr of the build tree it was built in. Found from the library's own file, so
// an installation works wherever it is unpacked.
QString ProductDataFolder();

}  // namespace orb
