#include "jet/schema/property_reader.h"

#include <cstring>

#include "jet/schema/names.h"
#include "jet/schema/property_format.h"
#include "jet/storage/byte_order.h"
#include "jet/unicode.h"

namespace jet::schema {
namespace {

using storage::LoadU16;
using storage::LoadU32;

Status Damaged(const std::string& what) {
    return Status::Error(ErrorNumber::kUnrecognizedFormat, "property blob: " + what);
}

}  // namespace

Result<std::vector<PropertyOwner>> ReadPropertyBlob(std::span<const uint8_t> blob) {
    using namespace property_blob;
    std::vector<PropertyOwner> owners;
    if (blob.empty()) return owners;
    if (blob.size() < kSignatureSize || std::memcmp(blob.data(), kSignature, kSignatureSize) != 0) {
        return Damaged("no MR2 signature");
    }
    std::vector<std::string> names;
    size_t pos = kSignatureSize;
    while (pos < blob.size()) {
        if (blob.size() - pos < kBlockHeaderSize) return Damaged("block header cut off");
        const uint8_t* b = blob.data() + pos;
        uint32_t length = LoadU32(b);
        uint16_t type = LoadU16(b + 4);
        if (length < kBlockHeaderSize || length > blob.size() - pos)
            return Damaged("block length out of range");
        const uint8_t* body = b + kBlockHeaderSize;
        size_t body_size = length - kBlockHeaderSize;
        if (type == kBlockNames) {
            size_t k = 0;
            while (k < body_size) {
                if (body_size - k < 2) return Damaged("name pool cut off");
                uint16_t n = LoadU16(body + k);
                k += 2;
                if (n > body_size - k) return Damaged("name longer than the pool");
                names.push_back(unicode::Utf16LeToUtf8(std::span<const uint8_t>(body + k, n)));
                k += n;
            }
        } else {
            PropertyOwner owner;
            owner.block_type = type;
            if (body_size < kOwnerHeaderSize) return Damaged("owner record cut off");
            uint32_t record = LoadU32(body);
            uint16_t name_length = LoadU16(body + 4);
            if (record < kOwnerHeaderSize || record > body_size || name_length > record - kOwnerHeaderSize) {
                return Damaged("owner record out of range");
            }
            owner.owner =
                unicode::Utf16LeToUtf8(std::span<const uint8_t>(body + kOwnerHeaderSize, name_length));
            size_t k = record;
            while (k < body_size) {
                if (body_size - k < kEntryHeaderSize) return Damaged("property entry cut off");
                const uint8_t* e = body + k;
                uint16_t entry_length = LoadU16(e);
                uint16_t name_index = LoadU16(e + 4);
                uint16_t value_length = LoadU16(e + 6);
                if (entry_length < kEntryHeaderSize || entry_length > body_size - k ||
                    value_length > entry_length - kEntryHeaderSize) {
                    return Damaged("property entry length out of range");
                }
                if (name_index >= names.size()) return Damaged("property names a missing pool entry");
                Property p;
                p.name = names[name_index];
                p.flags = e[2];
                p.data_type = e[3];
                p.value.assign(e + kEntryHeaderSize, e + kEntryHeaderSize + value_length);
                owner.properties.push_back(std::move(p));
                k += entry_length;
            }
            owners.push_back(std::move(owner));
        }
        pos += length;
    }
    return owners;
}

Status ApplyColumnProperties(std::span<const uint8_t> blob, TableDefinition* table) {
    using namespace property_blob;
    JET_ASSIGN_OR_RETURN(std::vector<PropertyOwner> owners, ReadPropertyBlob(blob));
    for (const PropertyOwner& owner : owners) {
        if (owner.block_type != kBlockColumn) continue;
        ColumnDef* column = nullptr;
        for (ColumnDef& c : table->columns) {
            if (NamesEqual(c.name, owner.owner)) column = &c;
        }
        if (column == nullptr) continue;  // a property block left behind by a deleted column
        for (const Property& p : owner.properties) {
            auto flag = [&p] {
                for (uint8_t b : p.value)
                    if (b != 0) return true;
                return false;
            };
            if (NamesEqual(p.name, kAllowZeroLength)) {
                column->properties.allow_zero_length = flag();
            } else if (NamesEqual(p.name, kRequired)) {
                column->properties.required = flag();
            } else if (NamesEqual(p.name, kDefaultValue)) {
                column->properties.default_value = unicode::Utf16LeToUtf8(p.value);
            }
        }
    }
    return Status::OK();
}

}  // namespace jet::schema
