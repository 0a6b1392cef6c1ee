/*
 * Checks, before a command acts, that the operator --user names may act at all, and turns the user
 * service's refusal into a CommandRefused that gives the id and English text.
 */
#include "host/operator_rights.h"

#include "component/component_state.h"
#include "host/command_support.h"
#include "i18n/language.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

void RequireMayAct(int32_t id, const OperatorRights& rights) {
    if (!rights.mayAct()) {
        throw CommandRefused{u"--user %1: "_s.arg(id) +
                             GetErrorText(rights.actingRefusal, u"en"_s)};
    }
}

Operator CheckOperator(int32_t id) {
    Operator op{id, AskOperatorRights()};
    RequireMayAct(id, op.rights);
    return op;
}

}  // namespace orb::host
