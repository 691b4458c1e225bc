// wizard/wizard_calls.h
// The few platform conversions the wizard and the entry share: registry texts read with a default,
// the run's registry writes, and the platform's CLng for the locale id.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/registry/settings_registry.h"

namespace wizard_calls {

inline constexpr const char* kBaseKey = "Software\\TEMBRAX GmbH\\Orvella\\4.0";
inline constexpr const char* kProjectsKey = "Software\\TEMBRAX GmbH\\Orvella\\4.0\\Projects";

// ReadValue of the settings registry, converted to a string.
std::string ReadMachineText(const std::string& sKey, const std::string& sName, const std::string& sDefault);
std::string ReadUserText(const std::string& sKey, const std::string& sName, const std::string& sDefault);
// WriteValue of the settings registry under HKEY_LOCAL_MACHINE, kind 1.
void WriteMachineValue(const std::string& sKey, const std::string& sName, const std::string& sValue);
void WriteMachineValue(const std::string& sKey, const std::string& sName,
                       const platform::clock::DateTime& dtValue);
// The values of one key under HKEY_LOCAL_MACHINE in one write of the store (name, value pairs).
void WriteMachineValues(const std::string& sKey,
                        const std::vector<std::pair<std::string, std::string>>& vValues);
// How long the run waits for the settings registry's lock: the wait is said after 2 s and given up
// after 30 s. Tests shorten both.
platform::registry::LockWait& RegistryWait();

// The platform's CLng of a text: a decimal number, rounded; anything else raises error 13.
int32_t CLng(const std::string& sText);

}  // namespace wizard_calls
