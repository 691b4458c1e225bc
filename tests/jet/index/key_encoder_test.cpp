#include "jet/index/key_encoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace jet::index {
namespace {

std::string Hex(const Key& k) {
    std::string s;
    char buf[4];
    for (uint8_t b : k) {
        std::snprintf(buf, sizeof buf, "%s%02X", s.empty() ? "" : " ", b);
        s += buf;
    }
    return s;
}

schema::ColumnDef Column(ColumnType type, uint16_t length = 0) {
    schema::ColumnDef c;
    c.name = "c";
    c.type = type;
    c.length = length;
    return c;
}

std::string KeyOf(const schema::ColumnDef& column, const Value& v, bool ascending = true) {
    Key k;
    Status s = AppendColumnKey(column, ascending, v, k);
    return s.ok() ? Hex(k) : "error " + s.ToString();
}

TEST(KeyEncoderTest, NumbersSortAsUnsignedBytes) {
    struct Case {
        ColumnType type;
        Value value;
        bool ascending;
        const char* key;
    };
    const Case cases[] = {
        // type               value                        asc    key bytes
        {ColumnType::kLong, Value::Long(1), true, "7F 80 00 00 01"},
        {ColumnType::kLong, Value::Long(-3), true, "7F 7F FF FF FD"},
        {ColumnType::kLong, Value::Long(0x0F000000), true, "7F 8F 00 00 00"},
        {ColumnType::kLong, Value::Long(INT32_MIN), true, "7F 00 00 00 00"},
        {ColumnType::kLong, Value(), true, "00"},  // Null: flag only
        {ColumnType::kLong, Value(), false, "FF"},
        {ColumnType::kLong, Value::Long(1), false, "80 7F FF FF FE"},  // descending inverts
        {ColumnType::kInteger, Value::Integer(-2), true, "7F 7F FE"},
        {ColumnType::kByte, Value::Byte(200), true, "7F C8"},  // no sign bit to turn
        {ColumnType::kCurrency, Value::Currency(10000), true, "7F 80 00 00 00 00 00 27 10"},
        {ColumnType::kDouble, Value::Double(1.0), true, "7F BF F0 00 00 00 00 00 00"},
        {ColumnType::kDouble, Value::Double(-1.0), true, "7F 40 0F FF FF FF FF FF FF"},
        {ColumnType::kSingle, Value::Single(2.0f), true, "7F C0 00 00 00"},
        {ColumnType::kBoolean, Value::Boolean(true), true, "7F 00"},
        {ColumnType::kBoolean, Value::Boolean(false), true, "7F FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(KeyOf(Column(c.type), c.value, c.ascending), c.key);
    }
}

TEST(KeyEncoderTest, TextInGeneralSortOrder) {
    struct Case {
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {"admin", "7F 4A 4F 60 59 62 01 00"},
        {"ABC", "7F 4A 4C 4D 01 00"},  // case folds
        {"abc", "7F 4A 4C 4D 01 00"},
        {"M\xC3\xBCller", "7F 60 6F 5E 5E 51 69 01 02 13 00"},  // ü = u + diaeresis in the accent section
        {"Stra\xC3\x9F"
         "e",
         "7F 6B 6D 69 4A 6B 6B 51 01 00"},  // ß = ss
        {"Caf\xC3\xA9", "7F 4D 4A 53 51 01 02 02 02 0E 00"},
        {"\xC3\x96l", "7F 64 5E 01 13 00"},
        {"co-op", "7F 4D 64 64 66 01 01 01 01 80 0F 06 82 00"},  // hyphen recorded apart
        {"O'Brien", "7F 64 4C 69 59 51 62 01 01 01 01 80 0B 06 80 00"},
        {"-1", "7F 38 01 01 01 01 80 07 06 82 00"},
        {"  lead", "7F 07 07 5E 51 4A 4F 01 00"},  // leading blanks count
        {"trail  ", "7F 6D 69 4A 59 5E 01 00"},    // trailing blanks do not
        {"", "7F 01 00"},
        {"\xE2\x82\xAC", "7F 35 A1 01 00"},  // the euro sign of code page 1252
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KeyOf(Column(ColumnType::kText, 510), Value::Text(c.text)), c.key);
    }
}

// Keys of other scripts. "stored" rows are the bytes of entries Access wrote (the Unicode test file
// of the corpus, a Northwind copy); "measured" rows are keys the independent Java reader computes.
TEST(KeyEncoderTest, TextBeyondLatinTakesTheKeysAccessWrites) {
    struct Case {
        const char* text;
        const char* key;
    };
    // clang-format off
    const Case cases[] = {
        // stored: Cyrillic, Greek with accents and an apostrophe, Japanese (kana carry East Asian marks)
        {"\xD0\x9C\xD0\xB8\xD1\x80", "7F 79 43 79 3B 79 48 01 00"},  // Мир
        // ϰαὶ τότ' ἐγὼ Κύϰλωπα, its accented vowels from Greek Extended (U+1F76 ...), which weigh nothing
        {"\xCF\xB0\xCE\xB1\xE1\xBD\xB6 \xCF\x84\xE1\xBD\xB9\xCF\x84' \xE1\xBC\x90\xCE\xB3\xE1\xBD\xBC "
         "\xCE\x9A\xE1\xBD\xBB\xCF\xB0\xCE\xBB\xCF\x89\xCF\x80\xCE\xB1",
         "7F 79 15 79 0C 07 79 1E 79 1E 07 79 0E 07 79 15 79 15 79 16 79 23 79 1B 79 0C 01 03 02 02 02 02 02 02 "
         "02 02 03 01 01 01 80 1B 06 80 00"},
        {"\xE6\xBC\xA2\xE5\xAD\x97\xE4\xBB\xAE\xE5\x90\x8D\xE4\xBA\xA4\xE3\x81\x98\xE3\x82\x8A\xE6\x96\x87",
         "7F C0 B6 AC AC A0 0D A5 47 9F BE 7F 13 7F 43 B6 F6 01 02 02 02 02 02 03 01 01 FF 02 80 FF 80 00"},  // 漢字仮名交じり文
        // measured: Chinese, Korean, Cyrillic with a hyphen, Greek with an accent, kana marks before a hyphen
        {"\xE4\xB8\xAD\xE6\x96\x87", "7F 9F 3D B6 F6 01 00"},                                   // 中文
        {"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "7F AB 75 82 72 9B 8B 01 00"},                // 한국어
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82-\xD0\xBC\xD0\xB8\xD1\x80",  // Привет-мир
         "7F 79 47 79 48 79 3B 79 31 79 36 79 4A 79 43 79 3B 79 48 01 01 01 01 80 1F 06 82 00"},
        {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",            // Ελληνικά
         "7F 79 10 79 16 79 16 79 12 79 18 79 14 79 15 79 0C 01 02 02 02 02 02 02 02 05 00"},
        {"\xE3\x81\x8C\xE3\x81\x8E-\xE3\x81\x90",                                                 // がぎ-ぐ
         "7F 7F 0A 7F 0B 7F 0C 01 03 03 03 01 01 FF 02 80 FF 80 FF 01 80 0F 06 82 00"},
        {"e\xCC\x81", "7F 51 01 0E 00"},             // a combining accent adds to the letter's: = é
        {"a\xCC\x80-b", "7F 4A 4C 01 0F 01 01 01 80 0B 06 82 00"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KeyOf(Column(ColumnType::kText, 510), Value::Text(c.text)), c.key);
    }
}

// Before a text's first accent an expansion counts one place per letter it stands for; from the
// first accent on, once. Both Northwind entries are Access's own (the Java reader counts the ß once
// and gets 80 2F / 80 47 and 25 placeholders).
TEST(KeyEncoderTest, SharpSBeforeTheFirstAccentCountsTwice) {
    struct Case {
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {"NuNuCa Nu\xC3\x9F-Nougat-Creme",
         "7F 62 6F 62 6F 4D 4A 07 62 6F 6B 6B 62 64 6F 55 4A 6D 4D 69 51 60 51 01 01 01 01 80 33 06 82 80 4B "
         "06 82 00"},
        {"Plutzer Lebensmittelgro\xC3\x9Fm\xC3\xA4rkte AG",
         "7F 66 5E 6F 6D 78 51 69 07 5E 51 4C 51 62 6B 60 59 6D 6D 51 5E 55 69 64 6B 6B 60 4A 69 5C 6D 51 07 "
         "4A 55 "
         "01 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 02 13 00"},
        {"Stra\xC3\x9F"
         "e",
         "7F 6B 6D 69 4A 6B 6B 51 01 00"},  // nothing after it is placed: no difference
        // After an accent the ß takes one place, as in the corpus entry
        // "...\xC3\x9D\xC3\x9E\xC3\x9F\xC3\xA0...".
        {"\xC3\xA9\xC3\x9F\xC3\xA0", "7F 51 6B 6B 4A 01 0E 02 0F 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KeyOf(Column(ColumnType::kText, 510), Value::Text(c.text)), c.key);
    }
}

// Sort order 2052 (Chinese PRC) is known as far as entries Access stored in it reach: ideographs
// weigh differently from General; letters, digits, the blank and the punctuation the stored entries
// hold as in General; any other character, or any other order, is refused rather than guessed.
TEST(KeyEncoderTest, ChineseSortOrderAsFarAsStoredEntriesShowIt) {
    schema::ColumnDef prc = Column(ColumnType::kText, 510);
    prc.sort_order = 2052;
    struct Case {
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {"\xE6\xA8\xA1\xE6\x8B\x9F\xE5\xAD\x98\xE5\x82\xA8\xE8\xBF\x87\xE7\xA8\x8B\xE5\x8F\x82\xE6\x95\xB0",
         "7F AB 44 AC A2 8A 65 88 C0 94 E9 87 A2 85 6B B9 2E 01 00"},  // 模拟存储过程参数, stored
        {"MSysObjects", "7F 60 6B 76 6B 64 4C 5B 51 4D 6D 6B 01 00"},  // as in General
        {"\xE6\xAC\xA7\xE9\x98\xB3"
         "1\xE5\x8F\xB7",
         "7F AD DB C7 A2 38 95 8F 01 00"},             // 欧阳1号, stored
        {"@#$! 32", "7F 26 0C 0E 09 07 3C 3A 01 00"},  // stored, as in General
        {"\xE4\xB8\xA2", "error"},                     // 丢: no stored entry of this order holds it
        {"a;b", "error"},                              // nor the semicolon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string key = KeyOf(prc, Value::Text(c.text));
        if (std::string(c.key) == "error") {
            EXPECT_EQ(key.rfind("error", 0), 0u) << key;
        } else {
            EXPECT_EQ(key, c.key);
        }
    }
    // Orders no stored entry shows (Cyrillic, German phone book) are refused as a whole.
    for (uint16_t order : {uint16_t{1049}, uint16_t{1031}}) {
        schema::ColumnDef other = Column(ColumnType::kText, 510);
        other.sort_order = order;
        EXPECT_EQ(KeyOf(other, Value::Text("abc")).rfind("error", 0), 0u) << order;
    }
    prc.sort_version = 1;
    EXPECT_EQ(KeyOf(prc, Value::Text("MSysObjects")).rfind("error", 0), 0u);
}

// The other measured orders, as far as the entries Access stored in them show them: Turkish weighs
// I and dotless i alike, dotted İ as i, and Ç Ğ Ö Ş Ü as letters of their own; Croatian reads "dž",
// "lj" and "nj" as one letter each and weighs č ć đ š ž as letters of their own; Korean gives Latin
// letters and Hangul weights of its own; Chinese Taiwan and Japanese give ideographs weights of
// their own (Japanese katakana are General's); Swedish/Finnish weighs w as an accented v; Polish is
// General's for the characters its entries hold. Characters and letter pairs no entry shows are
// refused, named.
TEST(KeyEncoderTest, MeasuredOrdersAsFarAsStoredEntriesShowThem) {
    struct Case {
        uint16_t order;
        const char* text;
        const char* key;  // or "error: " and what the error names
    };
    // clang-format off
    const Case cases[] = {
        {1055, "\xC4\xB0STANBUL", "7F 59 6B 6D 4A 62 4C 6F 5E 01 00"},                // İSTANBUL, stored
        {1055, "I\xC4\x9E" "DIR", "7F 58 06 56 02 4F 58 06 69 01 00"},                // IĞDIR, stored
        {1055, "G\xC3\x9CM\xC3\x9C\xC5\x9EHANE", "7F 55 70 03 60 70 03 6C 07 57 4A 62 51 01 00"},  // GÜMÜŞHANE
        {1055, "Office Temas\xC4\xB1.thmx", "7F 64 53 53 59 4D 51 07 6D 51 60 4A 6B 58 06 1C 6D 57 60 75 01 00"},
        {1055, "B'twin MT540", "7F 4C 6D 73 59 62 07 60 6D 40 3E 36 01 01 01 01 80 0B 06 80 00"},
        {1055, "Quechua MH100 F&B", "7F 68 6F 51 4D 57 6F 4A 07 60 57 38 36 36 07 53 12 4C 01 00"},
        {1055, "Yap\xC4\xB1\xC5\x9Ft\xC4\xB1rma Hatalar\xC4\xB1",                            // stored
         "7F 76 4A 66 58 06 6C 07 6D 58 06 69 60 4A 07 57 4A 6D 4A 5E 4A 69 58 06 01 00"},
        {1055, "\xC4\x9F", "error: the character U+011F"},  // ğ
        {1050, "Ponavljaci", "7F 66 64 62 4A 71 5F 03 4A 4D 59 01 00"},             // stored
        {1050, "Ocjene1", "7F 64 4D 5B 51 62 51 38 01 00"},                           // stored
        {1050, "Ljubinje", "7F 5F 03 6F 4C 59 63 04 51 01 00"},                      // lj, nj: one letter each
        {1050, "Mad\xC5\xBE" "ar", "7F 60 4A 50 04 4A 69 01 02 02 04 00"},                 // Madžar: dž, with its accent
        {1050, "Br\xC4\x8D" "ko", "7F 4C 69 4E 02 5C 64 01 00"},                           // Brčko: č after c
        {1050, "NJIVA", "error: the letter U+004E U+004A"},
        {1050, "D\xC5\xBD", "error: the letter U+0044 U+017D"},                         // DŽ
        {1042, "korea", "7F CE D6 DB C3 BC 01 00"},                                    // stored
        {1042, "member", "7F D2 C3 D2 BE C3 DB 01 00"},                                // stored
        {1042, "\xED\x99\x8D\xEA\xB8\xB8\xEB\x8F\x99", "7F 75 68 4C 3F 51 F9 01 00"},  // 홍길동, stored
        {1042, "1051020303", "7F 38 36 40 38 36 3A 36 3C 36 3C 01 00"},               // stored
        {1042, "a-b", "error: the character U+002D"},
        {1028, "\xE5\x8F\xB0\xE4\xB8\xAD\xE5\xB8\x82\xE6\x99\xAF\xE9\xBB\x9E\xE8\xB3\x87\xE6\x96\x99",  // 台中市景點資料
         "7F 82 37 81 72 82 4D 95 7C AA F6 9A F9 8C F1 01 00"},
        {1028, "a-b", "error: the character U+002D"},
        {1041, "\xE5\x95\x86\xE5\x93\x81\xE3\x83\x9E\xE3\x82\xB9\xE3\x82\xBF",  // 商品マスタ, stored
         "7F 86 8F 8A FB 7F 32 7F 14 7F 1A 01 01 01 FF 02 80 FF 80 00"},
        {1041, "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF", "error: the character U+30C7"},  // データ: デ only in entries with ー
        {1053, "PROJECTwm", "7F 66 69 64 5B 51 4D 6D 71 60 01 02 02 02 02 02 02 02 03 00"},  // w: an accented v
        {1053, "\xC3\xA5", "error: the character U+00E5"},                                   // å
        {1045, "44-212", "7F 3E 3E 3A 38 3A 01 01 01 01 80 0F 06 82 00"},             // stored
        {1045, "~TMPCLP198791", "7F 2B 0F 6D 60 66 4D 5E 66 38 48 46 44 48 38 01 00"},  // stored
        {1045, "\xC5\x82", "error: the character U+0142"},  // ł
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        schema::ColumnDef column = Column(ColumnType::kText, 510);
        column.sort_order = c.order;
        const std::string key = KeyOf(column, Value::Text(c.text));
        const std::string expected = c.key;
        if (expected.rfind("error: ", 0) == 0) {
            EXPECT_EQ(key.rfind("error", 0), 0u) << key;
            EXPECT_NE(key.find(expected.substr(7) + " has no place in sort order " + std::to_string(c.order)),
                      std::string::npos)
                << key;
        } else {
            EXPECT_EQ(key, expected);
        }
    }
}

// Every entry Access stored in a measured order (tools/sortkeys/stored_keys_LCID.txt, read from the
// Access-made files its header lists) comes out of the engine's encoder byte for byte, but the
// entries that leave characters without a code, which are refused: those holding a character the
// order leaves out (the prolonged sound mark in Japanese) and those that admit more than one
// reading of their characters' weights (the one Korean entry "Office 테마.thmx").
TEST(KeyEncoderTest, EveryStoredEntryOfTheMeasuredOrdersIsRecomputed) {
    struct Order {
        uint16_t lcid;
        size_t refused;        // entries that leave characters without a code
        const char* left_out;  // a character they hold (UTF-8)
    };
    const Order orders[] = {
        {1028, 0, ""},
        {1041, 2, "\xE3\x83\xBC"},
        {1042, 1, "\xED\x85\x8C"},
        {1045, 0, ""},
        {1050, 0, ""},
        {1053, 0, ""},
        {1055, 0, ""},
        {2052, 0, ""},
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.lcid);
        const std::string path = std::string(OVS_SOURCE_DIR) + "/tools/sortkeys/stored_keys_" +
                                 std::to_string(order.lcid) + ".txt";
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << path;
        schema::ColumnDef column = Column(ColumnType::kText, 510);
        column.sort_order = order.lcid;
        size_t entries = 0, equal = 0, refused = 0;
        char line[4096];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            std::string l(line);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            if (l.empty() || l[0] == '#') continue;
            const size_t tab1 = l.find('\t'), tab2 = l.find('\t', tab1 + 1);
            ASSERT_NE(tab2, std::string::npos) << l;
            std::string stored;
            for (size_t i = 0; i + 1 < tab1; i += 2) stored += (stored.empty() ? "" : " ") + l.substr(i, 2);
            const std::string text = l.substr(tab2 + 1);
            const std::string computed = KeyOf(column, Value::Text(text));
            ++entries;
            if (computed == stored) {
                ++equal;
            } else if (*order.left_out != '\0' && text.find(order.left_out) != std::string::npos &&
                       computed.rfind("error", 0) == 0) {
                ++refused;
            } else {
                ADD_FAILURE() << "\"" << text << "\": stored " << stored << ", computed " << computed;
            }
        }
        std::fclose(f);
        EXPECT_GT(entries, 0u);
        EXPECT_EQ(refused, order.refused);
        EXPECT_EQ(equal + refused, entries);
    }
}

