// entry/Connect.h
// The one class a host creates: ConvertClientServerToSingle looks both projects up in the registry's
// project list, fills the wizard with them, shows it modally and returns what the wizard left: the
// single project's name after a completed and registered run, "" otherwise. Each call starts a fresh
// wizard and releases it at its end.
#pragma once

#include <memory>
#include <string>

class FCentral;

class Connect {
 public:
    Connect();
    ~Connect();
    Connect(const Connect&) = delete;
    Connect& operator=(const Connect&) = delete;

    // Projects by their registered names (the last key component and the database's base name).
    std::string ConvertClientServerToSingle(std::string sClientName, std::string sServerName);

 private:
    // Fills the wizard's four project fields; False (after message 513 or 514) when a project lacks
    // its registration or its project database.
    bool IsOK(std::string sClientName, std::string sServerName);

    std::unique_ptr<FCentral> mfrmCentral;
};
