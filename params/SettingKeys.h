#pragma once

#include "params/FourCharCode.h"
#include "params/ParameterKeys.h"

// Keys with a fixed meaning for parameter sets, setting documents and filters
// (the product's own keys, kKeyFilterMode among them, are in ParameterKeys.h).
constexpr int kKeySettingName = fourCharCode("SEna");
constexpr int kKeySettingCategory = fourCharCode("SEca");
constexpr int kKeySettingDescription = fourCharCode("SEde");
constexpr int kKeyLanguageNames = fourCharCode("SEls");
constexpr int kKeyLanguageCategories = fourCharCode("SElc");
constexpr int kKeyLanguageDescriptions = fourCharCode("SEld");
constexpr int kKeyUserSetting = fourCharCode("SEus");
constexpr int kKeyModified = fourCharCode("SEmo");
constexpr int kKeyCreateNewLayer = fourCharCode("NLnl");
constexpr int kKeyOverallIntensity = fourCharCode("Intn");
constexpr int kKeySuppressFinalRendering = fourCharCode("Vxsf");
constexpr int kKeyInputOrientation = fourCharCode("InOr");

// Type codes of the registry (Qt's variant type numbers).
constexpr int kTypeBool = 1;
constexpr int kTypeInt = 2;
constexpr int kTypeDouble = 6;
constexpr int kTypeLanguageMap = 8;
constexpr int kTypeText = 10;
