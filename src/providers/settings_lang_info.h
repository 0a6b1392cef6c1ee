#pragma once

#include "i18n/localization_contract.h"

namespace orb {

// Q7LangInfo.LangInfo over the installation's language setting, in this order:
// 1. the environment variable ORB_LANG, when set and not empty (the host's --lang sets it);
// 2. the key Language of language.conf, an INI file found as LocateSettingsFile says:
//        [General]
//        Language=en
// 3. otherwise "chs".
// The value is answered as written; which values count is the caller's matter.
class SettingsLangInfo : public LangInfo {
public:
    QString CurrentLanguage() override;
};

}  // namespace orb
