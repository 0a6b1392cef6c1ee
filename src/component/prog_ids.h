#pragma once

#include <QString>

namespace orb::progid {

inline const QString UserMgr = QStringLiteral("ORBUserMgr.cUserMgr");
inline const QString UserService = QStringLiteral("VTSUsrMgr.cUser");
inline const QString ObjectService = QStringLiteral("VTSUsrMgr.cObject");
// Our utility library's ordered named values, the argument of every write to the services.
inline const QString NamedValues = QStringLiteral("Q7Util.NamedValues");
inline const QString Help = QStringLiteral("Q7CHMResTool.ClsCHMHelp");
// Login-token components; the user dialog only asks whether they can be created.
inline const QString TokenAuthentication = QStringLiteral("Activcard.Authentication");
inline const QString SmartKey = QStringLiteral("CEKey.ClsCEKey");

}  // namespace orb::progid
