#pragma once

#include "params/FourCharCode.h"

// Named values of the parameters whose values are codes, grouped by the key
// they belong to (the keys are in ParameterKeys.h and SettingKeys.h), then the
// other codes the program uses as ids and item data keys. Setting files, the
// parameter table's defaults and scene items hold these numbers, so none ever
// changes. Item data keys share one code space with the keys (setting items
// carry kKeyUserSetting too), so they live here, where a clash would show.

// kKeyBokehPreviewDisplayMode, and the render pipeline's display mode.
constexpr int32_t kPreviewDisplayModeFinal = fourCharCode("BKpp"); // the finished look
constexpr int32_t kPreviewDisplayModeDepth = fourCharCode("BKpd"); // the lens blur's depth map

// kKeyGrainFilmFormat: the film size the automatic grain size follows.
constexpr int32_t kGrainFilmFormat135 = fourCharCode("fiF1"); // 135, 24x36 mm
constexpr int32_t kGrainFilmFormat120 = fourCharCode("fiF2"); // 120, 56 mm tall
constexpr int32_t kGrainFilmFormat4x5 = fourCharCode("fiF3"); // 4x5 inches

// kKeyGrainColorSystem: how the strips' dye colours mix.
constexpr int32_t kGrainColorSystemAdditive = fourCharCode("CGad");    // the dyes as the colours they pass
constexpr int32_t kGrainColorSystemSubtractive = fourCharCode("CGsu"); // the dyes as their absorptions

// Window ids: the panels' preset groups keep their disclosure state under it.
constexpr int32_t kPresetGroupDisclosureId = fourCharCode("PRds");

// Data keys of the preset browser's setting items, besides the setting
// document's own keys (kKeyUserSetting, kKeyFilterMode) that they carry too.
constexpr int32_t kSettingDataKey = fourCharCode("seID");       // the setting's key
constexpr int32_t kSettingDataFavourite = fourCharCode("favs"); // marked as a favourite
constexpr int32_t kSettingDataRecent = fourCharCode("recs");    // among the recently used
constexpr int32_t kSettingDataColumn = fourCharCode("kccl");    // the column the layout put it in, -1 hidden

// Data keys of the photo browser's items.
constexpr int32_t kBrowserDataIndex = fourCharCode("inLs");  // the item's place in the laid-out list
constexpr int32_t kBrowserDataFolder = fourCharCode("pFOL"); // the folder heading a thumbnail sits under
