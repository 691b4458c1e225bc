/*
 * Decides whether a page-0 image belongs to a file the engine can read, and extracts its settings.
 * DecodeHeaderPage first tests the clear-text page type, magic and version, then unmasks a private
 * copy and reads the remaining fields from that. The mask comes from Rc4KeyStream through
 * HeaderMask, which computes it once and keeps it.
 */
#include "jet/storage/header_page.h"

#include <cmath>
#include <cstring>
#include <string>

#include "jet/storage/byte_order.h"
#include "jet/storage/header_format.h"

namespace jet::storage {

void Rc4KeyStream(std::span<const uint8_t> key, std::span<uint8_t> out) {
    uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        // A key shorter than 256 bytes is repeated. It must not be empty, as the index is taken
        // modulo its size.
        j = static_cast<uint8_t>(j + s[i] + key[static_cast<size_t>(i) % key.size()]);
        std::swap(s[i], s[j]);
    }
    uint8_t a = 0, b = 0;
    for (uint8_t& o : out) {
        a = static_cast<uint8_t>(a + 1);
        b = static_cast<uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        o = s[static_cast<uint8_t>(s[a] + s[b])];
    }
}

const std::array<uint8_t, 128>& HeaderMask() {
    static const std::array<uint8_t, 128> mask = [] {
        std::array<uint8_t, 128> m{};
        Rc4KeyStream(header_page::kMaskKey, m);
        return m;
    }();
    return mask;
}

void ApplyHeaderMask(std::span<uint8_t, kPageSize> page0) {
    const auto& mask = HeaderMask();
    for (size_t i = 0; i < header_page::kMaskedLength; ++i) page0[header_page::kMaskedStart + i] ^= mask[i];
}

Result<HeaderInfo> DecodeHeaderPage(std::span<const uint8_t, kPageSize> stored) {
    using namespace header_page;
    auto refuse = [](const std::string& why) { return Status::Error(ErrorNumber::kUnrecognizedFormat, why); };
    const uint8_t* p = stored.data();
    // These checks can run on the stored bytes because page type, magic and version all lie below
    // kMaskedStart.
    if (p[0] != kPageTypeHeader)
        return refuse("not a Jet database (page 0 is not a database definition page)");
    if (std::memcmp(p + kMagic, kAceMagic, kMagicLength) == 0) {
        return refuse("ACE (Access 2007 and later) databases are not supported");
    }
    if (std::memcmp(p + kMagic, kJetMagic, kMagicLength) != 0) return refuse("not a Jet database");
    if (p[kVersion] == kVersionJet3) return refuse("Jet 3 (Access 97) databases are not supported");
    if (p[kVersion] != kVersionJet4) {
        return refuse("database version " + std::to_string(p[kVersion]) + " is not Jet 4 (ACE format?)");
    }

    std::array<uint8_t, kPageSize> page;
    std::memcpy(page.data(), p, kPageSize);
    ApplyHeaderMask(page);
    const uint8_t* h = page.data();

    HeaderInfo info;
    info.version = h[kVersion];
    info.code_page = LoadU16(h + kCodePage);
    info.database_key = LoadU32(h + kDatabaseKey);
    info.sort_order = LoadU16(h + kSortOrder);
    info.sort_version = h[kSortVersion];
    info.creation_date = LoadF64(h + kCreationDate);
    if (info.database_key != 0) return refuse("the database is encrypted");

    // Without a password the field holds just the date mask, so unmasking it leaves zeros.
    uint8_t date_mask[4] = {0, 0, 0, 0};
    // Converting a NaN or an out-of-range double to int32_t is undefined, so such a date leaves
    // the mask at zero. The fraction is dropped: 36500.75 gives 36500, or 0x8E94, and the mask
    // bytes 94 8E 00 00.
    if (std::isfinite(info.creation_date) && std::fabs(info.creation_date) < 2147483647.0) {
        StoreU32(date_mask, static_cast<uint32_t>(static_cast<int32_t>(info.creation_date)));
    }
    for (size_t i = 0; i < kPasswordLength; ++i) {
        if ((h[kPassword + i] ^ date_mask[i % 4]) != 0) return refuse("the database has a password");
    }
    uint32_t objects = LoadU32(h + kSystemTablePages);
    // A zero entry falls back to page 2, the same default as in HeaderInfo.
    info.msys_objects_page = objects != 0 ? objects : 2;
    return info;
}

}  // namespace jet::storage
