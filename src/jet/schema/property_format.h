// jet/schema/property_format.h
// The property blob of a catalog row (MSysObjects.LvProp, an OLE long value), little-endian:
//
//   off  size  field
//   0x00   4   "MR2\0"
//   0x04   *   blocks, to the end of the blob
//
// Block:
//   0x00   4   block length, these 6 bytes included
//   0x04   2   block type: 0x0080 name pool, 0x0000 the object's own properties, 0x0001 a column's,
//              0x0002 an index's
//   0x06   *   body
// Name pool body: (u16 byte length, UTF-16LE name) repeated; entries name properties by position.
// Value block body: owner record (u32 record length incl. itself, u16 name byte length, UTF-16LE
// owner name: the column's name for type 0x0001), then entries up to the block's end:
//   0x00   2   entry length, itself included
//   0x02   1   flags: 0x01 DDL (the engine honours DefaultValue and Required only with it)
//   0x03   1   data type (column type code)
//   0x04   2   name index into the pool
//   0x06   2   value length
//   0x08   *   value
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet::schema::property_blob {

inline constexpr uint8_t kSignature[4] = {'M', 'R', '2', 0};
inline constexpr size_t kSignatureSize = 4;
inline constexpr size_t kBlockHeaderSize = 6;
inline constexpr uint16_t kBlockNames = 0x0080;
inline constexpr uint16_t kBlockObject = 0x0000;
inline constexpr uint16_t kBlockColumn = 0x0001;
inline constexpr uint16_t kBlockIndex = 0x0002;
inline constexpr size_t kOwnerHeaderSize = 6;
inline constexpr size_t kEntryHeaderSize = 8;
inline constexpr uint8_t kFlagDdl = 0x01;

inline constexpr char kAllowZeroLength[] = "AllowZeroLength";
inline constexpr char kRequired[] = "Required";
inline constexpr char kDefaultValue[] = "DefaultValue";

}  // namespace jet::schema::property_blob
