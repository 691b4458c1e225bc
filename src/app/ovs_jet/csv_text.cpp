/*
 * Turns rows of values into CSV lines appended to the caller's string. AppendCsvRow puts commas
 * between the fields and leaves the form of each to AppendCsvValue, which chooses by the kind of
 * the value: numbers bare; text, dates, GUIDs and bytes in quotes. Lines end with a bare line
 * feed.
 */
#include "app/ovs_jet/csv_text.h"

#include "app/ovs_jet/json_text.h"

namespace ovs_jet {
namespace {

// Doubles each quote inside the text by copying up to and including it and then adding another:
// a"b becomes "a""b". The search resumes after the original quote, so the added one is never seen.
void AppendQuoted(const std::string& text, std::string* out) {
    out->push_back('"');
    size_t from = 0;
    for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', from)) {
        out->append(text, from, at + 1 - from);
        out->push_back('"');
        from = at + 1;
    }
    out->append(text, from, std::string::npos);
    out->push_back('"');
}

void AppendHex(const std::vector<uint8_t>& bytes, std::string* out) {
    static const char kDigits[] = "0123456789ABCDEF";
    out->push_back('"');
    for (uint8_t b : bytes) {
        // The high half of the byte comes first: 0x3F gives 3 and then F.
        out->push_back(kDigits[b >> 4]);
        out->push_back(kDigits[b & 15]);
    }
    out->push_back('"');
}

}  // namespace

void AppendCsvValue(const jet::Value& v, std::string* out) {
    using Kind = jet::Value::Kind;
    switch (v.kind()) {
        case Kind::kNull:
            // Null leaves the field empty, while empty text is written as a pair of quotes, so the
            // two remain distinct.
            return;
        case Kind::kBoolean:
            out->push_back(v.integer() != 0 ? '1' : '0');
            return;
        case Kind::kByte:
        case Kind::kInteger:
        case Kind::kLong:
            AppendInteger(v.integer(), out);
            return;
        case Kind::kCurrency:
            *out += CurrencyText(v.integer());
            return;
        case Kind::kSingle:
            *out += RealText(v.real(), 9);
            return;
        case Kind::kDouble:
            *out += RealText(v.real(), 17);
            return;
        case Kind::kDateTime: {
            std::string t = DateTimeText(v.real());
            if (t.empty()) {  // no calendar date: the day number itself
                *out += RealText(v.real(), 17);
                return;
            }
            // "2024-02-29T13:45:10": spreadsheets take a blank between date and time.
            t[t.find('T')] = ' ';
            AppendQuoted(t, out);
            return;
        }
        case Kind::kText:
            AppendQuoted(v.text(), out);
            return;
        case Kind::kBinary:
            AppendHex(v.bytes(), out);
            return;
        case Kind::kGuid:
            AppendQuoted(GuidText(v.bytes()), out);
            return;
        case Kind::kNumeric:
            *out += DecimalText(v.numeric());
            return;
    }
}

void AppendCsvHeader(const std::vector<std::string>& names, std::string* out) {
    for (size_t k = 0; k < names.size(); ++k) {
        if (k) out->push_back(',');
        // Column names are quoted only if they hold a comma, a quote or a line break, unlike text
        // values, which are quoted every time.
        if (names[k].find_first_of(",\"\r\n") != std::string::npos) {
            AppendQuoted(names[k], out);
        } else {
            *out += names[k];
        }
    }
    out->push_back('\n');
}

void AppendCsvRow(const std::vector<jet::Value>& row, std::string* out) {
    for (size_t k = 0; k < row.size(); ++k) {
        if (k) out->push_back(',');
        AppendCsvValue(row[k], out);
    }
    out->push_back('\n');
}

}  // namespace ovs_jet
