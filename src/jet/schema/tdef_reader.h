// jet/schema/tdef_reader.h
// Reads a table definition (layout in tdef_format.h) from its TDEF page chain into a
// TableDefinition. Every count and offset is checked against the buffer; damage gives
// kUnrecognizedFormat naming the first TDEF page. Column properties are not in the TDEF (they live
// in the catalog's property blob) and are left empty here.
#pragma once

#include <cstdint>
#include <span>

#include "jet/result.h"
#include "jet/schema/table_definition.h"
#include "jet/storage/page_file.h"

namespace jet::schema {

Result<TableDefinition> ReadTableDefinition(const storage::PageFile& file, uint32_t first_page);
// Decodes an already assembled logical TDEF buffer (tests, and the writer checking its own output).
Result<TableDefinition> DecodeTableDefinition(std::span<const uint8_t> buffer, uint32_t first_page);

}  // namespace jet::schema
