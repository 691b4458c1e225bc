#include "app/ovs_jet/write_support.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "app/common/utf8_path.h"
#include "app/ovs_jet/tool_support.h"
#include "jet/create/database_creator.h"
#include "jet/schema/names.h"

namespace ovs_jet {

namespace {

jet::Status Bad(const jet::schema::ColumnDef& c, const std::string& why) {
    return jet::Status::WithDescription(jet::ErrorNumber::kInvalidOperation, "Data type conversion error.",
                                        "column " + c.name + ": " + why);
}

bool Digits(const std::string& s, size_t from, size_t n) {
    if (from + n > s.size()) return false;
    for (size_t i = from; i < from + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// "yyyy-MM-ddTHH:mm:ss[.SSS]" as OLE days; before 1899-12-30 the day counts down and the time of day
// is added away from zero, as Jet stores such dates.
bool ParseDate(const std::string& s, double* out) {
    if (s.size() < 19 || !Digits(s, 0, 4) || s[4] != '-' || !Digits(s, 5, 2) || s[7] != '-' ||
        !Digits(s, 8, 2) || s[10] != 'T' || !Digits(s, 11, 2) || s[13] != ':' || !Digits(s, 14, 2) ||
        s[16] != ':' || !Digits(s, 17, 2)) {
        return false;
    }
    int y = std::atoi(s.substr(0, 4).c_str()), mo = std::atoi(s.substr(5, 2).c_str()),
        d = std::atoi(s.substr(8, 2).c_str());
    int h = std::atoi(s.substr(11, 2).c_str()), mi = std::atoi(s.substr(14, 2).c_str()),
        se = std::atoi(s.substr(17, 2).c_str());
    int ms = 0;
    if (s.size() > 19) {
        if (s[19] != '.' || s.size() != 23 || !Digits(s, 20, 3)) return false;
        ms = std::atoi(s.substr(20, 3).c_str());
    }
    // Only days the calendar has, in the years Jet's dates span (100 to 9999): 2023-02-30 is no date.
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 100 || mo < 1 || mo > 12 || h > 23 || mi > 59 || se > 59) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d < 1 || d > kMonthDays[mo - 1] + (mo == 2 && leap ? 1 : 0)) return false;
    int64_t day = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) + 25569;
    double time = (h * 3600.0 + mi * 60.0 + se + ms / 1000.0) / 86400.0;
    *out = day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
    return true;
}

// magnitude = magnitude * 10 + digit over 96 bits (low word first); false on overflow.
bool TimesTenPlus(std::array<uint32_t, 3>& m, uint32_t digit) {
    uint64_t carry = digit;
    for (uint32_t& w : m) {
        uint64_t v = static_cast<uint64_t>(w) * 10 + carry;
        w = static_cast<uint32_t>(v);
        carry = v >> 32;
    }
    return carry == 0;
}

// A decimal string as a 96-bit integer scaled by 10^scale; false when it has more decimals or
// overflows.
bool ParseScaled(const std::string& s, int scale, bool* negative, std::array<uint32_t, 3>* magnitude) {
    size_t i = 0;
    *negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) *negative = s[i++] == '-';
    std::array<uint32_t, 3> v{};
    int decimals = -1;
    bool any = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') return false;
        if (decimals >= 0 && ++decimals > scale) {
            if (c != '0') return false;  // more precision than the column keeps
            continue;
        }
        if (!TimesTenPlus(v, static_cast<uint32_t>(c - '0'))) return false;
        any = true;
    }
    for (int k = std::max(decimals, 0); k < scale; ++k) {
        if (!TimesTenPlus(v, 0)) return false;
    }
    *magnitude = v;
    return any;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHex(const std::string& s, std::vector<uint8_t>* out) {
    if (s.size() % 2) return false;
    out->clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        int a = HexDigit(s[i]), b = HexDigit(s[i + 1]);
        if (a < 0 || b < 0) return false;
        out->push_back(static_cast<uint8_t>(a * 16 + b));
    }
    return true;
}

}  // namespace

