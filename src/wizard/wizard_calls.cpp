// wizard/wizard_calls.cpp
#include "wizard/wizard_calls.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/error.h"
#include "platform/registry/settings_registry.h"
#include "support/MGlobalVars.h"

namespace wizard_calls {

namespace {

platform::registry::RegistryAccess Registry() { return MGlobalVars::gSettingsRegistry.GetRegistry(); }

}  // namespace

std::string ReadMachineText(const std::string& sKey, const std::string& sName, const std::string& sDefault) {
    return Registry().ReadValue(platform::registry::kHKeyLocalMachine, sKey, sName, sDefault);
}

std::string ReadUserText(const std::string& sKey, const std::string& sName, const std::string& sDefault) {
    return Registry().ReadValue(platform::registry::kHKeyCurrentUser, sKey, sName, sDefault);
}

void WriteMachineValue(const std::string& sKey, const std::string& sName, const std::string& sValue) {
    Registry().WriteValue(platform::registry::kHKeyLocalMachine, sKey, sName, sValue, 1);
}

void WriteMachineValue(const std::string& sKey, const std::string& sName,
                       const platform::clock::DateTime& dtValue) {
    Registry().WriteValue(platform::registry::kHKeyLocalMachine, sKey, sName, dtValue, 1);
}

void WriteMachineValues(const std::string& sKey,
                        const std::vector<std::pair<std::string, std::string>>& vValues) {
    Registry().WriteValues(platform::registry::kHKeyLocalMachine, sKey, vValues);
}

platform::registry::LockWait& RegistryWait() {
    static platform::registry::LockWait wait;
    return wait;
}

int32_t CLng(const std::string& sText) {
    // Blanks around the number are allowed, as on the platform; anything else is a type mismatch.
    const char* begin = sText.c_str();
    char* end = nullptr;
    errno = 0;
    double dValue = std::strtod(begin, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
    bool bEmpty = end == begin;
    if (bEmpty || *end != '\0' || errno == ERANGE || !std::isfinite(dValue))
        throw platform::Error(platform::ErrorNumber::kTypeMismatch, "Type mismatch");
    if (dValue > 2147483647.0 || dValue < -2147483648.0)
        throw platform::Error(platform::ErrorNumber::kOverflow, "Overflow");
    // Banker's rounding, as the platform's CLng.
    return static_cast<int32_t>(std::nearbyint(dValue));
}

}  // namespace wizard_calls
