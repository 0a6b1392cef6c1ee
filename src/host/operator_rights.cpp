#include "host/operator_rights.h"

#include "component/component_state.h"
#include "host/command_support.h"
#include "i18n/language.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::host {

Operator CheckOperator(int32_t id) {
    Operator op{id, AskOperatorRights()};
    if (!op.rights.mayAct()) {
        throw CommandRefused{u"--user %1: "_s.arg(id) +
                             GetErrorText(op.rights.actingRefusal, u"en"_s)};
    }
    return op;
}

}  // namespace orb::host
