#include "jet/index/key_encoder.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "jet/index/index_page_format.h"
#include "jet/index/text_sort_codes.h"
#include "jet/unicode.h"

namespace jet::index {
namespace {

// Text and Memo keys hold at most the first 255 characters, as Jet's text column maximum.
constexpr size_t kMaxIndexedChars = 255;

// Markers of the General sort order key: end of the primary part, and of the whole value.
constexpr uint8_t kEndOfText = 0x01;
constexpr uint8_t kEndOfValue = 0x00;
constexpr uint8_t kAccentPlaceholder = 0x02;  // a character without an accent, before one that has it
constexpr uint8_t kUnprintableMidfix = 0x06;
// East Asian marks: three 2-bit marks a byte under a 0x80 prefix (marks of 3 at the end are left
// out), then a fixed closing sequence, and 0xFF when the unprintable section follows.
constexpr uint8_t kMarksPrefix = 0x80;
constexpr uint8_t kMarkLeftOut = 3;
constexpr uint8_t kMarksEnd[] = {0xFF, 0x02, 0x80, 0xFF, 0x80};
constexpr uint8_t kMarksBeforeUnprintables = 0xFF;

Status Unsupported(const schema::ColumnDef& column, const std::string& why) {
    return Status::WithDescription(
        ErrorNumber::kNotSupported,
        "The value of column '" + column.name + "' cannot be indexed: " + why + ".", "column " + column.name);
}

Status KindMismatch(const schema::ColumnDef& column) {
    return Status::WithDescription(
        ErrorNumber::kInvalidOperation,
        "The value given for column '" + column.name + "' does not match its type.", "column " + column.name);
}

void AppendBigEndian(uint64_t v, size_t bytes, Key& out) {
    for (size_t i = bytes; i-- > 0;) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Invert(Key& out, size_t from) {
    for (size_t i = from; i < out.size(); ++i) out[i] = static_cast<uint8_t>(~out[i]);
}

// Two's complement integers: big-endian with the sign bit turned, so negatives sort first.
void AppendInteger(int64_t v, size_t bytes, bool ascending, Key& out) {
    size_t start = out.size();
    uint64_t bits = static_cast<uint64_t>(v) ^ (uint64_t{1} << (8 * bytes - 1));
    AppendBigEndian(bits, bytes, out);
    if (!ascending) Invert(out, start);
}

// IEEE numbers: positives with the sign bit set, negatives inverted whole.
void AppendReal(uint64_t bits, size_t bytes, bool ascending, Key& out) {
    size_t start = out.size();
    bool negative = (bits >> (8 * bytes - 1)) != 0;
    if (!negative) bits ^= uint64_t{1} << (8 * bytes - 1);
    AppendBigEndian(bits, bytes, out);
    if (negative == ascending) Invert(out, start);
}

// Binary and GUID values: groups of eight bytes, each followed by 9 when more groups follow, or by
// the number of real bytes in the last (zero-padded) group. Descending inverts everything but the
// 9s between groups.
void AppendBinary(const std::vector<uint8_t>& data, bool ascending, Key& out) {
    size_t pos = 0;
    while (data.size() - pos > 8) {
        for (size_t i = 0; i < 8; ++i)
            out.push_back(ascending ? data[pos + i] : static_cast<uint8_t>(~data[pos + i]));
        out.push_back(9);
        pos += 8;
    }
    size_t rest = data.size() - pos;
    if (rest == 0) return;
    size_t start = out.size();
    for (size_t i = 0; i < 8; ++i) out.push_back(i < rest ? data[pos + i] : 0);
    out.push_back(static_cast<uint8_t>(rest));
    if (!ascending) Invert(out, start);
}

// UTF-8 to UTF-16 code units; false for ill-formed input. Text that is not UTF-8 is stored as U+FFFD
// (jet/unicode.h): keyed as the characters its bytes seem to spell, the entry would not match its row.
bool ToUtf16(const std::string& s, std::u16string& out) {
    size_t i = 0;
    while (i < s.size()) {
        const auto byte = static_cast<uint8_t>(s[i]);
        if (byte < 0x80) {  // most key text is ASCII
            out.push_back(byte);
            ++i;
            continue;
        }
        const int32_t cp = unicode::NextUtf8(s, &i);
        if (cp == unicode::kIllFormed) return false;
        unicode::AppendUtf16(static_cast<char32_t>(cp), &out);
    }
    return true;
}

void AppendMarks(std::vector<uint8_t> marks, Key& out) {
    while (!marks.empty() && marks.back() == kMarkLeftOut) marks.pop_back();
    for (size_t i = 0; i < marks.size(); i += 3) {
        uint8_t packed = kMarksPrefix;
        for (size_t k = 0; k < 3 && i + k < marks.size(); ++k) {
            packed = static_cast<uint8_t>(packed | (marks[i + k] << (2 * (2 - k))));
        }
        out.push_back(packed);
    }
    out.insert(out.end(), std::begin(kMarksEnd), std::end(kMarksEnd));
}

std::string OrderName(uint16_t order) {
    return order == kGeneralSortOrder ? "the General sort order" : "sort order " + std::to_string(order);
}

std::string CharName(char16_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// Text keys, laid out alike in every sort order: primary weights; then, when present, the accent
// section, the East Asian marks and the unprintable section, which records where apostrophes,
// hyphens and control characters stood.
//
// Positions: each character with primary weights is one position of the accent section (0x02 where
// it has no accent). Until the text's first accent an expansion (U+00DF = "ss") counts one position
// per letter it stands for, in the accent section's first fill and in the unprintable places, as
// the entries Access stored show ("Nuß-Nougat" records its hyphen at place 4, not 3); from the first
// accent on every character counts once. Expansions whose count no stored entry shows are refused
// where the count would show in the key.
Status AppendText(const schema::ColumnDef& column, const std::string& utf8, bool ascending, Key& out) {
    const uint16_t order = column.sort_order == 0 ? kGeneralSortOrder : column.sort_order;
    // The working buffers are kept from key to key: a row insert encodes a key per text index.
    thread_local std::u16string text;
    thread_local std::vector<uint8_t> accents, unprintables, marks;
    text.clear();
    accents.clear();
    unprintables.clear();
    marks.clear();
    if (!ToUtf16(utf8, text)) return Unsupported(column, "the text is not valid UTF-8");
    if (text.size() > kMaxIndexedChars) text.resize(kMaxIndexedChars);
    while (!text.empty() && text.back() == u' ') text.pop_back();

    size_t start = out.size();
    bool accents_started = false;  // an accent or modifier was met (the section exists)
    size_t accent_chars = 0;       // positions the accent section covers so far
    size_t accent_prefix = 0;      // a modifier that opened the section counts in no place
    size_t position = 0;
    char16_t uncounted = 0;  // an expansion before the first accent whose count is not known
    const bool letter_pairs = OrderHasLetterPairs(order);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        TextSortCode code;
        LetterPair pair = LetterPair::kNone;
        if (letter_pairs && i + 1 < text.size()) pair = LookUpLetterPair(c, text[i + 1], order, code);
        if (pair == LetterPair::kUnknownLetter) {
            return Unsupported(column, "the letter " + CharName(c) + " " + CharName(text[i + 1]) +
                                           " has no place in " + OrderName(order) + " known to the engine");
        }
        if (pair == LetterPair::kLetter) {
            ++i;  // the pair weighs as one letter, in one position
        } else {
            code = LookUpTextSortCode(c, order);
        }
        const size_t here = position;
        if (code.kind == TextSortCode::Kind::kUnknown) {
            return Unsupported(column, "the character " + CharName(c) + " has no place in " +
                                           OrderName(order) + " known to the engine");
        }
        const bool placed = code.kind == TextSortCode::Kind::kInternational ||
                            code.kind == TextSortCode::Kind::kAccentModifier ||
                            code.kind == TextSortCode::Kind::kUnprintable;
        if (placed && uncounted != 0) {
            return Unsupported(column, "the character " + CharName(uncounted) +
                                           " before an accent, apostrophe or hyphen has no known key");
        }
        if (code.primary_size > 0) {
            out.insert(out.end(), code.primary, code.primary + code.primary_size);
            if (!accents_started && code.elements > 1) {
                position += code.elements;
                if (!code.elements_confirmed) uncounted = c;
            } else {
                ++position;
            }
        }
        if (code.mark != 0) marks.push_back(code.mark);
        switch (code.kind) {
            case TextSortCode::Kind::kInternational:
            case TextSortCode::Kind::kAccentModifier:
                accents_started = true;
                if (accent_chars < here) {
                    accents.insert(accents.end(), here - accent_chars, kAccentPlaceholder);
                    accent_chars = here;
                }
                if (code.kind == TextSortCode::Kind::kInternational) {
                    accents.push_back(code.extra);
                    if (code.extra_size == 2) accents.push_back(code.extra_tail);
                    ++accent_chars;
                } else if (!accents.empty()) {
                    accents.back() = static_cast<uint8_t>(accents.back() + code.extra);
                } else {
                    accents.push_back(code.extra);
                    accent_prefix = 1;
                }
                break;
            case TextSortCode::Kind::kUnprintable: {
                // The recorded place counts the accent section's bytes as Jet lays them out.
                const size_t place =
                    accents_started ? accents.size() + (here - accent_chars) - accent_prefix : here;
                const uint16_t value = static_cast<uint16_t>((7 + 4 * place) | 0x8000);
                unprintables.push_back(static_cast<uint8_t>(value >> 8));
                unprintables.push_back(static_cast<uint8_t>(value));
                unprintables.push_back(kUnprintableMidfix);
                unprintables.push_back(code.extra);
                break;
            }
            default:
                break;
        }
    }
    out.push_back(kEndOfText);
    while (!accents.empty() && accents.back() <= kAccentPlaceholder) accents.pop_back();
    out.insert(out.end(), accents.begin(), accents.end());
    if (!marks.empty() || !unprintables.empty()) {
        out.push_back(kEndOfText);
        out.push_back(kEndOfText);
        if (!marks.empty()) AppendMarks(marks, out);
        if (!marks.empty() && !unprintables.empty()) out.push_back(kMarksBeforeUnprintables);
        if (!unprintables.empty()) {
            out.push_back(kEndOfText);
            out.insert(out.end(), unprintables.begin(), unprintables.end());
        }
    }
    if (!ascending) {
        out.push_back(kEndOfValue);
        Invert(out, start);
    }
    out.push_back(kEndOfValue);
    return Status::OK();
}

bool KnownOrder(const schema::ColumnDef& column) {
    return KnownSortOrder(column.sort_order, column.sort_version);
}

}  // namespace

int ColumnPosition(const schema::TableDefinition& table, uint16_t column_id) {
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].column_id == column_id) return static_cast<int>(i);
    }
    return -1;
}

