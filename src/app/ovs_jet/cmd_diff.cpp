// ovs-jet diff A B [--table NAME]... [--json] [--summary]: what changed from database A to database
// B (database_diff.h), as readable text or as JSON. Exit status 0 when they are equal, 1 when they
// differ, 2 for bad usage or a file that cannot be read, as diff(1) does, so that a script never
// takes a failure for "they differ".
#include <ostream>

#include "app/ovs_jet/command.h"
#include "app/ovs_jet/database_diff.h"
#include "app/ovs_jet/json_text.h"
#include "app/ovs_jet/tool_support.h"

namespace ovs_jet {
namespace {

constexpr size_t kFlushAt = 1 << 16;

// Hands the text gathered so far to `out` once there is a good deal of it.
void FlushIfLarge(std::string* buf, std::ostream& out) {
    if (buf->size() < kFlushAt) return;
    out << *buf;
    buf->clear();
}

// A value as a person reads it in one line: Null, numbers bare, text quoted with escapes.
void AppendShown(const jet::Value& v, std::string* out) {
    if (v.is_null()) {
        *out += "Null";
    } else {
        AppendJsonValue(v, out);
    }
}

void AppendRowText(const std::vector<std::string>& names, const jet::Row& row, std::string* out) {
    for (size_t k = 0; k < row.size() && k < names.size(); ++k) {
        *out += k ? " " : "";
        *out += names[k] + "=";
        AppendShown(row[k], out);
    }
}

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string RowCounts(const TableDiff& t) {
    std::string s = std::to_string(t.rows_added.size()) + " added, " + std::to_string(t.rows_removed.size()) +
                    " removed, " + std::to_string(t.rows_changed.size()) + " changed";
    s += t.key_columns.empty() ? " (matched by every column)" : " (matched by ";
    for (size_t k = 0; k < t.key_columns.size(); ++k) s += (k ? ", " : "") + t.key_columns[k];
    if (!t.key_columns.empty()) s += ")";
    return s;
}

void WriteText(const DatabaseDiff& diff, const std::string& a, const std::string& b, bool summary,
               std::ostream& out) {
    std::string buf;
    size_t tables_added = 0, tables_removed = 0, tables_changed = 0, added = 0, removed = 0, changed = 0,
           rows_compared = 0;
    for (const TableDiff& t : diff.tables) {
        rows_compared += std::max(t.rows_in_a, t.rows_in_b);
        if (!t.Differs()) continue;
        if (t.presence != TableDiff::Presence::kBoth) {
            bool in_b = t.presence == TableDiff::Presence::kOnlyInB;
            ++(in_b ? tables_added : tables_removed);
            buf += "table " + t.name + ": " + (in_b ? "added (" : "removed (") +
                   Plural(in_b ? t.rows_in_b : t.rows_in_a, "row", "rows") + ")\n";
            continue;
        }
        ++tables_changed;
        added += t.rows_added.size();
        removed += t.rows_removed.size();
        changed += t.rows_changed.size();
        buf += "table " + t.name + ": rows " + RowCounts(t) + "\n";
        if (summary) continue;
        for (const auto& [what, changes] :
             {std::pair{"column", &t.columns}, std::pair{"index", &t.indexes}}) {
            for (const DefinitionChange& c : *changes) {
                std::string kind = std::string(what) + (c.old_text.empty()   ? " added  "
                                                        : c.new_text.empty() ? " removed"
                                                                             : " changed");
                buf += "  " + kind + "  " + c.name + "  " +
                       (c.old_text.empty()   ? c.new_text
                        : c.new_text.empty() ? c.old_text
                                             : c.old_text + " -> " + c.new_text) +
                       "\n";
            }
        }
        for (const jet::Row& row : t.rows_added) {
            buf += "  + ";
            AppendRowText(t.columns_of_b, row, &buf);
            buf += '\n';
            FlushIfLarge(&buf, out);
        }
        for (const jet::Row& row : t.rows_removed) {
            buf += "  - ";
            AppendRowText(t.columns_of_a, row, &buf);
            buf += '\n';
            FlushIfLarge(&buf, out);
        }
        for (const RowChange& r : t.rows_changed) {
            buf += "  ~ ";
            AppendRowText(t.key_columns, r.key, &buf);
            buf += ':';
            for (size_t k = 0; k < r.changes.size(); ++k) {
                buf += (k ? "; " : " ") + r.changes[k].column + " ";
                AppendShown(r.changes[k].old_value, &buf);
                buf += " -> ";
                AppendShown(r.changes[k].new_value, &buf);
            }
            buf += '\n';
            FlushIfLarge(&buf, out);
        }
    }
    for (const LinkedTableChange& l : diff.linked_tables) {
        buf += "linked table " + l.name + ": " +
               (l.old_text.empty()   ? "added (" + l.new_text + ")"
                : l.new_text.empty() ? "removed (" + l.old_text + ")"
                                     : "changed " + l.old_text + " -> " + l.new_text) +
               "\n";
    }
    for (const std::string& n : diff.not_compared) buf += "note: not compared: " + n + "\n";
    if (diff.Equal()) {
        buf += a + " and " + b + " are equal (" + Plural(diff.tables.size(), "table", "tables") + ", " +
               Plural(rows_compared, "row", "rows") + ")\n";
    } else {
        buf += a + " and " + b + " differ: tables " + std::to_string(tables_added) + " added, " +
               std::to_string(tables_removed) + " removed, " + std::to_string(tables_changed) +
               " changed; rows " + std::to_string(added) + " added, " + std::to_string(removed) +
               " removed, " + std::to_string(changed) + " changed" +
               (diff.linked_tables.empty()
                    ? ""
                    : "; linked tables " + std::to_string(diff.linked_tables.size()) + " changed") +
               "\n";
    }
    out << buf;
}

void AppendJsonRow(const std::vector<std::string>& names, const jet::Row& row, std::string* out) {
    *out += '{';
    for (size_t k = 0; k < row.size() && k < names.size(); ++k) {
        *out += k ? ", " : "";
        AppendJsonString(names[k], out);
        *out += ": ";
        AppendJsonValue(row[k], out);
    }
    *out += '}';
}

void AppendJsonText(const std::string& text, std::string* out) {
    if (text.empty()) {
        *out += "null";
    } else {
        AppendJsonString(text, out);
    }
}

void WriteJson(const DatabaseDiff& diff, const std::string& a, const std::string& b, std::ostream& out) {
    std::string buf = "{\n  \"a\": " + JsonString(a) + ",\n  \"b\": " + JsonString(b) +
                      ",\n  \"equal\": " + (diff.Equal() ? "true" : "false") + ",\n  \"tables\": [";
    bool first_table = true;
    for (const TableDiff& t : diff.tables) {
        if (!t.Differs()) continue;
        buf += first_table ? "\n    {" : ",\n    {";
        first_table = false;
        bool both = t.presence == TableDiff::Presence::kBoth;
        buf += "\"name\": " + JsonString(t.name) + ", \"change\": \"" +
               (both                                          ? "changed"
                : t.presence == TableDiff::Presence::kOnlyInB ? "added"
                                                              : "removed") +
               "\"";
        buf += ", \"rowCountA\": " +
               (t.presence == TableDiff::Presence::kOnlyInB ? "null" : std::to_string(t.rows_in_a));
        buf += ", \"rowCountB\": " +
               (t.presence == TableDiff::Presence::kOnlyInA ? "null" : std::to_string(t.rows_in_b));
        if (!both) {
            buf += "}";
            continue;
        }
        for (const auto& [key, changes] :
             {std::pair{"columns", &t.columns}, std::pair{"indexes", &t.indexes}}) {
            buf += std::string(",\n     \"") + key + "\": [";
            for (size_t k = 0; k < changes->size(); ++k) {
                const DefinitionChange& c = (*changes)[k];
                buf += (k ? ", " : "") + std::string("{\"name\": ") + JsonString(c.name) + ", \"old\": ";
                AppendJsonText(c.old_text, &buf);
                buf += ", \"new\": ";
                AppendJsonText(c.new_text, &buf);
                buf += "}";
            }
            buf += "]";
        }
        buf += ",\n     \"matchedBy\": [";
        for (size_t k = 0; k < t.key_columns.size(); ++k)
            buf += (k ? ", " : "") + JsonString(t.key_columns[k]);
        buf += "]";
        for (const auto& [key, rows, names] : {std::tuple{"rowsAdded", &t.rows_added, &t.columns_of_b},
                                               std::tuple{"rowsRemoved", &t.rows_removed, &t.columns_of_a}}) {
            buf += std::string(",\n     \"") + key + "\": [";
            for (size_t k = 0; k < rows->size(); ++k) {
                buf += k ? ",\n       " : "\n       ";
                AppendJsonRow(*names, (*rows)[k], &buf);
                FlushIfLarge(&buf, out);
            }
            buf += "]";
        }
        buf += ",\n     \"rowsChanged\": [";
        for (size_t k = 0; k < t.rows_changed.size(); ++k) {
            const RowChange& r = t.rows_changed[k];
            buf += k ? ",\n       {\"key\": " : "\n       {\"key\": ";
            AppendJsonRow(t.key_columns, r.key, &buf);
            buf += ", \"values\": {";
            for (size_t c = 0; c < r.changes.size(); ++c) {
                buf += c ? ", " : "";
                AppendJsonString(r.changes[c].column, &buf);
                buf += ": {\"old\": ";
                AppendJsonValue(r.changes[c].old_value, &buf);
                buf += ", \"new\": ";
                AppendJsonValue(r.changes[c].new_value, &buf);
                buf += "}";
            }
            buf += "}}";
            FlushIfLarge(&buf, out);
        }
        buf += "]}";
    }
    buf += "\n  ]";
    // Present only when there is something to say, so the form of a plain comparison stays as it was.
    if (!diff.linked_tables.empty()) {
        buf += ",\n  \"linkedTables\": [";
        for (size_t k = 0; k < diff.linked_tables.size(); ++k) {
            const LinkedTableChange& l = diff.linked_tables[k];
            buf += (k ? ",\n    {\"name\": " : "\n    {\"name\": ") + JsonString(l.name) + ", \"old\": ";
            AppendJsonText(l.old_text, &buf);
            buf += ", \"new\": ";
            AppendJsonText(l.new_text, &buf);
            buf += "}";
        }
        buf += "]";
    }
    if (!diff.not_compared.empty()) {
        buf += ",\n  \"notCompared\": [";
        for (size_t k = 0; k < diff.not_compared.size(); ++k)
            buf += (k ? ", " : "") + JsonString(diff.not_compared[k]);
        buf += "]";
    }
    buf += "\n}\n";
    out << buf;
}

int RunDiff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Command& self = *FindCommand("diff");
    std::vector<std::string> files, only;
    bool json = false, summary = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--table") {
            if (i + 1 == args.size()) return UsageError(self, "--table needs a table name", err);
            only.push_back(args[++i]);
        } else if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--summary") {
            summary = true;
        } else if (args[i].rfind("--", 0) == 0) {
            return UsageError(self, "unknown option " + args[i], err);
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) return UsageError(self, "two files expected, A and B", err);
    if (json && summary) return UsageError(self, "--summary is for the text form, not --json", err);
    auto a = OpenDatabase(files[0], err);
    if (!a) return 2;
    auto b = OpenDatabase(files[1], err);
    if (!b) return 2;
    DatabaseDiff diff;
    jet::Status s = DiffDatabases(*a, *b, only, &diff);
    if (!s.ok()) {
        if (s.number() == jet::ErrorNumber::kTableNotFound) {
            err << "ovs-jet diff: no table named '" << s.detail() << "' in either file\n";
        } else {
            err << "ovs-jet diff: " << ErrorText(s) << "\n";
        }
        return 2;
    }
    if (json) {
        WriteJson(diff, files[0], files[1], out);
    } else {
        WriteText(diff, files[0], files[1], summary, out);
    }
    if (!out.good()) return 2;
    return diff.Equal() ? 0 : 1;
}

}  // namespace

Command DiffCommand() {
    return Command{
        "diff", "A B [--table NAME]... [--json] [--summary]",
        "what changed from A to B: tables, columns and indexes added, removed or changed, rows added, "
        "removed and changed (matched by primary key, else by every column); exit 0 equal, 1 different, "
        "2 trouble",
        RunDiff, "diff Anlage_Server.ovs Anlage_Single.ovs --table TidxTexts"};
}

}  // namespace ovs_jet
