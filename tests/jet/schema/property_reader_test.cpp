/*
 * Checks that a property blob is split into owners with their properties, and that these reach the
 * matching columns of a table definition. Blob builds one sound example out of nested pieces:
 * blocks hold entries, and entries refer to names in a shared pool. The damage cases each spoil a
 * fresh copy of it at positions worked out from that layout, so a change to Blob can move their
 * targets.
 */
#include "jet/schema/property_reader.h"

#include <gtest/gtest.h>

#include "jet/storage/byte_order.h"

namespace jet::schema {
namespace {

std::vector<uint8_t> Utf16(const std::string& ascii) {
    std::vector<uint8_t> b;
    for (char c : ascii) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(0);
    }
    return b;
}

void U16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void U32(std::vector<uint8_t>& b, uint32_t v) {
    U16(b, static_cast<uint16_t>(v));
    U16(b, static_cast<uint16_t>(v >> 16));
}

// The stored length includes the block's own header, 4 bytes of length and 2 of type, so a value
// below 6 cannot be valid.
void Block(std::vector<uint8_t>& blob, uint16_t type, const std::vector<uint8_t>& body) {
    U32(blob, static_cast<uint32_t>(body.size() + 6));
    U16(blob, type);
    blob.insert(blob.end(), body.begin(), body.end());
}

// The 8 bytes before the value are length, flags, type, name index and value size. "Fonts" in
// UTF-16 is 10 bytes, which makes an entry of 18.
std::vector<uint8_t> Entry(uint8_t flags, uint8_t type, uint16_t name, const std::vector<uint8_t>& value) {
    std::vector<uint8_t> e;
    U16(e, static_cast<uint16_t>(8 + value.size()));
    e.push_back(flags);
    e.push_back(type);
    U16(e, name);
    U16(e, static_cast<uint16_t>(value.size()));
    e.insert(e.end(), value.begin(), value.end());
    return e;
}

// What Access stores for a table with column "Name": Required, AllowZeroLength false, DefaultValue
// "\"x\"", a property of the table itself, and a block for a column that no longer exists.
std::vector<uint8_t> Blob() {
    std::vector<uint8_t> blob = {'M', 'R', '2', 0};
    std::vector<uint8_t> names;
    // The order matters: entries name a property by its position here, so DefaultValue is 0 and
    // Description is 3.
    for (const char* n : {"DefaultValue", "Required", "AllowZeroLength", "Description"}) {
        auto u = Utf16(n);
        U16(names, static_cast<uint16_t>(u.size()));
        names.insert(names.end(), u.begin(), u.end());
    }
    Block(blob, 0x0080, names);
    // The owner header of the table itself: a length of 6 that covers only the header, then a name
    // length of 0. Column blocks have the same header with the name behind it, so "name" gives 6 +
    // 8 = 14.
    std::vector<uint8_t> table = {6, 0, 0, 0, 0, 0};
    auto d = Entry(0, 0x0A, 3, Utf16("Fonts"));
    table.insert(table.end(), d.begin(), d.end());
    Block(blob, 0x0000, table);
    auto column_block = [&](const std::string& owner, bool required) {
        std::vector<uint8_t> body;
        auto name = Utf16(owner);
        U32(body, static_cast<uint32_t>(6 + name.size()));
        U16(body, static_cast<uint16_t>(name.size()));
        body.insert(body.end(), name.begin(), name.end());
        for (auto e : {Entry(1, 0x0C, 0, Utf16("\"x\"")),
                       Entry(1, 0x01, 1, {required ? uint8_t{0xFF} : uint8_t{0}}), Entry(1, 0x01, 2, {0})}) {
            body.insert(body.end(), e.begin(), e.end());
        }
        Block(blob, 0x0001, body);
    };
    column_block("name", true);  // owner names compare without regard to case
    // No column matches this owner, so applying the blob has to pass over it, while
    // ReadPropertyBlob still lists it as the third owner.
    column_block("Gone", false);
    return blob;
}

TEST(PropertyReaderTest, ReadsColumnProperties) {
    TableDefinition t;
    t.columns.resize(2);
    t.columns[0].name = "Name";
    t.columns[1].name = "Size";
    ASSERT_TRUE(ApplyColumnProperties(Blob(), &t).ok());
    EXPECT_EQ(t.columns[0].properties.required, true);
    // An optional without a value does not equal false, so this also proves that the property was
    // set.
    EXPECT_EQ(t.columns[0].properties.allow_zero_length, false);
    EXPECT_EQ(t.columns[0].properties.default_value, "\"x\"");
    EXPECT_FALSE(t.columns[1].properties.required.has_value());
    EXPECT_FALSE(t.columns[1].properties.default_value.has_value());

    auto owners = ReadPropertyBlob(Blob());
    ASSERT_TRUE(owners.ok());
    ASSERT_EQ(owners->size(), 3u);
    EXPECT_EQ((*owners)[0].owner, "");
    EXPECT_EQ((*owners)[0].properties.at(0).name, "Description");
    EXPECT_TRUE(ApplyColumnProperties({}, &t).ok());  // no blob, no properties
}

TEST(PropertyReaderTest, DamagedBlobsAreErrors) {
    struct Case {
        const char* why;
        void (*damage)(std::vector<uint8_t>&);
    };
    // Offset 4, right after the signature, is the length of the name pool block. Cutting 3 bytes
    // off the end leaves the last 9-byte entry incomplete.
    const Case kCases[] = {
        {"no signature", [](auto& b) { b[0] = 'K'; }},
        {"block longer than the blob", [](auto& b) { storage::StoreU32(b.data() + 4, 0x10000); }},
        {"block shorter than its header", [](auto& b) { storage::StoreU32(b.data() + 4, 2); }},
        {"cut inside an entry", [](auto& b) { b.resize(b.size() - 3); }},
        {"entry names a missing pool name",
         [](auto& b) {
             // The table block's only entry: its name index is 6 bytes + 4 into the entry.
             size_t pool = 4 + storage::LoadU32(b.data() + 4);
             // The pool's length leads to the start of the table block; past its 6-byte header and
             // the 6-byte owner header, the name index is at byte 4 of the entry. The pool has
             // four names, so 40 is out of range.
             b[pool + 6 + 6 + 4] = 40;
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        std::vector<uint8_t> b = Blob();
        c.damage(b);
        auto owners = ReadPropertyBlob(b);
        ASSERT_FALSE(owners.ok());
        EXPECT_EQ(owners.status().number(), ErrorNumber::kUnrecognizedFormat);
    }
}

}  // namespace
}  // namespace jet::schema