jet::Result<jet::ColumnType> ColumnTypeFromName(const std::string& name) {
    static const std::pair<const char*, jet::ColumnType> kTypes[] = {
        {"BOOLEAN", jet::ColumnType::kBoolean},
        {"BYTE", jet::ColumnType::kByte},
        {"INT", jet::ColumnType::kInteger},
        {"INTEGER", jet::ColumnType::kInteger},
        {"LONG", jet::ColumnType::kLong},
        {"MONEY", jet::ColumnType::kCurrency},
        {"CURRENCY", jet::ColumnType::kCurrency},
        {"FLOAT", jet::ColumnType::kSingle},
        {"SINGLE", jet::ColumnType::kSingle},
        {"DOUBLE", jet::ColumnType::kDouble},
        {"SHORT_DATE_TIME", jet::ColumnType::kDateTime},
        {"DATETIME", jet::ColumnType::kDateTime},
        {"BINARY", jet::ColumnType::kBinary},
        {"TEXT", jet::ColumnType::kText},
        {"OLE", jet::ColumnType::kOle},
        {"MEMO", jet::ColumnType::kMemo},
        {"GUID", jet::ColumnType::kGuid},
        {"NUMERIC", jet::ColumnType::kNumeric},
    };
    std::string upper;
    for (char c : name) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    for (const auto& [n, t] : kTypes) {
        if (upper == n) return t;
    }
    return jet::Status::WithDescription(jet::ErrorNumber::kInvalidOperation, "Invalid field data type.",
                                        name);
}

jet::Result<jet::Value> ValueFromJson(const jet::schema::ColumnDef& c, const JsonNode& v) {
    using K = JsonNode::Kind;
    if (v.is_null()) return jet::Value();
    switch (c.type) {
        case jet::ColumnType::kBoolean:
            if (v.kind != K::kBool) return Bad(c, "expected true or false");
            return jet::Value::Boolean(v.boolean);
        case jet::ColumnType::kByte:
        case jet::ColumnType::kInteger:
        case jet::ColumnType::kLong: {
            if (v.kind != K::kNumber || v.text.find_first_of(".eE") != std::string::npos)
                return Bad(c, "expected a whole number");
            long long n = std::strtoll(v.text.c_str(), nullptr, 10);
            if (c.type == jet::ColumnType::kByte && (n < 0 || n > 255)) return Bad(c, "out of range");
            if (c.type == jet::ColumnType::kInteger && (n < -32768 || n > 32767))
                return Bad(c, "out of range");
            if (n < INT32_MIN || n > INT32_MAX) return Bad(c, "out of range");
            if (c.type == jet::ColumnType::kByte) return jet::Value::Byte(static_cast<uint8_t>(n));
            if (c.type == jet::ColumnType::kInteger) return jet::Value::Integer(static_cast<int16_t>(n));
            return jet::Value::Long(static_cast<int32_t>(n));
        }
        case jet::ColumnType::kSingle:
        case jet::ColumnType::kDouble: {
            double d;
            if (v.kind == K::kNumber)
                d = std::strtod(v.text.c_str(), nullptr);
            else if (v.kind == K::kString && v.text == "NaN")
                d = NAN;
            else if (v.kind == K::kString && v.text == "Infinity")
                d = INFINITY;
            else if (v.kind == K::kString && v.text == "-Infinity")
                d = -INFINITY;
            else
                return Bad(c, "expected a number");
            return c.type == jet::ColumnType::kSingle ? jet::Value::Single(static_cast<float>(d))
                                                      : jet::Value::Double(d);
        }
        case jet::ColumnType::kCurrency:
        case jet::ColumnType::kNumeric: {
            if (v.kind != K::kString && v.kind != K::kNumber) return Bad(c, "expected a decimal string");
            bool negative;
            std::array<uint32_t, 3> magnitude;
            int scale = c.type == jet::ColumnType::kCurrency ? 4 : c.scale;
            if (!ParseScaled(v.text, scale, &negative, &magnitude))
                return Bad(c, "not a decimal of this column");
            if (c.type == jet::ColumnType::kCurrency) {
                uint64_t low = (static_cast<uint64_t>(magnitude[1]) << 32) | magnitude[0];
                if (magnitude[2] != 0 || low > static_cast<uint64_t>(INT64_MAX))
                    return Bad(c, "out of range");
                int64_t n = static_cast<int64_t>(low);
                return jet::Value::Currency(negative ? -n : n);
            }
            jet::Decimal d;
            d.negative = negative && (magnitude[0] | magnitude[1] | magnitude[2]) != 0;
            d.magnitude = magnitude;
            d.scale = c.scale;
            return jet::Value::Numeric(d);
        }
        case jet::ColumnType::kDateTime: {
            double days;
            if (v.kind != K::kString || !ParseDate(v.text, &days))
                return Bad(c, "expected yyyy-MM-ddTHH:mm:ss");
            return jet::Value::DateTime(days);
        }
        case jet::ColumnType::kText:
        case jet::ColumnType::kMemo:
            if (v.kind != K::kString) return Bad(c, "expected a string");
            return jet::Value::Text(v.text);
        case jet::ColumnType::kBinary:
        case jet::ColumnType::kOle: {
            std::vector<uint8_t> bytes;
            if (v.kind != K::kString || !ParseHex(v.text, &bytes)) return Bad(c, "expected hex digits");
            return jet::Value::Binary(std::move(bytes));
        }
        case jet::ColumnType::kGuid: {
            std::string hex;
            for (char ch : v.text) {
                if (ch != '{' && ch != '}' && ch != '-') hex.push_back(ch);
            }
            std::vector<uint8_t> b;
            if (v.kind != K::kString || hex.size() != 32 || !ParseHex(hex, &b))
                return Bad(c, "expected {XXXXXXXX-...}");
            // The text shows Data1..Data3 big-endian; the row keeps them little-endian.
            std::array<uint8_t, 16> g = {b[3], b[2], b[1],  b[0],  b[5],  b[4],  b[7],  b[6],
                                         b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]};
            return jet::Value::Guid(g);
        }
    }
    return Bad(c, "unsupported column type");
}

