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

}  // namespace jet::create
