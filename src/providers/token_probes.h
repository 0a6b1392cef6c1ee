#pragma once

namespace orb {

// Registers Activcard.Authentication and CEKey.ClsCEKey. On this platform the token
// components are not programs of ours: an installation declares one present in the
// registry settings (registry.conf), and only then can an object of it be created:
//
//     [HKEY_LOCAL_MACHINE\SOFTWARE\NORVANE\NVPRODUCT\Tokens]
//     Activcard.Authentication=1
//     CEKey.ClsCEKey=1
//
// Nothing of the object is used; the user dialog only asks whether it can be created.
void RegisterTokenProbes();

}  // namespace orb
