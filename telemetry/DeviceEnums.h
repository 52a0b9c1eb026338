/*
 * Numbers the platforms and operating-system versions that rules can name, and registers a text
 * name for each value so that the codec can accept and write either form.
 */
#pragma once
// Enumerations of the device-tier rules. Numbers are part of the JSON
// model form: do not reorder.
#include "engine/core/Reflection.h"

enum class DeviceType { Android = 0, Ios = 1 };

// Any: a rule for every operating-system version.
enum class AndroidOS {
    Any = 0,
    Android_5_0 = 1,
    Android_5_1 = 2,
    Android_6_0 = 3,
    Android_7_0 = 4,
    Android_7_1 = 5,
    Android_8_0 = 6,
    Android_8_1 = 7,
    Android_9_0 = 8,
    // The number is a position in the list, not a version: a rule with "os": 10 means Android 11.
    Android_10 = 9,
    Android_11 = 10,
    Android_12 = 11,
};

enum class IOSOS { Any = 0, IOS_11 = 1, IOS_12 = 2, IOS_13 = 3, IOS_14 = 4, IOS_15 = 5, IOS_16 = 6 };

// A new enumerator needs its entry here too, since the codec looks numbers up among the registered
// entries and refuses one it cannot find.
KB_ENUM(DeviceType, {DeviceType::Android, "Android"}, {DeviceType::Ios, "Ios"});
KB_ENUM(AndroidOS, {AndroidOS::Any, "Any"}, {AndroidOS::Android_5_0, "Android_5_0"},
        {AndroidOS::Android_5_1, "Android_5_1"}, {AndroidOS::Android_6_0, "Android_6_0"},
        {AndroidOS::Android_7_0, "Android_7_0"}, {AndroidOS::Android_7_1, "Android_7_1"},
        {AndroidOS::Android_8_0, "Android_8_0"}, {AndroidOS::Android_8_1, "Android_8_1"},
        {AndroidOS::Android_9_0, "Android_9_0"}, {AndroidOS::Android_10, "Android_10"},
        {AndroidOS::Android_11, "Android_11"}, {AndroidOS::Android_12, "Android_12"});
KB_ENUM(IOSOS, {IOSOS::Any, "Any"}, {IOSOS::IOS_11, "IOS_11"}, {IOSOS::IOS_12, "IOS_12"}, {IOSOS::IOS_13, "IOS_13"},
        {IOSOS::IOS_14, "IOS_14"}, {IOSOS::IOS_15, "IOS_15"}, {IOSOS::IOS_16, "IOS_16"});
