// register, unregister: the component's registration, as an installer writes it

#include "component/registration/register_component.h"
#include "host/host_commands.h"

namespace orb::host {

int RunRegister(const HostOptions&, CommandSession&) { return RegisterComponent(false); }

int RunUnregister(const HostOptions&, CommandSession&) { return RegisterComponent(true); }

}  // namespace orb::host
