// app/ovs_convert/demo_databases.cpp
// The demo's project databases: both hold the tables the merge works on. The server has German
// only; the client adds English and French, shares some texts, fonts and font classes with the
// server (with other values, so that the data-precedence choice shows) and has some of its own.
#include <functional>
#include <map>
#include <memory>

#include "app/ovs_convert/demo_pair.h"
#include "jet/create/database_creator.h"
#include "jet/engine/database_file.h"

namespace ovs_convert::demo {
namespace {

using jet::ColumnType;
using jet::Value;

struct ColumnSpec {
    std::string name;
    ColumnType type;
    uint16_t chars = 0;     // Text only
    bool required = false;  // language columns of font classes and text flags: required, default 0
};

// Plain (non-unique) indexes by column names, as project databases have them for their searches.
using IndexSpec = std::vector<std::vector<std::string>>;

Value T(const char* s) { return s == nullptr ? Value() : Value::Text(s); }
Value L(int32_t v) { return Value::Long(v); }
Value I(int16_t v) { return Value::Integer(v); }

class Builder {
 public:
    explicit Builder(jet::DatabaseFile& db) : db_(db) {}

    // A table with an AutoNumber "ID" primary key first, then the given columns.
    bool Table(const std::string& name, const std::vector<ColumnSpec>& columns, const IndexSpec& indexes,
               std::string& error) {
        jet::schema::TableDefinition t;
        t.name = name;
        jet::schema::ColumnDef id;
        id.name = "ID";
        id.type = ColumnType::kLong;
        id.flags = 0x04 | 0x02;
        t.columns.push_back(id);
        for (const ColumnSpec& c : columns) {
            jet::schema::ColumnDef col;
            col.name = c.name;
            col.type = c.type;
            col.flags = 0x02;
            if (c.type == ColumnType::kText) col.length = static_cast<uint16_t>(2 * c.chars);
            if (c.type == ColumnType::kText || c.type == ColumnType::kMemo) {
                col.extended_flags = 0x01;
                col.properties.allow_zero_length = !c.required;
            }
            if (c.required) {
                col.properties.required = true;
                col.properties.default_value = "0";
            }
            t.columns.push_back(col);
        }
        jet::schema::RealIndexDef pk;
        pk.columns = {{0, true}};
        pk.flags = 0x01 | 0x08 | 0x80;
        t.real_indexes.push_back(pk);
        jet::schema::LogicalIndexDef lpk;
        lpk.name = "PrimaryKey";
        lpk.index_type = 1;
        t.logical_indexes.push_back(lpk);
        for (const std::vector<std::string>& cols : indexes) {
            jet::schema::RealIndexDef real;
            std::string index_name;
            for (const std::string& c : cols) {
                for (size_t i = 0; i < t.columns.size(); ++i) {
                    if (t.columns[i].name == c) real.columns.push_back({static_cast<uint16_t>(i), true});
                }
                index_name += c;
            }
            real.flags = 0x80;
            t.real_indexes.push_back(real);
            jet::schema::LogicalIndexDef logical;
            logical.name = index_name;
            logical.real_index = static_cast<uint32_t>(t.real_indexes.size() - 1);
            t.logical_indexes.push_back(logical);
        }
        jet::Status st = db_.CreateTable(t);
        if (!st.ok()) {
            error = "table " + name + ": " + st.ToString();
            return false;
        }
        next_id_[name] = 1;
        return true;
    }

    // One row; the ID is numbered here, the other values follow the columns' order.
    bool Row(const std::string& table, std::vector<Value> values, std::string& error) {
        auto def = db_.Table(table);
        if (!def.ok()) {
            error = "table " + table + ": " + def.status().ToString();
            return false;
        }
        values.insert(values.begin(), L(next_id_[table]++));
        values.resize((*def)->columns.size());
        auto row = db_.InsertRow(**def, values);
        if (!row.ok()) {
            error = "row of " + table + ": " + row.status().ToString();
            return false;
        }
        return true;
    }

