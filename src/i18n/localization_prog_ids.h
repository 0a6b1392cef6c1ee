#pragma once

#include <QString>

namespace orb::progid {

// The localization components the text lookup creates.
inline const QString LangInfo = QStringLiteral("Q7LangInfo.LangInfo");
inline const QString ResLoader = QStringLiteral("Q7ResLoader.Loader");
inline const QString FrmResLoader = QStringLiteral("FrmRes.FrmResLoader");

}  // namespace orb::progid
