#pragma once

#include <QUuid>

namespace orb {

// The identities by which hosts ask an object for an interface, with the values hosts of
// in-process servers use: any interface of the object (every object has it), the one that
// is called by name (Dispatch), and a class factory's.
inline constexpr QUuid IID_IUnknown{0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00,
                                    0x00,       0x00,   0x00,   0x00, 0x46};
inline constexpr QUuid IID_IDispatch{0x00020400, 0x0000, 0x0000, 0xC0, 0x00, 0x00,
                                     0x00,       0x00,   0x00,   0x00, 0x46};
inline constexpr QUuid IID_IClassFactory{0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00,
                                         0x00,       0x00,   0x00,   0x00, 0x46};

}  // namespace orb
