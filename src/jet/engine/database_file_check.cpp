// DatabaseFile::CheckFile, the consistency check of the inspection tool. It looks at the file the way
// the scans and the page allocator rely on it:
//   - the file holds every page its tables name, and its catalog lists the system tables (else the
//     catalog cannot be read: the one problem). A file cut short is the one problem reported when
//     its global free-page map shows it: Access and this engine mark every page from the end of the
//     file to the end of the map's reach as free, so pages past the end that the map holds in use
//     were cut off. Without that, pages past the end are damage in whatever names them, and the rest
//     of the check runs;
//   - every table's definition, usage maps and rows decode (every column, long values included);
//   - every page a usage map lists is of the kind that map is for (a table's data pages, LVAL
//     pages of a Memo/OLE column, index pages), and is not also listed by another map;
//   - no page in use is marked free in the global free map (the allocator would hand it out again);
//   - each table's indexes agree with its rows (jet/index, through CheckIndexes).
// Notes, not problems: data pages with rows of a table that no map lists (Access leaks such pages;
// every reader passes over them), map pointers to page 0xFFFFFF (every reader ignores them), and
// AutoNumber counters behind their table's highest number (writes continue after the highest).
// Not checked, and said so: index entries of rows whose keys the engine cannot compute.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "jet/engine/database_file.h"
#include "jet/engine/database_file_impl.h"
#include "jet/index/index_check.h"
#include "jet/index/key_encoder.h"
#include "jet/rows/lval_format.h"
#include "jet/rows/row_reader.h"
#include "jet/rows/table_scan.h"
#include "jet/schema/catalog_format.h"
#include "jet/schema/tdef_reader.h"
#include "jet/storage/data_page.h"
#include "jet/storage/usage_map.h"

namespace jet {
namespace {

std::string Quoted(const std::string& name) { return "'" + name + "'"; }

// A page of zeros: no page Jet writes or releases looks like that (a released page keeps its bytes).
bool Blank(const storage::Page& page) {
    return std::all_of(page.bytes.begin(), page.bytes.end(), [](uint8_t b) { return b == 0; });
}

class Checker {
 public:
    Checker(DatabaseFile::Impl& impl, DatabaseFile::CheckReport* report)
        : impl_(impl), file_(*impl.file), report_(report) {}

    void Run() {
        ReadFreeMap();
        if (CutShort() || CatalogUnreadable()) return;
        for (const CatalogEntry& e : impl_.catalog) {
            if (e.type != schema::catalog::kTypeTable) continue;
            CheckTable(e);
        }
        CheckStrayRows();
    }

 private:
    void Problem(const std::string& line) { report_->problems.push_back(line); }
    void Note(const std::string& line) { report_->notes.push_back(line); }

    // Pages past the end that the catalog's and the tables' definitions and maps name, in a file whose
    // free-page map holds pages past its end in use: a file cut short, whose tables cannot be read
    // whole. Free maps mark the pages past the end; they do not count.
    bool CutShort() {
        const uint32_t pages = file_.page_count();
        size_t past = 0;
        auto map = [&](schema::RowPointer where) {
            if (where.page == kNoPage) return;
            if (where.page >= pages) {
                ++past;
                return;
            }
            auto m = storage::ReadUsageMap(file_, where.page, where.row);
            if (m.ok()) past += m->pages_past_end;
        };
        auto table = [&](const schema::TableDefinition& t) {
            for (uint32_t p : t.tdef_pages) past += p >= pages ? 1 : 0;
            map(t.owned_pages_map);
            for (const schema::RealIndexDef& r : t.real_indexes) {
                past += r.root_page >= pages ? 1 : 0;
                map(r.usage_map);
            }
            for (const schema::ColumnDef& c : t.columns) {
                if (c.is_long_value()) map(c.lval_owned_map);
            }
        };
        table(*impl_.msys_objects);
        for (const CatalogEntry& e : impl_.catalog) {
            if (e.type != schema::catalog::kTypeTable) continue;
            if (e.tdef_page >= pages) {
                ++past;
                continue;
            }
            auto loaded = impl_.LoadTable(e);
            if (loaded.ok()) table(**loaded);
        }
        if (past == 0 || in_use_past_end_ == 0) return false;
        Problem("the file is cut short: it has " + std::to_string(pages) + " pages, but its tables name " +
                std::to_string(past) + " page(s) past its end, and its free-page map shows " +
                std::to_string(in_use_past_end_) + " page(s) past its end in use");
        return true;
    }

    // The catalog lists itself and the other system tables; a catalog without them was not read.
    bool CatalogUnreadable() {
        for (const CatalogEntry& e : impl_.catalog) {
            if (e.type == schema::catalog::kTypeTable && e.tdef_page == impl_.msys_objects->tdef_page)
                return false;
        }
        Problem("the catalog cannot be read: MSysObjects (page " +
                std::to_string(impl_.msys_objects->tdef_page) + ") holds " +
                std::to_string(impl_.catalog.size()) + " object(s) and does not list itself");
        return true;
    }