jet::Result<jet::schema::TableDefinition> TableFromDump(const JsonNode& table) {
    using K = JsonNode::Kind;
    auto bad = [&](const std::string& why) {
        return jet::Status::WithDescription(jet::ErrorNumber::kInvalidOperation, "Invalid table definition.",
                                            why);
    };
    const JsonNode* name = table.Find("name");
    const JsonNode* columns = table.Find("columns");
    if (!name || name->kind != K::kString || !columns || columns->kind != K::kArray)
        return bad("table without name or columns");
    jet::schema::TableDefinition t;
    t.name = name->text;
    for (const JsonNode& col : columns->items) {
        const JsonNode* cname = col.Find("name");
        const JsonNode* ctype = col.Find("type");
        if (!cname || cname->kind != K::kString || !ctype || ctype->kind != K::kString)
            return bad(t.name + ": column without name or type");
        jet::schema::ColumnDef c;
        c.name = cname->text;
        JET_ASSIGN_OR_RETURN(c.type, ColumnTypeFromName(ctype->text));
        const JsonNode* length = col.Find("length");
        long n = length && length->kind == K::kNumber ? std::strtol(length->text.c_str(), nullptr, 10) : 0;
        if (c.type == jet::ColumnType::kText) {
            if (n < 1 || n > 255) return bad(t.name + "." + c.name + ": Text length must be 1..255");
            c.length = static_cast<uint16_t>(2 * n);
        } else if (c.type == jet::ColumnType::kBinary) {
            c.length = static_cast<uint16_t>(n < 1 || n > 255 ? 255 : n);
        }
        if (c.type == jet::ColumnType::kText || c.type == jet::ColumnType::kMemo) {
            const JsonNode* compression = col.Find("unicodeCompression");
            const bool off = compression && compression->kind == K::kBool && !compression->boolean;
            c.extended_flags = off ? 0x00 : 0x01;  // compressible unless the dump says otherwise
        }
        if (const JsonNode* p = col.Find("precision"); p && p->kind == K::kNumber)
            c.precision = static_cast<uint8_t>(std::atoi(p->text.c_str()));
        if (const JsonNode* s = col.Find("scale"); s && s->kind == K::kNumber)
            c.scale = static_cast<uint8_t>(std::atoi(s->text.c_str()));
        if (c.type == jet::ColumnType::kNumeric && c.precision == 0) c.precision = 18;
        const JsonNode* autonumber = col.Find("autoNumber");
        if (autonumber && autonumber->kind == K::kBool && autonumber->boolean) {
            if (c.type == jet::ColumnType::kLong)
                c.flags |= 0x04;
            else if (c.type == jet::ColumnType::kGuid)
                c.flags |= 0x40;
        }
        if (const JsonNode* props = col.Find("properties"); props && props->kind == K::kObject) {
            if (const JsonNode* p = props->Find("AllowZeroLength"); p && p->kind == K::kBool)
                c.properties.allow_zero_length = p->boolean;
            if (const JsonNode* p = props->Find("Required"); p && p->kind == K::kBool)
                c.properties.required = p->boolean;
            if (const JsonNode* p = props->Find("DefaultValue"); p && p->kind == K::kString)
                c.properties.default_value = p->text;
        }
        t.columns.push_back(c);
    }
    if (const JsonNode* indexes = table.Find("indexes"); indexes && indexes->kind == K::kArray) {
        for (const JsonNode& ix : indexes->items) {
            auto flag = [&](const char* key) {
                const JsonNode* f = ix.Find(key);
                return f && f->kind == K::kBool && f->boolean;
            };
            const JsonNode* iname = ix.Find("name");
            const JsonNode* icols = ix.Find("columns");
            if (!iname || iname->kind != K::kString || !icols || icols->kind != K::kArray)
                return bad(t.name + ": index without name or columns");
            jet::schema::RealIndexDef r;
            for (const JsonNode& ic : icols->items) {
                const JsonNode* cn = ic.Find("name");
                const jet::schema::ColumnDef* c =
                    cn && cn->kind == K::kString ? t.FindColumn(cn->text) : nullptr;
                if (c == nullptr) return bad(t.name + "." + iname->text + ": index on an unknown column");
                const JsonNode* asc = ic.Find("ascending");
                r.columns.push_back({static_cast<uint16_t>(c - t.columns.data()),
                                     !(asc && asc->kind == K::kBool && !asc->boolean)});
            }
            bool primary = flag("primaryKey");
            r.flags = static_cast<uint8_t>(0x80 | (flag("unique") || primary ? 0x01 : 0) |
                                           (flag("ignoreNulls") ? 0x02 : 0) |
                                           (flag("required") || primary ? 0x08 : 0));
            jet::schema::LogicalIndexDef l;
            l.name = iname->text;
            l.real_index = static_cast<uint32_t>(t.real_indexes.size());
            // A foreign-key index is one only with its link, which CreateTable cannot give before
            // every table exists: LinksFromDump sets both afterwards.
            l.index_type = primary ? 1 : 0;
            t.real_indexes.push_back(r);
            t.logical_indexes.push_back(l);
        }
    }
    return t;
}

