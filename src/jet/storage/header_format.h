// jet/storage/header_format.h
// Page 0, the database definition page. Bytes 0x18..0x97 are stored XOR-ed with the first 128 bytes
// of the RC4 key stream for the key C7 DA 39 6B; offsets below are after unmasking.
//
//   off   size  field
//   0x00    1   page type 0x00
//   0x04   15   "Standard Jet DB" ("Standard ACE DB" in ACE files), NUL at 0x13
//   0x14    1   version: 0 Jet 3, 1 Jet 4, 2 and up ACE
//   0x18    4   row pointer of the global free-pages map (page 1 row 0)
//   0x1C    4   row pointer of the released-pages map (page 1 row 1)
//   0x20   16   TDEF pages of MSysObjects, MSysACEs, MSysQueries, MSysRelationships
//   0x3C    2   code page
//   0x3E    4   database key: 0 = pages not encrypted
//   0x42   40   password, UTF-16LE, XOR-ed again with the LE bytes of (int32)creation date, repeated
//   0x6A    4   build stamp of the engine that wrote the file
//   0x6E    2   default sort order LCID; 0x71 sort version
//   0x72    8   creation date, OLE days
//   0x98    4   0x654, not masked
//   0x9C    4   "4.0\0"
//   0xE00 512   commit-byte table, 256 slots of 2 bytes
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet::storage::header_page {

inline constexpr size_t kMagic = 0x04;
inline constexpr char kJetMagic[] = "Standard Jet DB";
inline constexpr char kAceMagic[] = "Standard ACE DB";
inline constexpr size_t kMagicLength = 15;
inline constexpr size_t kVersion = 0x14;
inline constexpr uint8_t kVersionJet3 = 0;
inline constexpr uint8_t kVersionJet4 = 1;
inline constexpr size_t kMaskedStart = 0x18;
inline constexpr size_t kMaskedLength = 128;
inline constexpr uint8_t kMaskKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
inline constexpr size_t kFreeMapPointer = 0x18;
inline constexpr size_t kReleasedMapPointer = 0x1C;
inline constexpr size_t kSystemTablePages = 0x20;
inline constexpr size_t kCodePage = 0x3C;
inline constexpr size_t kDatabaseKey = 0x3E;
inline constexpr size_t kPassword = 0x42;
inline constexpr size_t kPasswordLength = 40;
inline constexpr size_t kBuildStamp = 0x6A;
inline constexpr size_t kSortOrder = 0x6E;
inline constexpr size_t kSortVersion = 0x71;
inline constexpr size_t kCreationDate = 0x72;
inline constexpr size_t kTrailerStamp = 0x98;  // clear text 54 06 00 00 in Access-made files
inline constexpr size_t kVersionText = 0x9C;   // "4.0\0"
inline constexpr size_t kCommitTable = 0xE00;

}  // namespace jet::storage::header_page
