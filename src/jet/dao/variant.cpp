#include "jet/dao/variant.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "jet/dao/error.h"
#include "jet/query/sort_value.h"

namespace jet::dao {
namespace {

std::string FormatReal(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

// Days since 1899-12-30 as "yyyy-mm-dd[ hh:mm:ss]".
std::string FormatDate(double days) {
    const double whole = std::floor(days);
    auto seconds = static_cast<int64_t>(std::llround(std::fabs(days - whole) * 86400.0));
    auto z = static_cast<int64_t>(whole) + 693899;  // days since 0000-03-01 (civil calendar)
    if (seconds >= 86400) {
        seconds -= 86400;
        ++z;
    }
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char buf[160];
    if (seconds == 0)
        std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                      static_cast<long long>(m), static_cast<long long>(d));
    else
        std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(y),
                      static_cast<long long>(m), static_cast<long long>(d),
                      static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                      static_cast<long long>(seconds % 60));
    return buf;
}

std::string FormatGuid(const std::vector<uint8_t>& b) {
    if (b.size() != 16) Fail(ErrorNumber::kTypeMismatch);
    char buf[64];
    std::snprintf(buf, sizeof buf, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return buf;
}

// Numeric text as the platform reads it: blanks around, an optional sign, digits with an optional
// fraction and exponent. False for anything else.
bool ParseNumber(const std::string& text, double& out) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return false;
    size_t end = text.find_last_not_of(" \t") + 1;
    const std::string s = text.substr(begin, end - begin);
    if (s.find_first_not_of("+-0123456789.eE") != std::string::npos) return false;
    char* stop = nullptr;
    out = std::strtod(s.c_str(), &stop);
    return stop == s.c_str() + s.size() && std::isfinite(out);
}

}  // namespace

std::string Variant::AsText() const {
    if (empty_) return std::string();
    switch (value_.kind()) {
        case Value::Kind::kNull:
            Fail(ErrorNumber::kInvalidUseOfNull);
        case Value::Kind::kText:
            return value_.text();
        case Value::Kind::kBoolean:
            return value_.integer() != 0 ? "True" : "False";
        case Value::Kind::kByte:
        case Value::Kind::kInteger:
        case Value::Kind::kLong:
            return std::to_string(value_.integer());
        case Value::Kind::kCurrency:
            return FormatReal(static_cast<double>(value_.integer()) / 10000.0, 19);
        case Value::Kind::kSingle:
            return FormatReal(value_.real(), 7);
        case Value::Kind::kDouble:
            return FormatReal(value_.real(), 15);
        case Value::Kind::kDateTime:
            return FormatDate(value_.real());
        case Value::Kind::kNumeric:
            return FormatReal(query::DecimalToDouble(value_.numeric()), 28);
        case Value::Kind::kGuid:
            return FormatGuid(value_.bytes());
        case Value::Kind::kBinary:
            Fail(ErrorNumber::kTypeMismatch);
    }
    Fail(ErrorNumber::kTypeMismatch);
}

double Variant::AsDouble() const {
    if (empty_) return 0;
    switch (value_.kind()) {
        case Value::Kind::kNull:
            Fail(ErrorNumber::kInvalidUseOfNull);
        case Value::Kind::kText: {
            double v = 0;
            if (!ParseNumber(value_.text(), v)) Fail(ErrorNumber::kTypeMismatch);
            return v;
        }
        case Value::Kind::kBoolean:
            return value_.integer() != 0 ? -1.0 : 0.0;
        case Value::Kind::kByte:
        case Value::Kind::kInteger:
        case Value::Kind::kLong:
            return static_cast<double>(value_.integer());
        case Value::Kind::kCurrency:
            return static_cast<double>(value_.integer()) / 10000.0;
        case Value::Kind::kSingle:
        case Value::Kind::kDouble:
        case Value::Kind::kDateTime:
            return value_.real();
        case Value::Kind::kNumeric:
            return query::DecimalToDouble(value_.numeric());
        case Value::Kind::kGuid:
        case Value::Kind::kBinary:
            Fail(ErrorNumber::kTypeMismatch);
    }
    Fail(ErrorNumber::kTypeMismatch);
}

int32_t Variant::AsLong() const {
    switch (value_.kind()) {
        case Value::Kind::kByte:
        case Value::Kind::kInteger:
        case Value::Kind::kLong:
            return static_cast<int32_t>(value_.integer());
        default:
            break;
    }
    // Like CLng: round half to even, then range-check.
    const double v = std::nearbyint(AsDouble());
    if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()))
        Fail(ErrorNumber::kOverflow);
    return static_cast<int32_t>(v);
}

bool Variant::AsBoolean() const {
    if (value_.kind() == Value::Kind::kText) {
        const std::string& t = value_.text();
        auto equals = [&](const char* word) {
            size_t i = 0;
            for (; word[i] != '\0'; ++i)
                if (i >= t.size() || std::tolower(static_cast<unsigned char>(t[i])) != word[i]) return false;
            return i == t.size();
        };
        if (equals("true")) return true;
        if (equals("false")) return false;
    }
    return AsDouble() != 0;
}

std::string Variant::DebugString() const {
    if (empty_) return "Empty";
    if (IsNull()) return "Null";
    if (value_.kind() == Value::Kind::kText) return "'" + value_.text() + "'";
    if (value_.kind() == Value::Kind::kBinary) return "<" + std::to_string(value_.bytes().size()) + " bytes>";
    return AsText();
}

}  // namespace jet::dao