jet::Result<std::vector<jet::schema::LogicalIndexDef>> LinksFromDump(
    jet::DatabaseFile& db, const jet::schema::TableDefinition& table, const JsonNode& dump_table,
    std::vector<std::string>* unlinked) {
    using K = JsonNode::Kind;
    std::vector<jet::schema::LogicalIndexDef> links;
    const JsonNode* indexes = dump_table.Find("indexes");
    if (indexes == nullptr || indexes->kind != K::kArray) return links;
    auto number = [](const JsonNode* n) {
        return n && n->kind == K::kNumber ? static_cast<uint8_t>(std::atoi(n->text.c_str())) : uint8_t{0};
    };
    for (const JsonNode& ix : indexes->items) {
        const JsonNode* fk = ix.Find("foreignKey");
        if (!fk || fk->kind != K::kBool || !fk->boolean) continue;
        const JsonNode* name = ix.Find("name");
        const std::string index_name = name && name->kind == K::kString ? name->text : std::string();
        const JsonNode* ref = ix.Find("references");
        const JsonNode* ref_table = ref ? ref->Find("table") : nullptr;
        const JsonNode* ref_index = ref ? ref->Find("index") : nullptr;
        if (!ref_table || ref_table->kind != K::kString || !ref_index || ref_index->kind != K::kString) {
            unlinked->push_back(table.name + "." + index_name);
            continue;
        }
        auto missing = [&](const std::string& what) {
            return jet::Status::WithDescription(jet::ErrorNumber::kItemNotFound,
                                                "The foreign key " + table.name + "." + index_name +
                                                    " refers to " + what +
                                                    ", which the dump does not create.");
        };
        const jet::schema::LogicalIndexDef* own = nullptr;
        for (const auto& l : table.logical_indexes) own = l.name == index_name ? &l : own;
        auto related = db.Table(ref_table->text);
        if (own == nullptr || !related.ok()) return missing("table " + ref_table->text);
        const jet::schema::LogicalIndexDef* target = nullptr;
        for (const auto& l : (*related)->logical_indexes) target = l.name == ref_index->text ? &l : target;
        if (target == nullptr) return missing("index " + ref_table->text + "." + ref_index->text);
        jet::schema::LogicalIndexDef link = *own;
        link.index_type = 2;
        link.related_table_page = (*related)->tdef_page;
        link.related_index = static_cast<int32_t>(target->number);
        link.related_table_type = number(ref->Find("relatedTableType"));
        link.cascade_updates = number(ref->Find("cascadeUpdates"));
        link.cascade_deletes = number(ref->Find("cascadeDeletes"));
        links.push_back(link);
    }
    return links;
}

