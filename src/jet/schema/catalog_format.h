// jet/schema/catalog_format.h
// Facts of the catalog (MSysObjects): object types, flags and the ids of the fixed containers. The
// catalog reader, the table writer and the creator of new databases all speak of them.
#pragma once

#include <cstdint>

namespace jet::schema::catalog {

// MSysObjects.Type.
inline constexpr int16_t kTypeTable = 1;
inline constexpr int16_t kTypeDatabase = 2;
inline constexpr int16_t kTypeContainer = 3;
inline constexpr int16_t kTypeQuery = 5;
inline constexpr int16_t kTypeLinkedTable = 6;

// MSysObjects.Flags. Access marks the objects it owns (the system tables, MSysDb, the containers)
// with the high bit and writes nothing else there, so new databases carry exactly that value.
// Later versions mark some objects of their own (the navigation-pane tables among them) with bit 1
// instead; a reader therefore takes either bit as "system".
inline constexpr int32_t kFlagSystemObject = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t kFlagAltSystemObject = 0x00000002;
inline constexpr int32_t kAnySystemFlag = kFlagSystemObject | kFlagAltSystemObject;
inline constexpr int32_t kFlagHidden = 0x8;

// Ids of the catalog's fixed objects.
inline constexpr int32_t kRootContainerId = 0x0F000000;
inline constexpr int32_t kTablesContainerId = 0x0F000001;
inline constexpr int32_t kDatabasesContainerId = 0x0F000002;
inline constexpr int32_t kRelationshipsContainerId = 0x0F000003;
inline constexpr int32_t kMSysDbId = 0x10000000;

// The owner SID of the objects a new database holds (the administrator, masked per file as
// Access-written files have it), and the access mask of full rights (MSysACEs.ACM).
inline constexpr uint8_t kOwnerSid[2] = {0xA6, 0x33};
inline constexpr int32_t kFullAccess = 0xFFFFF;

}  // namespace jet::schema::catalog
