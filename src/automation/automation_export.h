/*
 * Gives automation symbols default visibility, in the library's own build and elsewhere.
 */
#pragma once

#if defined(ORB_AUTOMATION_BUILD)
#define ORB_AUTOMATION_EXPORT __attribute__((visibility("default")))
#else
#define ORB_AUTOMATION_EXPORT __attribute__((visibility("default")))
#endif
