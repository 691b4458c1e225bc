// app/com_server/registration_table.h
// The registry entries of the COM class Connect and of its type library, read from the one table
// that the DLL's own registration and the installer both follow (registration.tsv beside this file;
// the DLL carries it as a resource, packaging/windows/build-msi.sh makes the installer's entries
// from it). What the scopes mean is said at the top of the table.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace com_server {

enum class RegistryScope { kView, kShared, kPlatform, kFormer };

struct RegistryEntry {
    RegistryScope scope = RegistryScope::kView;
    std::string sKey;    // below a hive's Software\Classes, "\" between its parts
    std::string sName;   // "" for the key's default value
    std::string sValue;  // text (REG_SZ)
};

// The entries of sTable in their order, each placeholder ("%DLL%") replaced by its text in
// dicPlaceholders (keyed without the percent signs). Empty lines and lines starting with "#" are
// skipped. Throws std::runtime_error naming the line for a line that is not four fields of a known
// scope, and for a placeholder that dicPlaceholders lacks.
std::vector<RegistryEntry> ReadRegistrationTable(std::string_view sTable,
                                                 const std::map<std::string, std::string>& dicPlaceholders);

}  // namespace com_server
