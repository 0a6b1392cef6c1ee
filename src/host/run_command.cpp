// Runs the command the table names, with what it needs, and turns every refusal into one
// line on standard error.

#include "automation/runtime_error.h"
#include "host/command_table.h"
#include "host/host_commands.h"
#include "i18n/language.h"
#include "store/audit_trail.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

int RunCommand(const HostOptions& options, QTextStream& out, QTextStream& err, QIODevice& in) {
    const CommandRow* command = FindCommand(options.command);
    if (command == nullptr) {
        err << u"orb-usermgr: unknown command '%1'\n"_s.arg(options.command);
        return kExitUsage;
    }
    // These read or write the store itself rather than through the services: where the store
    // is, not through a server.
    static const QStringList kStoreCommands{u"copy-store"_s};
    if (!options.server.isEmpty() && kStoreCommands.contains(command->name)) {
        err << u"orb-usermgr: %1 works on the store itself, not through a server: run it on "
               u"the server's machine with --store\n"_s.arg(command->name);
        return kExitRefused;
    }
    CommandSession session{out, err, in, nullptr, std::nullopt};
    store::SetAuditSource(u"orb-usermgr "_s + command->name);
    try {
        std::optional<UserMgrClient> mgr;
        if (command->needs == CommandNeeds::Component || command->needs == CommandNeeds::Operator) {
            // As a business application does: the component by ProgID, then who is logged
            // in. update-db changes the layout, not the users: an older store answers nothing
            // else until it is updated, so whoever may write the store may update it.
            mgr.emplace();
            mgr->UserID(options.userID);
            session.mgr = &*mgr;
        }
        if (command->needs == CommandNeeds::Operator) {
            session.op = CheckOperator(options.userID);
        }
        return command->handler(options, session);
    } catch (const CommandRefused& refused) {
        err << u"orb-usermgr: "_s << refused.message << u'\n';
        return refused.status != 0 ? refused.status : command->errorStatus;
    } catch (const AutomationError& error) {
        err << u"orb-usermgr: "_s << GetErrorText(error.description(), u"en"_s) << u'\n';
    }
    return command->errorStatus;
}

}  // namespace orb::host
