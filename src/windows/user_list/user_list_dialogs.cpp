// The dialogs the user list's commands open, one line each.

#include "windows/user_info/frm_user_info.h"
#include "windows/user_list/frm_user.h"
#include "windows/warrant/frm_warrant.h"

namespace orb {

std::unique_ptr<UserInfoDialogBase> frmUser::newUserInfoDialog() {
    return std::make_unique<frmUserInfo>();
}

std::unique_ptr<WarrantDialogBase> frmUser::newWarrantDialog() {
    return std::make_unique<frmWarrant>();
}

}  // namespace orb