Status AppendColumnKey(const schema::ColumnDef& column, bool ascending, const Value& value, Key& out) {
    const uint8_t value_flag = ascending ? format::kAscendingValue : format::kDescendingValue;
    if (column.type == ColumnType::kBoolean) {
        // Yes/No columns have no Null: the flag is always the value flag.
        bool v = !value.is_null() && Value::IsIntegerKind(value.kind()) && value.integer() != 0;
        if (!value.is_null() && !Value::IsIntegerKind(value.kind())) return KindMismatch(column);
        out.push_back(value_flag);
        bool low = v == ascending;  // true sorts first ascending
        out.push_back(low ? format::kBooleanTrue : format::kBooleanFalse);
        return Status::OK();
    }
    if (value.is_null()) {
        out.push_back(ascending ? format::kAscendingNull : format::kDescendingNull);
        return Status::OK();
    }
    const Value::Kind kind = value.kind();
    auto integer_in = [&](int64_t lo, int64_t hi, int64_t& v) {
        if (!Value::IsIntegerKind(kind)) return false;
        v = value.integer();
        return v >= lo && v <= hi;
    };
    int64_t iv = 0;
    switch (column.type) {
        case ColumnType::kByte:
            if (!integer_in(0, 255, iv)) return KindMismatch(column);
            out.push_back(value_flag);
            out.push_back(static_cast<uint8_t>(ascending ? iv : ~iv));
            return Status::OK();
        case ColumnType::kInteger:
            if (!integer_in(INT16_MIN, INT16_MAX, iv)) return KindMismatch(column);
            out.push_back(value_flag);
            AppendInteger(iv, 2, ascending, out);
            return Status::OK();
        case ColumnType::kLong:
            if (!integer_in(INT32_MIN, INT32_MAX, iv)) return KindMismatch(column);
            out.push_back(value_flag);
            AppendInteger(iv, 4, ascending, out);
            return Status::OK();
        case ColumnType::kCurrency:
            if (!Value::IsIntegerKind(kind)) return KindMismatch(column);
            out.push_back(value_flag);
            AppendInteger(value.integer(), 8, ascending, out);
            return Status::OK();
        case ColumnType::kSingle: {
            if (!Value::IsRealKind(kind)) return KindMismatch(column);
            out.push_back(value_flag);
            AppendReal(std::bit_cast<uint32_t>(static_cast<float>(value.real())), 4, ascending, out);
            return Status::OK();
        }
        case ColumnType::kDouble:
        case ColumnType::kDateTime:
            if (!Value::IsRealKind(kind)) return KindMismatch(column);
            out.push_back(value_flag);
            AppendReal(std::bit_cast<uint64_t>(value.real()), 8, ascending, out);
            return Status::OK();
        case ColumnType::kText:
        case ColumnType::kMemo:
            if (kind != Value::Kind::kText) return KindMismatch(column);
            if (!KnownOrder(column)) {
                return Unsupported(column, "its sort order (" + std::to_string(column.sort_order) +
                                               ", version " + std::to_string(column.sort_version) +
                                               ") is not known to the engine");
            }
            out.push_back(value_flag);
            return AppendText(column, value.text(), ascending, out);
        case ColumnType::kBinary:
            if (kind != Value::Kind::kBinary) return KindMismatch(column);
            out.push_back(value_flag);
            AppendBinary(value.bytes(), ascending, out);
            return Status::OK();
        case ColumnType::kGuid: {
            if (kind != Value::Kind::kGuid || value.bytes().size() != 16) return KindMismatch(column);
            // Keys hold a GUID in its written order: Data1..Data3 big-endian.
            std::vector<uint8_t> b = value.bytes();
            std::swap(b[0], b[3]);
            std::swap(b[1], b[2]);
            std::swap(b[4], b[5]);
            std::swap(b[6], b[7]);
            out.push_back(value_flag);
            AppendBinary(b, ascending, out);
            return Status::OK();
        }
        case ColumnType::kNumeric: {
            if (kind != Value::Kind::kNumeric) return KindMismatch(column);
            // Jet 4 order for Decimal: sign byte, then the 128-bit magnitude big-endian; negatives
            // ascending and positives descending are inverted, and the sign byte is set last.
            const Decimal& d = value.numeric();
            size_t start = out.size() + 1;
            out.push_back(value_flag);
            out.push_back(d.negative ? 0x80 : 0x00);
            AppendBigEndian(0, 4, out);
            for (size_t w = 3; w-- > 0;) AppendBigEndian(d.magnitude[w], 4, out);
            if (d.negative == ascending) Invert(out, start);
            out[start] = d.negative ? 0x00 : 0xFF;
            return Status::OK();
        }
        case ColumnType::kBoolean:
        case ColumnType::kOle:
            break;
    }
    return Unsupported(column, "columns of this type have no index key");
}

