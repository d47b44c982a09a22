/*
 * Declares functions that put typed values into an action descriptor and get them back by a 32-bit
 * key. Their 32-bit return value is kept apart from the data, which the getters hand back through
 * pointer parameters.
 */
#pragma once

#include "plugins/automation/AutomationHostInterface.h"

// The action descriptor operations only the automation plug-in calls; the
// simulator's descriptor suite table holds them (SimActionHost.cpp).
std::int32_t simDescPutUnitFloat(HostDescriptor d, std::int32_t key, std::int32_t unit, double value);
std::int32_t simDescPutEnumerated(HostDescriptor d, std::int32_t key, std::int32_t type, std::int32_t value);
std::int32_t simDescPutReference(HostDescriptor d, std::int32_t key, HostReference reference);
std::int32_t simDescPutObject(HostDescriptor d, std::int32_t key, std::int32_t classId, HostDescriptor object);
// The text goes into a buffer the caller owns, with its limit passed as maxLength;
// simDescGetStringLength reports the length on its own, so a caller can size that buffer first.
std::int32_t simDescGetString(HostDescriptor d, std::int32_t key, char* value, std::uint32_t maxLength);
std::int32_t simDescGetStringLength(HostDescriptor d, std::int32_t key, std::uint32_t* length);
// A unit float is a pair, so the unit comes back beside the number and must be checked before the
// number is used.
std::int32_t simDescGetUnitFloat(HostDescriptor d, std::int32_t key, std::int32_t* unit, double* value);
std::int32_t simDescGetEnumerated(HostDescriptor d, std::int32_t key, std::int32_t* type, std::int32_t* value);
std::int32_t simDescGetObject(HostDescriptor d, std::int32_t key, std::int32_t* classId, HostDescriptor* object);
std::int32_t simDescGetGlobalObject(HostDescriptor d, std::int32_t key, std::int32_t* classId, HostDescriptor* object);
std::int32_t simDescGetClass(HostDescriptor d, std::int32_t key, std::int32_t* classId);
std::int32_t simDescGetList(HostDescriptor d, std::int32_t key, HostList* list);
std::int32_t simDescGetReference(HostDescriptor d, std::int32_t key, HostReference* reference);
std::int32_t simDescGetAlias(HostDescriptor d, std::int32_t key, HostHandle* alias);
std::int32_t simDescGetInteger64(HostDescriptor d, std::int32_t key, std::int64_t* value);
