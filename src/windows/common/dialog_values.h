#pragma once

// The public values the user list window sets on its dialogs before showing them and reads
// from them afterwards.

#include <cstdint>

#include <QString>

#include "windows/common/form_base.h"

namespace orb {

class UserInfoDialogBase : public FormBase {
    Q_OBJECT

public:
    using FormBase::FormBase;

    int32_t lEditFlag = 0;  // 1 adds a user; any other value edits lUserID
    int32_t lUserID = 0;
    bool bResult = false;  // True after a successful save
    QString UserName;      // after a successful add: the new user's trimmed name
};

class WarrantDialogBase : public FormBase {
    Q_OBJECT

public:
    using FormBase::FormBase;

    int32_t lUserID = 0;
};

}  // namespace orb
