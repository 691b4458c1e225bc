// jet/schema/property_writer.h
// Writes property blobs (layout in property_format.h): sets a column's AllowZeroLength, Required and
// DefaultValue in a table's blob, keeping every other property of every owner. The three are
// written as DDL properties, since the engine only honours Required and DefaultValue with that flag.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "jet/result.h"
#include "jet/schema/property_reader.h"
#include "jet/schema/table_definition.h"

namespace jet::schema {

// The blob for `owners` (names pooled in first-use order).
std::vector<uint8_t> EncodePropertyBlob(const std::vector<PropertyOwner>& owners);

// `blob` (possibly empty) with the given properties of `column` set; properties not given keep their
// entries. A damaged blob is 3343.
Result<std::vector<uint8_t>> SetColumnPropertiesInBlob(std::span<const uint8_t> blob,
                                                       const std::string& column,
                                                       const ColumnProperties& properties);

}  // namespace jet::schema
