// update-db: the store's layout brought up to date

#include "host/host_commands.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

int RunUpdateDb(const HostOptions&, CommandSession& session) {
    if (!session.component().UpdateDB()) {
        throw CommandRefused{u"the store answered that it could not be brought up to date"_s};
    }
    session.out << u"the store is up to date\n"_s;
    return kExitOk;
}

}  // namespace orb::host
