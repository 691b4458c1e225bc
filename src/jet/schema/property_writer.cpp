#include "jet/schema/property_writer.h"

#include <algorithm>

#include "jet/schema/names.h"
#include "jet/schema/property_format.h"
#include "jet/storage/byte_order.h"
#include "jet/unicode.h"

namespace jet::schema {

namespace {

constexpr uint8_t kTypeBoolean = 0x01;
constexpr uint8_t kTypeMemo = 0x0C;

void SetProperty(PropertyOwner& owner, const char* name, uint8_t type, std::vector<uint8_t> value) {
    for (Property& p : owner.properties) {
        if (NamesEqual(p.name, name)) {
            p.flags |= property_blob::kFlagDdl;
            p.data_type = type;
            p.value = std::move(value);
            return;
        }
    }
    owner.properties.push_back(Property{name, property_blob::kFlagDdl, type, std::move(value)});
}

}  // namespace

std::vector<uint8_t> EncodePropertyBlob(const std::vector<PropertyOwner>& owners) {
    using namespace property_blob;
    std::vector<std::string> pool;
    auto index_of = [&pool](const std::string& name) {
        for (size_t i = 0; i < pool.size(); ++i) {
            if (pool[i] == name) return static_cast<uint16_t>(i);
        }
        pool.push_back(name);
        return static_cast<uint16_t>(pool.size() - 1);
    };
    std::vector<uint8_t> blocks;
    for (const PropertyOwner& owner : owners) {
        std::vector<uint8_t> body;
        std::vector<uint8_t> owner_name = unicode::Utf8ToUtf16Le(owner.owner);
        storage::AppendU32(body, static_cast<uint32_t>(kOwnerHeaderSize + owner_name.size()));
        storage::AppendU16(body, static_cast<uint16_t>(owner_name.size()));
        body.insert(body.end(), owner_name.begin(), owner_name.end());
        for (const Property& p : owner.properties) {
            storage::AppendU16(body, static_cast<uint16_t>(kEntryHeaderSize + p.value.size()));
            body.push_back(p.flags);
            body.push_back(p.data_type);
            storage::AppendU16(body, index_of(p.name));
            storage::AppendU16(body, static_cast<uint16_t>(p.value.size()));
            body.insert(body.end(), p.value.begin(), p.value.end());
        }
        storage::AppendU32(blocks, static_cast<uint32_t>(kBlockHeaderSize + body.size()));
        storage::AppendU16(blocks, owner.block_type);
        blocks.insert(blocks.end(), body.begin(), body.end());
    }
    std::vector<uint8_t> names;
    for (const std::string& n : pool) {
        std::vector<uint8_t> utf16 = unicode::Utf8ToUtf16Le(n);
        storage::AppendU16(names, static_cast<uint16_t>(utf16.size()));
        names.insert(names.end(), utf16.begin(), utf16.end());
    }
    std::vector<uint8_t> blob(kSignature, kSignature + kSignatureSize);
    storage::AppendU32(blob, static_cast<uint32_t>(kBlockHeaderSize + names.size()));
    storage::AppendU16(blob, kBlockNames);
    blob.insert(blob.end(), names.begin(), names.end());
    blob.insert(blob.end(), blocks.begin(), blocks.end());
    return blob;
}

Result<std::vector<uint8_t>> SetColumnPropertiesInBlob(std::span<const uint8_t> blob,
                                                       const std::string& column,
                                                       const ColumnProperties& properties) {
    using namespace property_blob;
    JET_ASSIGN_OR_RETURN(std::vector<PropertyOwner> owners, ReadPropertyBlob(blob));
    auto it = std::find_if(owners.begin(), owners.end(), [&](const PropertyOwner& o) {
        return o.block_type == kBlockColumn && NamesEqual(o.owner, column);
    });
    if (it == owners.end()) {
        owners.push_back(PropertyOwner{kBlockColumn, column, {}});
        it = owners.end() - 1;
    }
    if (properties.default_value) {
        SetProperty(*it, kDefaultValue, kTypeMemo, unicode::Utf8ToUtf16Le(*properties.default_value));
    }
    if (properties.required) {
        SetProperty(*it, kRequired, kTypeBoolean, {static_cast<uint8_t>(*properties.required ? 0xFF : 0x00)});
    }
    if (properties.allow_zero_length) {
        SetProperty(*it, kAllowZeroLength, kTypeBoolean,
                    {static_cast<uint8_t>(*properties.allow_zero_length ? 0xFF : 0x00)});
    }
    return EncodePropertyBlob(owners);
}

}  // namespace jet::schema
