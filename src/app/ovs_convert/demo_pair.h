// app/ovs_convert/demo_pair.h
// The demo's client/server pair, built in a working directory: drive C: of the demo is the
// directory's "c" folder, the settings registry is its "registry.reg". Both project databases are
// made by our engine with the tables and columns the merge works on and contents a small plant
// would have; the designer projects hold forms (a start form among them), modules and classes, one
// form shared from a directory beside the projects; the installation holds Templates\Projects\Single2.
#pragma once

#include <string>

namespace ovs_convert::demo {

inline constexpr const char* kClient = "Anlage_Client";
inline constexpr const char* kServer = "Anlage_Server";
inline constexpr const char* kSingle = "Anlage_Single";
inline constexpr const char* kSinglePath = "C:\\Projekte\\Anlage_Single";

// The host directory of the demo's drive C: and its registry file.
std::string DriveDir(const std::string& work_dir);
std::string RegistryFile(const std::string& work_dir);

// Builds the pair. Expects C: mapped to DriveDir(work_dir) and the registry option set to
// RegistryFile(work_dir). False with a message in `error` when a database could not be made.
bool BuildPair(const std::string& work_dir, std::string& error);

// Makes one project database at the host path `host_file` (which must not exist). `server` picks the
// server's contents, else the client's.
bool MakeProjectDatabase(const std::string& host_file, bool server, std::string& error);

}  // namespace ovs_convert::demo
