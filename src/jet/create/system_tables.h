// jet/create/system_tables.h
// The definitions of the four system tables every Jet 4 database holds (MSysObjects, the catalog;
// MSysACEs, permissions; MSysQueries; MSysRelationships), with their indexes, as a new database
// gets them, and the catalog's fixed objects (the containers and MSysDb).
#pragma once

#include <cstdint>
#include <vector>

#include "jet/schema/table_definition.h"

namespace jet::create {

// In the order of their TDEF pages 2, 3, 4, 5 (page 0's list of system tables).
std::vector<schema::TableDefinition> SystemTableDefinitions();

// Catalog ids and values of a new database.
inline constexpr int32_t kRootContainerId = 0x0F000000;
inline constexpr int32_t kTablesContainerId = 0x0F000001;
inline constexpr int32_t kDatabasesContainerId = 0x0F000002;
inline constexpr int32_t kRelationshipsContainerId = 0x0F000003;
inline constexpr int32_t kMSysDbId = 0x10000000;
inline constexpr int16_t kTypeTable = 1;
inline constexpr int16_t kTypeDatabase = 2;
inline constexpr int16_t kTypeContainer = 3;
inline constexpr int32_t kFlagsSystemObject = static_cast<int32_t>(0x80000000u);
// The owner SID of the objects a new database holds (the administrator, masked per file as
// Access-written files have it), and the access mask of full rights.
inline constexpr uint8_t kOwnerSid[2] = {0xA6, 0x33};
inline constexpr int32_t kFullAccess = 0xFFFFF;

}  // namespace jet::create
