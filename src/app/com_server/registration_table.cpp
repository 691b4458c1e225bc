#include "app/com_server/registration_table.h"

#include <stdexcept>

namespace com_server {

namespace {

std::string Expanded(std::string_view sField, const std::map<std::string, std::string>& dicPlaceholders,
                     size_t lLine) {
    std::string sOut;
    for (;;) {
        const size_t lOpen = sField.find('%');
        if (lOpen == std::string_view::npos) break;
        const size_t lClose = sField.find('%', lOpen + 1);
        if (lClose == std::string_view::npos)
            throw std::runtime_error("registration table, line " + std::to_string(lLine) + ": a lone %");
        const std::string sName(sField.substr(lOpen + 1, lClose - lOpen - 1));
        auto it = dicPlaceholders.find(sName);
        if (it == dicPlaceholders.end())
            throw std::runtime_error("registration table, line " + std::to_string(lLine) + ": no text for %" +
                                     sName + "%");
        sOut.append(sField.substr(0, lOpen)).append(it->second);
        sField.remove_prefix(lClose + 1);
    }
    return sOut.append(sField);
}

}  // namespace

std::vector<RegistryEntry> ReadRegistrationTable(std::string_view sTable,
                                                 const std::map<std::string, std::string>& dicPlaceholders) {
    std::vector<RegistryEntry> vEntries;
    size_t lLine = 0;
    while (!sTable.empty()) {
        ++lLine;
        const size_t lEnd = sTable.find('\n');
        std::string_view sLine = sTable.substr(0, lEnd);
        sTable.remove_prefix(lEnd == std::string_view::npos ? sTable.size() : lEnd + 1);
        if (!sLine.empty() && sLine.back() == '\r') sLine.remove_suffix(1);
        if (sLine.empty() || sLine.front() == '#') continue;
        std::vector<std::string_view> vFields;
        for (;;) {
            const size_t lTab = sLine.find('\t');
            vFields.push_back(sLine.substr(0, lTab));
            if (lTab == std::string_view::npos) break;
            sLine.remove_prefix(lTab + 1);
        }
        if (vFields.size() != 4)
            throw std::runtime_error("registration table, line " + std::to_string(lLine) + ": " +
                                     std::to_string(vFields.size()) + " fields instead of 4");
        RegistryEntry objEntry;
        if (vFields[0] == "view") {
            objEntry.scope = RegistryScope::kView;
        } else if (vFields[0] == "shared") {
            objEntry.scope = RegistryScope::kShared;
        } else if (vFields[0] == "platform") {
            objEntry.scope = RegistryScope::kPlatform;
        } else if (vFields[0] == "former") {
            objEntry.scope = RegistryScope::kFormer;
        } else {
            throw std::runtime_error("registration table, line " + std::to_string(lLine) + ": scope '" +
                                     std::string(vFields[0]) + "'");
        }
        objEntry.sKey = Expanded(vFields[1], dicPlaceholders, lLine);
        objEntry.sName = vFields[2] == "@" ? std::string() : Expanded(vFields[2], dicPlaceholders, lLine);
        objEntry.sValue = vFields[3] == "\"\"" ? std::string() : Expanded(vFields[3], dicPlaceholders, lLine);
        vEntries.push_back(std::move(objEntry));
    }
    return vEntries;
}

}  // namespace com_server