    void ReadFreeMap() {
        auto map = storage::ReadUsageMap(file_, 1, 0);
        if (!map.ok()) {
            Problem("global free-page map: " + map.status().detail());
            return;
        }
        free_.insert(map->pages.begin(), map->pages.end());
        in_use_past_end_ = map->covered_past_end - map->pages_past_end;
    }

    // Records that `who` uses `page`; a page used twice, or in use and free, is a problem.
    void Claim(uint32_t page, const std::string& who) {
        auto [it, fresh] = claimed_.emplace(page, who);
        if (!fresh && it->second != who)
            Problem("page " + std::to_string(page) + " is used by both " + it->second + " and " + who);
        if (free_.count(page) != 0)
            Problem(who + ": page " + std::to_string(page) + " is marked free in the global map");
    }

    Result<storage::UsageMap> Map(const std::string& who, schema::RowPointer where, const char* what) {
        if (where.page == kNoPage) {
            Note(who + ": its " + what +
                 " usage map pointer names page 0xFFFFFF, no page; readers ignore it");
            return storage::UsageMap{};
        }
        auto map = storage::ReadUsageMap(file_, where.page, where.row);
        if (!map.ok()) {
            Problem(who + ": " + what + " usage map: " + map.status().detail());
        } else if (map->pages_past_end != 0) {
            Problem(who + ": its " + what + " usage map marks " + std::to_string(map->pages_past_end) +
                    " page(s) past the end of the file (" + std::to_string(file_.page_count()) + " pages)");
        }
        return map;
    }

    void CheckTable(const CatalogEntry& entry) {
        std::string who = "table " + Quoted(entry.name);
        auto loaded = impl_.LoadTable(entry);
        if (!loaded.ok()) {
            Problem(who + ": " + loaded.status().detail());
            return;
        }
        const schema::TableDefinition& t = **loaded;
        tables_by_page_[t.tdef_page] = entry.name;
        for (uint32_t p : t.tdef_pages) Claim(p, who);

        for (const schema::ColumnDef& c : t.columns) {
            if (!c.is_long_value()) continue;
            std::string column = who + " column " + Quoted(c.name);
            auto lval = Map(column, c.lval_owned_map, "long-value");
            if (!lval.ok()) continue;
            for (uint32_t p : lval->pages) {
                Claim(p, column);
                auto page = file_.ReadPage(p);
                if (page.ok() && ((*page)->type() != storage::kPageTypeData ||
                                  storage::DataPageOwner(**page) != storage::data_page::kLongValueOwner)) {
                    Problem(column + ": page " + std::to_string(p) +
                            " in its long-value map is not an LVAL page");
                }
            }
        }
        for (const schema::RealIndexDef& r : t.real_indexes) {
            std::string index = who + " index " + Quoted(index::IndexDisplayName(t, r));
            auto pages = Map(index, r.usage_map, "index");
            if (!pages.ok()) continue;
            for (uint32_t p : pages->pages) {
                Claim(p, index);
                auto page = file_.ReadPage(p);
                if (page.ok() && Blank(**page))
                    Problem(index + ": page " + std::to_string(p) +
                            " in its usage map is blank (every byte zero)");
            }
        }

        auto owned = Map(who, t.owned_pages_map, "owned-pages");
        if (!owned.ok()) return;
        rows::RowReader reader(file_, t);
        std::vector<std::pair<RowId, Row>> rows;
        Row row;
        for (uint32_t p : owned->pages) {
            Claim(p, who);
            auto page = file_.ReadPage(p);
            if (!page.ok()) {
                Problem(who + ": " + page.status().detail());
                continue;
            }
            if (Blank(**page)) {
                Problem(who + ": page " + std::to_string(p) + " in its usage map is blank (every byte zero)");
                continue;
            }
            if ((*page)->type() != storage::kPageTypeData || storage::DataPageOwner(**page) != t.tdef_page) {
                // Pages released by Access keep their old type; only a live page of another owner is wrong.
                if ((*page)->type() == storage::kPageTypeData ||
                    (*page)->type() == storage::kPageTypeTableDefinition ||
                    (*page)->type() == storage::kPageTypeIndexLeaf ||
                    (*page)->type() == storage::kPageTypeIndexNode) {
                    Problem(who + ": page " + std::to_string(p) +
                            " in its usage map is not one of its data pages");
                }
                continue;
            }
            auto count = storage::SlotCount(**page);
            if (!count.ok()) {
                Problem(who + ": " + count.status().detail());
                continue;
            }
            for (uint16_t slot = 0; slot < *count && slot < 256; ++slot) {
                RowId id{p, static_cast<uint8_t>(slot)};
                auto view = storage::ReadSlot(**page, slot);
                if (!view.ok()) {
                    Problem(who + ": " + view.status().detail());
                    continue;
                }
                if (view->deleted()) continue;
                auto raw = rows::FetchRow(file_, t, id);
                Status s = raw.ok() ? reader.Decode(raw->bytes, raw->stored_page, &row) : raw.status();
                if (!s.ok()) {
                    Problem(who + " row " + std::to_string(p) + ":" + std::to_string(slot) + ": " +
                            (s.detail().empty() ? s.description() : s.detail()));
                    continue;
                }
                rows.emplace_back(id, row);
            }
        }
        StaleCounter(t, rows);
        for (std::string& line : CheckIndexes(impl_, t, rows)) Problem(std::move(line));
        for (std::string& line : UncheckedKeys(t, rows)) report_->not_checked.push_back(std::move(line));
    }

