// cUserMgr::ShowUserList lives with the windows so the rest of the component stays free of
// them.

#include "component/cusermgr.h"
#include "windows/user_list/frm_user.h"

namespace orb {

void cUserMgr::ShowUserList() {
    auto window = std::make_unique<frmUser>();
    window->ShowModal();
}

}  // namespace orb