TEST(KeyEncoderTest, DescendingTextIsInvertedAndEnded) {
    // ascending "ABC" = 7F | 4A 4C 4D 01 00; descending: 80 | ~(4A 4C 4D 01 00) 00
    EXPECT_EQ(KeyOf(Column(ColumnType::kText, 510), Value::Text("abc"), false), "80 B5 B3 B2 FE FF 00");
}

TEST(KeyEncoderTest, UnmappableTextIsAnErrorNotAKey) {
    const char* texts[] = {
        "\xC3\x86-",  // an expansion (AE) whose count before a hyphen no stored entry shows
        "\xEF\xAC\x81"
        "\xC3\xA9",           // the ligature fi before an accent, likewise
        "a\xF0\x9F\x98\x80",  // outside the BMP
        "\xC3",               // broken UTF-8
        "\xC0\xA2",           // an overlong quote, stored as two U+FFFD: keyed as '"' it missed its row
        "\xED\xA0\x80",       // a surrogate, likewise stored as U+FFFD
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        Key k;
        Status s = AppendColumnKey(Column(ColumnType::kText, 510), true, Value::Text(t), k);
        EXPECT_EQ(s.number(), ErrorNumber::kNotSupported);
    }
    schema::ColumnDef other_order = Column(ColumnType::kText, 510);
    other_order.sort_order = 0x0407;
    Key k;
    EXPECT_EQ(AppendColumnKey(other_order, true, Value::Text("a"), k).number(), ErrorNumber::kNotSupported);
}

TEST(KeyEncoderTest, MultiColumnKeyConcatenatesInIndexOrder) {
    schema::TableDefinition t;
    t.name = "T";
    t.columns = {Column(ColumnType::kLong), Column(ColumnType::kText, 20)};
    t.columns[0].column_id = 0;
    t.columns[1].column_id = 1;
    schema::RealIndexDef idx;
    idx.columns = {{1, true}, {0, false}};
    auto key = EncodeKey(t, idx, {Value::Long(1), Value::Text("a")});
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(Hex(*key), "7F 4A 01 00 80 7F FF FF FE");
    EXPECT_FALSE(EncodeKey(t, idx, {Value::Long(1)}).ok());  // too few values
}

}  // namespace
}  // namespace jet::index