jet::Result<jet::Row> RowFromObject(const jet::schema::TableDefinition& table, const JsonNode& object) {
    if (object.kind != JsonNode::Kind::kObject) {
        return jet::Status::WithDescription(jet::ErrorNumber::kInvalidOperation,
                                            "A row must be a JSON object.");
    }
    jet::Row row(table.columns.size());
    for (const auto& [name, value] : object.members) {
        const jet::schema::ColumnDef* c = table.FindColumn(name);
        if (c == nullptr) return jet::Status::Error(jet::ErrorNumber::kItemNotFound, "column " + name);
        JET_ASSIGN_OR_RETURN(row[static_cast<size_t>(c - table.columns.data())], ValueFromJson(*c, value));
    }
    return row;
}

int ChangeOnCopy(const std::string& path, bool create, std::ostream& err,
                 const std::function<jet::Status(jet::DatabaseFile&)>& change) {
    namespace fs = std::filesystem;
    jet::FileSystem& files = jet::DefaultFileSystem();
    if (create && files.Exists(path)) {
        err << "ovs-jet: " << path << ": the file exists already\n";
        return 1;
    }
    if (!create && !files.Exists(path)) {
        err << "ovs-jet: " << path << ": "
            << ErrorText(jet::Status::Error(jet::ErrorNumber::kFileNotFound, path)) << "\n";
        return 1;
    }
    const std::string work = path + ".ovs-jet-new";
    (void)files.Remove(work);  // a leftover of an earlier run; usually there is none
    jet::Status status;
    {
        auto open = [&]() -> jet::Result<std::unique_ptr<jet::DatabaseFile>> {
            if (create) return jet::create::CreateDatabase(files, work);
            // `work` does not exist: copy_file's overwrite is broken in mingw's libstdc++ 12.
            std::error_code ec;
            fs::copy_file(app::Utf8Path(path), app::Utf8Path(work), ec);
            if (ec) return jet::Status::IoError("cannot copy the file: " + ec.message());
            return jet::DatabaseFile::Open(files, work, true);
        };
        auto db = open();
        status = db.ok() ? change(**db) : db.status();
        // What opening for writing settled (rows a killed writer left without their index entries,
        // counters behind their table's highest number) is said, once.
        if (db.ok()) {
            for (const std::string& note : (*db)->Notes())
                err << "ovs-jet: " << path << ": note: " << note << "\n";
        }
        // The copy must be on stable storage before it takes the original's place.
        if (status.ok()) status = (*db)->Flush();
    }
    if (!status.ok()) {
        (void)files.Remove(work);
        err << "ovs-jet: " << path << ": " << ErrorText(status) << "\n";
        return 1;
    }
    // The engine's rename replaces the original on every platform (std::filesystem's does not on Windows).
    status = files.Rename(work, path);
    if (!status.ok()) {
        (void)files.Remove(work);
        err << "ovs-jet: " << path << ": cannot replace the file: " << ErrorText(status) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace ovs_jet