    // An AutoNumber counter behind the table's highest number: writers that trust it hand out numbers
    // the table holds (this engine and Access continue after the highest).
    void StaleCounter(const schema::TableDefinition& t, const std::vector<std::pair<RowId, Row>>& rows) {
        for (size_t k = 0; k < t.columns.size(); ++k) {
            if (!t.columns[k].is_auto_number() || t.columns[k].type != ColumnType::kLong) continue;
            int64_t highest = t.last_auto_number;
            for (const auto& [id, values] : rows) {
                if (k < values.size() && values[k].kind() == Value::Kind::kLong)
                    highest = std::max<int64_t>(highest, values[k].integer());
            }
            if (highest > t.last_auto_number && t.auto_number_increment > 0) {
                Note("table " + Quoted(t.name) + ": its AutoNumber counter " +
                     std::to_string(t.last_auto_number) + " is behind its highest number " +
                     std::to_string(highest) + "; new rows continue after the highest");
            }
            return;
        }
    }

    // Indexes with rows whose key the engine cannot compute: their entries are matched by row only.
    std::vector<std::string> UncheckedKeys(const schema::TableDefinition& t,
                                           const std::vector<std::pair<RowId, Row>>& rows) {
        std::vector<std::string> lines;
        for (const schema::RealIndexDef& r : t.real_indexes) {
            size_t unknown = 0;
            std::string why;
            for (const auto& [id, values] : rows) {
                auto key = index::EncodeKey(t, r, values);
                if (key.ok()) continue;
                if (++unknown == 1) why = key.status().description();
            }
            if (unknown == 0) continue;
            lines.push_back("table " + Quoted(t.name) + " index '" + index::IndexDisplayName(t, r) +
                            "': the keys of " + std::to_string(unknown) +
                            " row(s) could not be computed, so their entries were matched by row only (" +
                            why + ")");
        }
        return lines;
    }

    // Data pages that name a table as owner and hold live rows, but no map lists.
    void CheckStrayRows() {
        for (uint32_t p = 2; p < file_.page_count(); ++p) {
            if (claimed_.count(p) != 0 || free_.count(p) != 0) continue;
            auto page = file_.ReadPage(p);
            if (!page.ok() || (*page)->type() != storage::kPageTypeData) continue;
            auto owner = tables_by_page_.find(storage::DataPageOwner(**page));
            if (owner == tables_by_page_.end()) continue;
            auto count = storage::SlotCount(**page);
            if (!count.ok()) continue;
            for (uint16_t slot = 0; slot < *count; ++slot) {
                auto view = storage::ReadSlot(**page, slot);
                if (view.ok() && !view->deleted()) {
                    Note("table " + Quoted(owner->second) + ": page " + std::to_string(p) +
                         " holds rows but is in no usage map (a page Access leaked; every reader passes "
                         "over it, and compact drops it)");
                    break;
                }
            }
        }
    }

    DatabaseFile::Impl& impl_;
    const storage::PageFile& file_;
    static constexpr uint32_t kNoPage = 0xFFFFFF;  // a map pointer that names no page
    DatabaseFile::CheckReport* report_;
    std::set<uint32_t> free_;
    uint64_t in_use_past_end_ = 0;  // pages past the end the global free-page map does not mark free
    std::map<uint32_t, std::string> claimed_;
    std::map<uint32_t, std::string> tables_by_page_;
};

}  // namespace

DatabaseFile::CheckReport DatabaseFile::CheckFile() {
    CheckReport report;
    // Inside a transaction the check reads the held pages; the writer's trees put theirs there first.
    if (Status flushed = impl_->FlushDeferredIndexes(); !flushed.ok())
        report.problems.push_back(flushed.ToString());
    Checker(*impl_, &report).Run();
    return report;
}

std::vector<std::string> DatabaseFile::Check() { return CheckFile().problems; }

}  // namespace jet
