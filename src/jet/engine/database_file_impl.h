// jet/engine/database_file_impl.h
// The private state of an open DatabaseFile, shared by the read side (database_file.cpp,
// database_file_check.cpp) and the write side (database_file_write.cpp). Not part of the engine's
// interface: include it only from engine/ sources.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "jet/engine/database_file.h"
#include "jet/result.h"
#include "jet/rows/row_reader.h"
#include "jet/schema/table_definition.h"
#include "jet/storage/header_page.h"
#include "jet/storage/page_file.h"

namespace jet {

namespace engine {
struct WriterState;
}

struct DatabaseFile::Impl {
    std::string path;
    bool writable = false;
    std::unique_ptr<storage::PageFile> file;
    storage::HeaderInfo header;
    // MSysObjects, read first: the catalog is its rows.
    std::unique_ptr<schema::TableDefinition> msys_objects;
    std::vector<CatalogEntry> catalog;
    // Table definitions read so far, by first TDEF page. Pointers handed out stay valid until the
    // file is closed; a writer that changes a definition updates the object in place.
    std::unordered_map<uint32_t, std::unique_ptr<schema::TableDefinition>> tables;
    // The write side's state kept between write operations (each table's index trees with the pages
    // they decoded), made by the first write.
    std::shared_ptr<engine::WriterState> writer;
    // The row readers last used for each table (by first TDEF page) for single-row reads, of every
    // column and of some; used again only while they read the columns asked for as the table
    // defines them.
    std::unordered_map<uint32_t, std::unique_ptr<rows::RowReader>> row_readers, part_readers;
    rows::RowReader& ReaderFor(const schema::TableDefinition& table);
    rows::RowReader& ReaderFor(const schema::TableDefinition& table, std::span<const size_t> positions);
    // The stored values of the row UpdateRow replaces.
    Row old_values;
    // Tables whose AutoNumber counter was compared with their highest number in this session.
    std::set<uint32_t> counters_checked;
    // What opening and writing found and settled (DatabaseFile::Notes).
    std::vector<std::string> notes;
    // Opened for writing and not yet changed: what a killed writer left is settled by the first
    // change, inside it (a transaction's held pages when there is one), so a file only read through
    // a writable handle stays as it was. A settling the transaction then dropped is owed again.
    bool settle_owed = false;
    bool settled_in_transaction = false;
    size_t notes_before_settling = 0;

    // Set when a write failed inside a transaction after it had changed index trees that keep their
    // pages for the commit: the transaction can then only be rolled back, and every write until
    // then returns this error.
    Status doomed;
    // Inside a transaction: writes the index pages the trees kept changed, and the counters of the
    // tables whose rows changed, into the held pages, so that the pages say what the trees and the
    // definitions know (before the commit, a check, or a tree is dropped).
    Status FlushDeferredIndexes();

    // Reads page 0, MSysObjects and the catalog. Called by Open (and by Create after writing). An
    // MSysObjects definition read before is updated in place.
    Status Load();
    // After held pages were dropped: the catalog and every definition read so far as the file holds
    // them now (in place, so pointers handed out stay valid; a table the file no longer has is
    // forgotten), and no index tree kept.
    Status Reload();
    // The catalog entry of a local table by name (without regard to case), or nullptr.
    const CatalogEntry* FindTable(const std::string& name) const;
    // The definition of a catalog entry's table, read (with its column properties) on first use.
    Result<schema::TableDefinition*> LoadTable(const CatalogEntry& entry);
    // Once per table and session, before its first AutoNumber is handed out: a counter behind the
    // table's highest number is raised to it (and noted), so no number the table holds comes again.
    Status RaiseStaleCounter(schema::TableDefinition& t);
    // Before the first change of a file opened for writing: rows that an insert cut off before its
    // index entries were written get those entries (and the counter moves past their numbers); each
    // is noted. A table whose rows or indexes cannot be read is left alone.
    Status SettleUnfinishedInserts(DatabaseFile& db);
    // Every write method starts here: the file is writable, no failed write doomed the transaction,
    // and what a killed writer left is settled (once, by the first change).
    Status StartChange(DatabaseFile& db);
    // The property blob (MSysObjects.LvProp) of a catalog row; empty when it has none.
    Result<std::vector<uint8_t>> ReadPropertyBlob(RowId catalog_row);
};

// Pages the file can use again: marked free in the global map, inside the file, and named by no
// table (definitions, usage maps and their holder pages, data, index and long-value pages) and no
// usage bitmap page. When any table cannot be read, none (the file then only grows).
Result<std::set<uint32_t>> FindReusablePages(DatabaseFile::Impl& impl);

// After a committed write operation (or transaction): the pages it gave back become reusable and
// are marked free in the global map, in an operation of their own, so the free bits never reach the
// file before the change that stopped naming the pages. A failure leaves them unused, not free.
Status MarkGivenBackFree(DatabaseFile::Impl& impl);

// The index checks of Check() for one table: one line per problem, given every live row.
std::vector<std::string> CheckIndexes(DatabaseFile::Impl& impl, const schema::TableDefinition& table,
                                      const std::vector<std::pair<RowId, Row>>& rows);

}  // namespace jet
