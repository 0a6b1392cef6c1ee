#pragma once

#include <QString>

namespace orb::progid {

// Login-token components; the dialog only asks whether they can be created.
inline const QString TokenAuthentication = QStringLiteral("Activcard.Authentication");
inline const QString SmartKey = QStringLiteral("CEKey.ClsCEKey");

}  // namespace orb::progid
