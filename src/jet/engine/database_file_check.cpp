// DatabaseFile::Check, the consistency check of the inspection tool. It looks at the file the way
// the scans and the page allocator rely on it:
//   - every table's definition, usage maps and rows decode (every column, long values included);
//   - every page a usage map lists is of the kind that map is for (a table's data pages, LVAL
//     pages of a Memo/OLE column, index pages), and is not also listed by another map;
//   - no page in use is marked free in the global free map (the allocator would hand it out again);
//   - no data page holding live rows of a table is missing from that table's map (its rows would be
//     invisible to every reader);
//   - each table's indexes agree with its rows (jet/index, through CheckIndexes).
#include <map>
#include <set>
#include <string>

#include "jet/engine/database_file.h"
#include "jet/engine/database_file_impl.h"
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

class Checker {
 public:
    Checker(DatabaseFile::Impl& impl, std::vector<std::string>* problems)
        : impl_(impl), file_(*impl.file), problems_(problems) {}

    void Run() {
        ReadFreeMap();
        for (const CatalogEntry& e : impl_.catalog) {
            if (e.type != schema::catalog::kTypeTable) continue;
            CheckTable(e);
        }
        CheckStrayRows();
    }

 private:
    void Problem(const std::string& line) { problems_->push_back(line); }

    void ReadFreeMap() {
        auto map = storage::ReadUsageMap(file_, 1, 0);
        if (!map.ok()) {
            Problem("global free-page map: " + map.status().detail());
            return;
        }
        free_.insert(map->pages.begin(), map->pages.end());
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
        auto map = storage::ReadUsageMap(file_, where.page, where.row);
        if (!map.ok()) Problem(who + ": " + what + " usage map: " + map.status().detail());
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
            std::string index = who + " index #" + std::to_string(r.number);
            auto pages = Map(index, r.usage_map, "index");
            if (!pages.ok()) continue;
            for (uint32_t p : pages->pages) Claim(p, index);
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
        for (std::string& line : CheckIndexes(impl_, t, rows)) Problem(std::move(line));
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
                    Problem("table " + Quoted(owner->second) + ": page " + std::to_string(p) +
                            " holds live rows but is not in the table's usage map");
                    break;
                }
            }
        }
    }

    DatabaseFile::Impl& impl_;
    const storage::PageFile& file_;
    std::vector<std::string>* problems_;
    std::set<uint32_t> free_;
    std::map<uint32_t, std::string> claimed_;
    std::map<uint32_t, std::string> tables_by_page_;
};

}  // namespace

std::vector<std::string> DatabaseFile::Check() {
    std::vector<std::string> problems;
    // Inside a transaction the check reads the held pages; the writer's trees put theirs there first.
    if (Status flushed = impl_->FlushDeferredIndexes(); !flushed.ok()) problems.push_back(flushed.ToString());
    Checker(*impl_, &problems).Run();
    return problems;
}

}  // namespace jet
