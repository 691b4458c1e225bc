// jet/schema/catalog_format.h
// Facts of the catalog (MSysObjects): object types, flags and the ids of the fixed containers. The
// catalog reader, the table writer and the creator of new databases all speak of them.
#pragma once

#include <cstdint>
#include <string>

namespace jet::schema::catalog {

// MSysObjects.Type.
inline constexpr int16_t kTypeTable = 1;
inline constexpr int16_t kTypeDatabase = 2;
inline constexpr int16_t kTypeContainer = 3;
inline constexpr int16_t kTypeQuery = 5;
inline constexpr int16_t kTypeLinkedTable = 6;
inline constexpr int16_t kTypeLinkedOdbcTable = 4;
inline constexpr int16_t kTypeRelationship = 8;
// Objects of Access's own (their contents are in its storage tables, MSysAccessStorage or
// MSysAccessObjects).
inline constexpr int16_t kTypeForm = -32768;              // 0x8000
inline constexpr int16_t kTypeMacro = -32766;             // 0x8002
inline constexpr int16_t kTypeReport = -32764;            // 0x8004
inline constexpr int16_t kTypeModule = -32761;            // 0x8007
inline constexpr int16_t kTypeDataAccessPage = -32756;    // 0x800C
inline constexpr int16_t kTypeUser = -32758;              // 0x800A: users and groups
inline constexpr int16_t kTypeDatabaseDocument = -32757;  // 0x800B: SummaryInfo, UserDefined, ...

// What an object of the catalog is, as a note names it ("a query", "a form", ...).
inline std::string KindName(int16_t type) {
    switch (type) {
        case kTypeTable:
            return "a table";
        case kTypeDatabase:
            return "the database object";
        case kTypeContainer:
            return "a container";
        case kTypeQuery:
            return "a query";
        case kTypeLinkedTable:
        case kTypeLinkedOdbcTable:
            return "a linked table";
        case kTypeRelationship:
            return "a relationship";
        case kTypeForm:
            return "a form";
        case kTypeReport:
            return "a report";
        case kTypeMacro:
            return "a macro";
        case kTypeModule:
            return "a module";
        case kTypeDataAccessPage:
            return "a data access page";
        case kTypeUser:
            return "a user or group";
        case kTypeDatabaseDocument:
            return "a database document";
        default:
            return "an object of type " + std::to_string(type);
    }
}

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
