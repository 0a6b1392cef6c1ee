#pragma once

#include "component/operator_rights.h"
#include "support/recording_services.h"

namespace orb::test {

// Registers fake services under the services' ProgIDs for the life of a test, counting
// how often each was created; the destructor unregisters them and drops the thread's
// component state. The user service answers that the operator may do everything unless a
// test answers GetOperatorRights otherwise (answerRights).
// An answer to GetOperatorRights.
Answer answerRights(const OperatorRights& rights);
// Everything allowed, as for the administrator.
OperatorRights AllRights();

class FakeServices {
public:
    FakeServices();
    ~FakeServices();
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<RecordingUserService> user = std::make_shared<RecordingUserService>(log);
    std::shared_ptr<RecordingObjectService> object = std::make_shared<RecordingObjectService>(log);
    int userCreations = 0;
    int objectCreations = 0;
};

}  // namespace orb::test
