#include "jet/storage/header_page.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "jet/storage/byte_order.h"
#include "jet/storage/header_format.h"

namespace jet::storage {
namespace {

namespace hp = header_page;

// A page 0 as Access writes it, before masking: Jet 4, no key, no password, creation date 38143.5.
std::array<uint8_t, kPageSize> PlainHeader() {
    std::array<uint8_t, kPageSize> p{};
    p[1] = 1;
    std::memcpy(p.data() + hp::kMagic, hp::kJetMagic, hp::kMagicLength);
    p[hp::kVersion] = hp::kVersionJet4;
    double created = 38143.5;
    uint64_t bits;
    std::memcpy(&bits, &created, 8);
    StoreU64(p.data() + hp::kCreationDate, bits);
    uint8_t mask[4];
    StoreU32(mask, 38143);
    for (size_t i = 0; i < hp::kPasswordLength; ++i) p[hp::kPassword + i] = mask[i % 4];
    StoreU16(p.data() + hp::kSortOrder, 0x0409);
    return p;
}

std::array<uint8_t, kPageSize> Masked(std::array<uint8_t, kPageSize> p) {
    ApplyHeaderMask(p);
    return p;
}

TEST(HeaderPageTest, Rc4MatchesPublishedVector) {
    // RC4 with key "Key" starts EB 9F 77 81 B7 34 CA 72 A7 19.
    const uint8_t key[] = {'K', 'e', 'y'};
    uint8_t out[10];
    Rc4KeyStream(key, out);
    const uint8_t expected[] = {0xEB, 0x9F, 0x77, 0x81, 0xB7, 0x34, 0xCA, 0x72, 0xA7, 0x19};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof out));
    // The header mask is the stream for C7 DA 39 6B. Access files store B5 6E 03 62 at 0x18 over the
    // free-map pointer 00 01 00 00, so the mask starts B5 6F 03 62.
    const uint8_t start[] = {0xB5, 0x6F, 0x03, 0x62};
    EXPECT_EQ(0, std::memcmp(HeaderMask().data(), start, sizeof start));
}

TEST(HeaderPageTest, DecodesUnmaskedFields) {
    auto info = DecodeHeaderPage(Masked(PlainHeader()));
    ASSERT_TRUE(info.ok()) << info.status().ToString();
    EXPECT_EQ(info->version, 1);
    EXPECT_EQ(info->sort_order, 0x0409);
    EXPECT_DOUBLE_EQ(info->creation_date, 38143.5);
    EXPECT_EQ(info->database_key, 0u);
}

TEST(HeaderPageTest, RefusesWhatTheEngineCannotRead) {
    struct Case {
        const char* why;
        void (*damage)(std::array<uint8_t, kPageSize>& plain);
        bool mask_after;
        const char* detail_part;
    };
    const Case kCases[] = {
        {"Jet 3", [](auto& p) { p[hp::kVersion] = 0; }, true, "Jet 3"},
        {"ACE",
         [](auto& p) {
             std::memcpy(p.data() + hp::kMagic, hp::kAceMagic, hp::kMagicLength);
             p[hp::kVersion] = 2;
         },
         true, "ACE"},
        {"ACE version byte with Jet magic", [](auto& p) { p[hp::kVersion] = 3; }, true, "not Jet 4"},
        {"other engine", [](auto& p) { std::memcpy(p.data() + hp::kMagic, "MSISAM Database", 15); }, true,
         "not a Jet"},
        {"not a header page", [](auto& p) { p[0] = 1; }, true, "not a Jet"},
        {"encrypted", [](auto& p) { StoreU32(p.data() + hp::kDatabaseKey, 0x12345678); }, true, "encrypted"},
        {"password", [](auto& p) { p[hp::kPassword] ^= 'a'; }, true, "password"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        auto plain = PlainHeader();
        c.damage(plain);
        auto result = DecodeHeaderPage(Masked(plain));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.status().number(), ErrorNumber::kUnrecognizedFormat);
        EXPECT_NE(result.status().detail().find(c.detail_part), std::string::npos)
            << result.status().detail();
    }
}

}  // namespace
}  // namespace jet::storage
