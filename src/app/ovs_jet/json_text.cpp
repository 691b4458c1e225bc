#include "app/ovs_jet/json_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ovs_jet {
namespace {

// Days from 1970-01-01 to the civil date (y, m, d), proleptic Gregorian.
void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = yy + (*m <= 2 ? 1 : 0);
}

// A JSON number, or a string for the non-finite ones JSON has no number for.
std::string Number(double v, int digits) {
    std::string text = RealText(v, digits);
    return std::isfinite(v) ? text : "\"" + text + "\"";
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2 + 2);
    s.push_back('"');
    for (uint8_t b : bytes) {
        s.push_back(kDigits[b >> 4]);
        s.push_back(kDigits[b & 15]);
    }
    s.push_back('"');
    return s;
}

}  // namespace

std::string RealText(double v, int digits) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[40];
    for (int precision = digits == 9 ? 6 : 15; precision <= digits; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        bool same =
            digits == 9 ? std::strtof(buf, nullptr) == static_cast<float>(v) : std::strtod(buf, nullptr) == v;
        if (same) break;
    }
    return buf;
}

void AppendJsonString(const std::string& text, std::string* out) {
    out->push_back('"');
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* run = p;
        while (p < end && static_cast<unsigned char>(*p) >= 0x20 && *p != '"' && *p != '\\') ++p;
        out->append(run, p);
        if (p == end) break;
        unsigned char c = static_cast<unsigned char>(*p++);
        switch (c) {
            case '"':
                *out += "\\\"";
                break;
            case '\\':
                *out += "\\\\";
                break;
            case '\n':
                *out += "\\n";
                break;
            case '\r':
                *out += "\\r";
                break;
            case '\t':
                *out += "\\t";
                break;
            case '\b':
                *out += "\\b";
                break;
            case '\f':
                *out += "\\f";
                break;
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                *out += buf;
            }
        }
    }
    out->push_back('"');
}

std::string JsonString(const std::string& text) {
    std::string s;
    s.reserve(text.size() + 2);
    AppendJsonString(text, &s);
    return s;
}

std::string CurrencyText(int64_t v) {
    bool negative = v < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 10000),
                  static_cast<unsigned long long>(magnitude % 10000));
    return buf;
}

std::string DecimalText(const jet::Decimal& d) {
    // 96-bit magnitude to decimal digits by repeated division by 10.
    uint32_t w[3] = {d.magnitude[2], d.magnitude[1], d.magnitude[0]};  // most significant first
    std::string digits;
    while (w[0] != 0 || w[1] != 0 || w[2] != 0) {
        uint64_t rem = 0;
        for (uint32_t& word : w) {
            uint64_t cur = (rem << 32) | word;
            word = static_cast<uint32_t>(cur / 10);
            rem = cur % 10;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + rem));
    }
    if (digits.empty()) digits = "0";
    if (d.scale > 0) {
        if (digits.size() <= d.scale) digits.insert(digits.begin(), d.scale - digits.size() + 1, '0');
        digits.insert(digits.end() - d.scale, '.');
    }
    bool zero = d.magnitude[0] == 0 && d.magnitude[1] == 0 && d.magnitude[2] == 0;
    return (d.negative && !zero ? "-" : "") + digits;
}

std::string DateTimeText(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 3.0e6) return "";  // beyond year 9999 either way
    double day = std::trunc(v);
    int64_t ms = std::llround(std::fabs(v - day) * 86400000.0);
    int64_t days = static_cast<int64_t>(day);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += v < 0 ? -1 : 1;
    }
    int64_t y;
    unsigned m, d;
    CivilFromDays(days - 25569, &y, &m, &d);  // 1899-12-30 is 25569 days before 1970-01-01
    int64_t seconds = ms / 1000;
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(y),
                          m, d, static_cast<long long>(seconds / 3600),
                          static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    if (ms % 1000 != 0)
        std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), ".%03lld",
                      static_cast<long long>(ms % 1000));
    return buf;
}

std::string GuidText(const std::vector<uint8_t>& g) {
    if (g.size() != 16) return "";
    char buf[48];
    std::snprintf(buf, sizeof buf, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  g[3], g[2], g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13],
                  g[14], g[15]);
    return buf;
}

void AppendInteger(int64_t value, std::string* out) {
    char buf[24];
    int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
    out->append(buf, static_cast<size_t>(n));
}

void AppendJsonValue(const jet::Value& v, std::string* out) {
    using Kind = jet::Value::Kind;
    switch (v.kind()) {
        case Kind::kText:
            AppendJsonString(v.text(), out);
            return;
        case Kind::kByte:
        case Kind::kInteger:
        case Kind::kLong:
            AppendInteger(v.integer(), out);
            return;
        default:
            *out += JsonValue(v);
    }
}

std::string JsonValue(const jet::Value& v) {
    using Kind = jet::Value::Kind;
    switch (v.kind()) {
        case Kind::kNull:
            return "null";
        case Kind::kBoolean:
            return v.integer() != 0 ? "true" : "false";
        case Kind::kByte:
        case Kind::kInteger:
        case Kind::kLong:
            return std::to_string(v.integer());
        case Kind::kCurrency:
            return "\"" + CurrencyText(v.integer()) + "\"";
        case Kind::kSingle:
            return Number(v.real(), 9);
        case Kind::kDouble:
            return Number(v.real(), 17);
        case Kind::kDateTime: {
            std::string t = DateTimeText(v.real());
            return t.empty() ? Number(v.real(), 17) : "\"" + t + "\"";
        }
        case Kind::kText:
            return JsonString(v.text());
        case Kind::kBinary:
            return Hex(v.bytes());
        case Kind::kGuid:
            return "\"" + GuidText(v.bytes()) + "\"";
        case Kind::kNumeric:
            return "\"" + DecimalText(v.numeric()) + "\"";
    }
    return "null";
}

std::string TypeName(jet::ColumnType type) {
    using T = jet::ColumnType;
    switch (type) {
        case T::kBoolean:
            return "BOOLEAN";
        case T::kByte:
            return "BYTE";
        case T::kInteger:
            return "INT";
        case T::kLong:
            return "LONG";
        case T::kCurrency:
            return "MONEY";
        case T::kSingle:
            return "FLOAT";
        case T::kDouble:
            return "DOUBLE";
        case T::kDateTime:
            return "SHORT_DATE_TIME";
        case T::kBinary:
            return "BINARY";
        case T::kText:
            return "TEXT";
        case T::kOle:
            return "OLE";
        case T::kMemo:
            return "MEMO";
        case T::kGuid:
            return "GUID";
        case T::kNumeric:
            return "NUMERIC";
    }
    return "UNKNOWN_" + std::to_string(static_cast<int>(type));
}

}  // namespace ovs_jet
