#pragma once

// The component's identities. Each was generated once and never changes: hosts and the
// registry find the component by them.

#include <cstdint>

#include <QString>
#include <QUuid>

#include "automation/type_info.h"

namespace orb {

// {78974BF6-F006-4A37-9E4A-2C8F487EC7EE}
inline constexpr QUuid LIBID_ORBUserMgr{0x78974bf6, 0xf006, 0x4a37, 0x9e, 0x4a, 0x2c,
                                        0x8f,       0x48,   0x7e,   0xc7, 0xee};
// {9F4469A8-C492-4198-B001-429D83CF752F}
inline constexpr QUuid CLSID_cUserMgr{0x9f4469a8, 0xc492, 0x4198, 0xb0, 0x01, 0x42,
                                      0x9d,       0x83,   0xcf,   0x75, 0x2f};
// {099CDCAA-C2B8-4A44-986A-56F0F40095B6}
// The interface is _cUserMgr, so its identifier's name has the double underscore.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
inline constexpr QUuid IID__cUserMgr{0x099cdcaa, 0xc2b8, 0x4a44, 0x98, 0x6a, 0x56,
                                     0xf0,       0xf4,   0x00,   0x95, 0xb6};

inline const QString kTypeLibName = QStringLiteral("ORBUserMgr");
inline constexpr uint16_t kTypeLibMajorVersion = 37;
inline constexpr uint16_t kTypeLibMinorVersion = 0;
inline constexpr uint32_t kTypeLibLocale = 0x0409;

inline const QString kClassName = QStringLiteral("cUserMgr");
inline const QString kInterfaceName = QStringLiteral("_cUserMgr");
inline constexpr uint16_t kInterfaceMajorVersion = 1;
inline constexpr uint16_t kInterfaceMinorVersion = 0;
inline const QString kThreadingModel = QStringLiteral("Apartment");

// Member ids of _cUserMgr. They fix the members' identities for callers that bind by id.
namespace dispid {
inline constexpr DispId ShowUserList = 0x60030001;
inline constexpr DispId GetUserPurview = 0x60030002;
inline constexpr DispId DeleteUser = 0x60030003;
inline constexpr DispId GetUsers = 0x60030004;
inline constexpr DispId UpdateUser = 0x60030005;
inline constexpr DispId validateUserPurview = 0x60030006;
inline constexpr DispId UserID = 0x68030000;
inline constexpr DispId NewUser = 0x60030007;
inline constexpr DispId UpdateDB = 0x60030008;
}  // namespace dispid

}  // namespace orb