Result<Key> EncodeKey(const schema::TableDefinition& table, const schema::RealIndexDef& index,
                      const std::vector<Value>& values) {
    Key key;
    // Room for the whole key at once: a flag and at most eight bytes per number, about a byte per
    // character of a text (with its section ends), nine per eight bytes of binary data.
    size_t room = 0;
    for (const schema::IndexColumn& ic : index.columns) {
        const int pos = ColumnPosition(table, ic.column_id);
        if (pos < 0 || static_cast<size_t>(pos) >= values.size()) break;  // reported below
        const Value& v = values[static_cast<size_t>(pos)];
        const bool bytes = v.kind() == Value::Kind::kBinary || v.kind() == Value::Kind::kGuid;
        room += v.kind() == Value::Kind::kText ? v.text().size() + 8
                : bytes                        ? v.bytes().size() + v.bytes().size() / 8 + 10
                                               : 9;
    }
    key.reserve(std::min<size_t>(room, format::kMaxKeySize + 16));
    for (const schema::IndexColumn& ic : index.columns) {
        int pos = ColumnPosition(table, ic.column_id);
        if (pos < 0) {
            return Status::WithDescription(
                ErrorNumber::kInvalidOperation,
                "An index of table '" + table.name + "' names a column it does not have.",
                "table " + table.name);
        }
        if (static_cast<size_t>(pos) >= values.size()) {
            return Status::WithDescription(ErrorNumber::kInvalidOperation,
                                           "Too few values for the columns of table '" + table.name + "'.",
                                           "table " + table.name);
        }
        JET_RETURN_IF_ERROR(AppendColumnKey(table.columns[static_cast<size_t>(pos)], ic.ascending,
                                            values[static_cast<size_t>(pos)], key));
    }
    if (key.size() > format::kMaxKeySize) {
        return Status::WithDescription(
            ErrorNumber::kNotSupported,
            "The index key of a row of table '" + table.name + "' is longer than an index page can hold.",
            "table " + table.name);
    }
    return key;
}

namespace {
int NullCount(const schema::TableDefinition& table, const schema::RealIndexDef& index,
              const std::vector<Value>& values) {
    int nulls = 0;
    for (const schema::IndexColumn& ic : index.columns) {
        int pos = ColumnPosition(table, ic.column_id);
        if (pos < 0 || static_cast<size_t>(pos) >= values.size()) continue;
        const schema::ColumnDef& col = table.columns[static_cast<size_t>(pos)];
        if (col.type != ColumnType::kBoolean && values[static_cast<size_t>(pos)].is_null()) ++nulls;
    }
    return nulls;
}
}  // namespace

bool AllKeyColumnsNull(const schema::TableDefinition& table, const schema::RealIndexDef& index,
                       const std::vector<Value>& values) {
    return !index.columns.empty() &&
           NullCount(table, index, values) == static_cast<int>(index.columns.size());
}

bool AnyKeyColumnNull(const schema::TableDefinition& table, const schema::RealIndexDef& index,
                      const std::vector<Value>& values) {
    return NullCount(table, index, values) > 0;
}

}  // namespace jet::index