 private:
    jet::DatabaseFile& db_;
    std::map<std::string, int32_t> next_id_;
};

}  // namespace

bool MakeProjectDatabase(const std::string& host_file, bool server, std::string& error) {
    auto created = jet::create::CreateDatabase(jet::DefaultFileSystem(), host_file);
    if (!created.ok()) {
        error = "the engine could not create " + host_file + ": " + created.status().ToString();
        return false;
    }
    jet::DatabaseFile& db = **created;
    Builder b(db);
    const std::string name = server ? kServer : kClient;
    // Language columns: the server speaks German; the client German, English and French.
    std::vector<const char*> langs =
        server ? std::vector<const char*>{"L1031"} : std::vector<const char*>{"L1031", "L1033", "L1036"};
    auto with_langs = [&](std::vector<ColumnSpec> cols, bool required) {
        for (const char* l : langs) cols.push_back({l, ColumnType::kText, 255, required});
        return cols;
    };
    bool ok = b.Table("TcfgLanguages",
                      {{"LCID", ColumnType::kLong},
                       {"KBLayout", ColumnType::kText, 50},
                       {"Font", ColumnType::kText, 50}},
                      {{"LCID"}}, error) &&
              b.Table("TcfgSystem",
                      {{"Section", ColumnType::kText, 50},
                       {"Entry", ColumnType::kText, 100},
                       {"Value", ColumnType::kText, 255}},
                      {{"Section", "Entry"}}, error) &&
              b.Table("TvbfFormulas", {{"Name", ColumnType::kText, 64}, {"ProgID", ColumnType::kText, 255}},
                      {}, error) &&
              b.Table("TidxGroups",
                      {{"ParentID", ColumnType::kLong},
                       {"Name", ColumnType::kText, 255},
                       {"Type", ColumnType::kInteger},
                       {"Delete", ColumnType::kInteger},
                       {"Rename", ColumnType::kInteger},
                       {"Parameter", ColumnType::kInteger}},
                      {{"ParentID"}, {"Name"}}, error) &&
              b.Table("TidxTexts",
                      with_langs({{"ParentID", ColumnType::kLong},
                                  {"Name", ColumnType::kText, 255},
                                  {"ParamNames", ColumnType::kText, 255},
                                  {"Description", ColumnType::kMemo}},
                                 false),
                      {{"ParentID"}, {"Name"}}, error) &&
              b.Table("TidxFonts",
                      {{"Name", ColumnType::kText, 64},
                       {"FaceName", ColumnType::kText, 64},
                       {"Size", ColumnType::kInteger},
                       {"Bold", ColumnType::kInteger}},
                      {{"Name"}}, error) &&
              b.Table("TidxFontClasses",
                      with_langs({{"Name", ColumnType::kText, 64}, {"FontID", ColumnType::kLong}}, true),
                      {{"Name"}}, error) &&
              b.Table("TidxTextFlags",
                      with_langs({{"TextID", ColumnType::kLong}, {"Flags", ColumnType::kLong}}, true),
                      {{"TextID"}}, error);
    if (!ok) return false;

    // Languages.
    ok = b.Row("TcfgLanguages", {L(1031), T("00000407"), T("Arial")}, error);
    if (!server) {
        ok = ok && b.Row("TcfgLanguages", {L(1033), T("00000409"), T("Arial")}, error) &&
             b.Row("TcfgLanguages", {L(1036), T("0000040C"), T("Arial")}, error);
    }
    // System settings of the project itself, and the formula components of the server's designer.
    const std::string dir = std::string("C:\\Projekte\\") + name;
    for (auto [entry, value] : std::vector<std::pair<std::string, std::string>>{
             {"ProjectName", name},
             {"ProjectPath", dir},
             {"ProjectType", server ? "Server" : "Client"},
             {"ProjectTemplate", server ? "Server2" : "Client2"},
             {"ProjectTemplate2", server ? "Server2" : "Client2"},
             {"DesignerProject", name + ".vbp"}})
        ok = ok && b.Row("TcfgSystem", {T("Global"), Value::Text(entry), Value::Text(value)}, error);
    ok = ok && b.Row("TcfgSystem", {T("FormulaComponents"), Value::Text(name + ".cRezept"), T("1")}, error) &&
         b.Row("TcfgSystem", {T("FormulaComponents"), Value::Text(name + ".MFormeln"), T("1")}, error) &&
         b.Row("TcfgSystem", {T("Alarme"), T("Quittierung"), T("Einzeln")}, error) &&
         b.Row("TvbfFormulas", {T("Füllstand"), Value::Text(name + ".cRezept")}, error) &&
         b.Row("TvbfFormulas", {T("Durchfluss"), Value::Text(name + ".MFormeln")}, error);

    // Text trees: the system texts below the root of type -100, the user texts below the root of
    // type 0. Group IDs follow the insertion order: 1 system root, 2 user root, then the subgroups.
    ok = ok && b.Row("TidxGroups", {L(0), T("Systemtexte"), I(-100), I(0), I(0), I(0)}, error) &&
         b.Row("TidxGroups", {L(0), T("Benutzertexte"), I(0), I(0), I(0), I(0)}, error) &&
         b.Row("TidxGroups", {L(1), T("Alarme"), I(-1), I(0), I(0), I(0)}, error) &&
         b.Row("TidxGroups", {L(2), T("Bedienung"), I(0), I(1), I(1), I(0)}, error);
    if (!server) ok = ok && b.Row("TidxGroups", {L(2), T("Rezepte"), I(0), I(1), I(1), I(0)}, error);
    struct TextRow {
        int32_t parent;
        const char* name;
        const char* de;
        const char* en;
        const char* fr;
    };
    std::vector<TextRow> texts = server ? std::vector<TextRow>{
                                              {3, "Übertemperatur", "Übertemperatur Kessel @1@", nullptr, nullptr},
                                              {3, "Druckabfall", "Druckabfall Leitung @1@", nullptr, nullptr},
                                              {4, "Start", "Anlage starten", nullptr, nullptr},
                                              {4, "Stopp", "Anlage anhalten", nullptr, nullptr},
                                          }
                                        : std::vector<TextRow>{
                                              {3, "Übertemperatur", "Übertemperatur im Kessel @1@",
                                               "Overtemperature in boiler @1@", "Surchauffe chaudière @1@"},
                                              {3, "Füllstand", "Füllstand zu niedrig", "Level too low",
                                               "Niveau trop bas"},
                                              {4, "Start", "Start", "Start", "Démarrer"},
                                              {4, "Quittieren", "Störung quittieren", "Acknowledge fault",
                                               "Acquitter le défaut"},
                                              {5, "Laden", "Rezept laden", "Load recipe", "Charger la recette"},
                                          };
    for (const TextRow& t : texts) {
        std::vector<Value> row{L(t.parent), T(t.name), T(nullptr), T(t.parent == 3 ? "Meldung" : nullptr),
                               T(t.de)};
        if (!server) {
            row.push_back(T(t.en));
            row.push_back(T(t.fr));
        }
        ok = ok && b.Row("TidxTexts", row, error);
    }
    // Fonts, font classes and text flags: "Standard" in both with other values, one of each side's own.
    ok = ok && b.Row("TidxFonts", {T("Standard"), T("Arial"), I(server ? 10 : 11), I(0)}, error) &&
         b.Row("TidxFonts", {server ? T("Titel") : T("Meldung"), T("Tahoma"), I(14), I(-1)}, error);
    // Font classes name a font per language.
    std::vector<Value> standard_class{T("Normal"), L(1), T("Standard")};
    std::vector<Value> own_class{server ? T("Überschrift") : T("Alarmzeile"), L(2),
                                 server ? T("Titel") : T("Meldung")};
    if (!server) {
        standard_class.insert(standard_class.end(), {T("Standard"), T("Standard")});
        own_class.insert(own_class.end(), {T("Meldung"), T("Meldung")});
    }
    ok = ok && b.Row("TidxFontClasses", standard_class, error) && b.Row("TidxFontClasses", own_class, error);
    for (int32_t text_id : {1, 2}) {
        std::vector<Value> flags{L(text_id), L(server ? 1 : 3), T(server ? "1" : "3")};
        if (!server) flags.insert(flags.end(), {T("3"), T("0")});
        ok = ok && b.Row("TidxTextFlags", flags, error);
    }
    return ok;
}

}  // namespace ovs_convert::demo
