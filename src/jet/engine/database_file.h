// jet/engine/database_file.h
// An open Jet 4.0 database file in the engine's own terms: the catalog, table definitions, and rows
// addressed by row id. It ties storage, schema, rows and indexes together; the dao facade and the
// inspection tool are written against it. Reading never changes the file. Each write method leaves the
// file consistent for every reader when it returns (row, long values, usage maps, row count,
// AutoNumber, every index of the table), or returns an error and leaves the file as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "jet/file_system.h"
#include "jet/result.h"
#include "jet/schema/table_definition.h"
#include "jet/value.h"

namespace jet {

// A row's identity: its page and slot. Indexes point at it; it does not change when the row is
// relocated on update (the slot then holds a pointer to the row's new place).
using RowId = schema::RowPointer;

// Values of one row by column, in TableDefinition::columns order (Null where absent).
using Row = std::vector<Value>;

struct CatalogEntry {
    std::string name;
    uint32_t tdef_page = 0;
    int16_t type = 0;   // 1 local table, 5 query, 6 linked table, ...
    int32_t flags = 0;  // schema::catalog::kFlag* (system, hidden)
    bool system =
        false;       // a system object (either system flag) or named MSys*; "~" names and hidden ones are not
    int32_t id = 0;  // MSysObjects.Id as stored (for tables: the TDEF page in the low 24 bits)
    int32_t parent_id = 0;  // MSysObjects.ParentId (0x0F000001 for tables)
    RowId catalog_row;      // the object's row in MSysObjects (its LvProp holds the property blob)
};

class DatabaseFile {
 public:
    ~DatabaseFile();
    DatabaseFile(const DatabaseFile&) = delete;
    DatabaseFile& operator=(const DatabaseFile&) = delete;

    // Opens an existing file. kFileNotFound when missing; kUnrecognizedFormat (3343) for anything that
    // is not an unencrypted Jet 4.0 file without a password or is damaged. `writable` opens for
    // reading and writing (kCannotOpenFile when that is not allowed). Nothing is written by opening.
    static Result<std::unique_ptr<DatabaseFile>> Open(FileSystem& fs, const std::string& path, bool writable);
    // New databases are made by jet/create (create::CreateDatabase), which builds on this class.

    // Tables (and other objects) of the catalog, in catalog order.
    const std::vector<CatalogEntry>& Catalog() const;
    // The definition of a table (name compared without regard to case), read and cached on first use.
    // kTableNotFound when there is none.
    Result<const schema::TableDefinition*> Table(const std::string& name);

    // Calls `visit` for every live row of the table in scan order (usage-map page order, slot order;
    // deleted slots skipped, relocated rows read at their new place but reported with their row id).
    // `visit` returns false to stop early.
    Status ScanRows(const schema::TableDefinition& table,
                    const std::function<bool(RowId, const Row&)>& visit);
    // As above, decoding only the columns at `positions` (of table.columns): `visit` gets their
    // values in that order.
    Status ScanRows(const schema::TableDefinition& table, std::span<const size_t> positions,
                    const std::function<bool(RowId, const Row&)>& visit);
    // The row ids of every live row, in the same order, without decoding the rows.
    Status ScanRowIds(const schema::TableDefinition& table, const std::function<bool(RowId)>& visit);
    Result<Row> ReadRow(const schema::TableDefinition& table, RowId id);
    // The same into `out`, whose buffers are reused (a reader that visits many rows one by one).
    Status ReadRow(const schema::TableDefinition& table, RowId id, Row* out);
    // Only the values of the columns at `positions`, in that order.
    Result<Row> ReadRow(const schema::TableDefinition& table, RowId id, std::span<const size_t> positions);
    // The same into `out`, whose buffers are reused.
    Status ReadRow(const schema::TableDefinition& table, RowId id, std::span<const size_t> positions,
                   Row* out);
    // The number of live rows, counted on the pages (the TDEF's count may be stale) from their slot
    // directories: decodes nothing and follows no relocated row.
    Result<size_t> CountRows(const schema::TableDefinition& table);
    // Calls `visit` with the row id of every entry of one of the table's indexes, in index order
    // (the leaf chain); `visit` returns false to stop. kUnrecognizedFormat for a damaged index.
    Status ForEachIndexEntry(const schema::TableDefinition& table, const schema::RealIndexDef& index,
                             const std::function<bool(RowId)>& visit);
    // The number of entries of one of the table's indexes, counted on its leaves without decoding
    // them. kUnrecognizedFormat for a damaged index.
    Result<size_t> CountIndexEntries(const schema::TableDefinition& table, const schema::RealIndexDef& index);

    // The next AutoNumber of the table, handed out now (and stored with the next write).
    Result<int32_t> NextAutoNumber(const schema::TableDefinition& table);
    // Adds a row (values in column order; AutoNumber columns take the value given). Checks every
    // column rule (3163, 3314, 3315) and every unique index (3022) before anything is written.
    Result<RowId> InsertRow(const schema::TableDefinition& table, const Row& values);
    // Replaces a row's values, with the same checks; indexes whose keys changed are maintained.
    Status UpdateRow(const schema::TableDefinition& table, RowId id, const Row& values);
    // The same for a caller that holds the row as the file holds it now (`stored`, read with ReadRow
    // and not written since), which saves reading it again. A `stored` of another width than the
    // table's columns is read again instead.
    Status UpdateRow(const schema::TableDefinition& table, RowId id, const Row& values, const Row& stored);
    // Appends a column to a table that may hold rows; rows are not rewritten.
    Status AddColumn(const std::string& table, const schema::ColumnDef& column);
    // Sets properties of a column in the table's property blob (only the given ones change).
    Status SetColumnProperties(const std::string& table, const std::string& column,
                               const schema::ColumnProperties& properties);
    // The property blob (MSysObjects.LvProp) of a catalog object (a table, MSysDb, ...) by name;
    // empty when it has none. kItemNotFound when there is no such object.
    Result<std::vector<uint8_t>> ObjectProperties(const std::string& name);
    // Replaces an object's property blob as it is (every property in it). For a table the column
    // properties the engine enforces follow the new blob; a blob that does not decode is 3343.
    Status SetObjectProperties(const std::string& name, const std::vector<uint8_t>& blob);
    // Creates a user table with its columns and indexes (real and logical, as given).
    Status CreateTable(const schema::TableDefinition& definition);
    // Adds an object of the Tables container that is not a table of this file: a linked table (type
    // 6, or 4 through ODBC: `database`, the path as Access stores it, and `foreign_name`, its name
    // there) or a query (type 5: its rows in MSysQueries are the caller's, with ObjectId the id
    // returned). It gets the permission rows a table gets, and an id of its own below zero.
    // kInvalidOperation when the name is taken or the type is none of these.
    struct CatalogObjectDef {
        std::string name;
        int16_t type = 6;
        int32_t flags = 0;  // MSysObjects.Flags as the original has them (a query's kind)
        std::string database, foreign_name;
        std::string connect;              // the connect string ("" for an Access database)
        std::vector<uint8_t> properties;  // its property blob as it is
    };
    Result<int32_t> CreateCatalogObject(const CatalogObjectDef& object);
    // Sets the foreign-key link of logical indexes of a table, each named by its number: index type,
    // related table type, related logical index, related table's TDEF page and cascades, as the
    // definition stores them. Nothing else of the table changes, and rows are not looked at (a copy
    // links its tables once they all hold their rows). kItemNotFound for a number the table has no
    // logical index of.
    Status SetIndexLinks(const std::string& table, const std::vector<schema::LogicalIndexDef>& links);

    // Transactions (one at a time). Between BeginTransaction and CommitTransaction every write method
    // changes pages held in memory: this object reads them, the file and its other readers do not see
    // them yet. CommitTransaction writes them in the same safe order single writes use, so a process
    // killed during the commit leaves a readable file; RollbackTransaction drops them and every
    // definition, counter and index tree this object keeps goes back to what the file holds.
    // A write method that fails inside a transaction leaves the earlier changes of the transaction in
    // place, as it leaves the file outside one. Errors: kTransactionNested (3003) for a second
    // BeginTransaction, kNoTransaction (3034) for a commit or rollback without one. A commit that fails
    // on an I/O error leaves the pages written before it and rolls the rest back.
    Status BeginTransaction();
    Status CommitTransaction();
    Status RollbackTransaction();
    bool in_transaction() const;

    // What the consistency check found, one line each.
    struct CheckReport {
        // Damage: a file cut short, a catalog that cannot be read, maps, rows or indexes that
        // disagree, blank pages. A cut-off file (pages past the end named, and the global free-page
        // map holding pages past the end in use) or an unreadable catalog is the one line (the rest
        // follows from it); in a file of full length every problem found has its line.
        std::vector<std::string> problems;
        // Harmless findings every reader passes over: pages Access leaked (rows no map lists), map
        // pointers that name no page (0xFFFFFF), AutoNumber counters behind the highest number.
        std::vector<std::string> notes;
        // Checks that could not be made (index keys the engine cannot compute, ...).
        std::vector<std::string> not_checked;
    };
    // Consistency check for the inspection tool.
    CheckReport CheckFile();
    // The problems of CheckFile alone: empty when the file is sound.
    std::vector<std::string> Check();

    // Puts every write made so far on stable storage. Writes reach the file (and every other reader)
    // when each write method returns; by default they are synced only here and when the object goes
    // away, since a flush per row makes bulk work many times slower.
    Status Flush();
    // Syncs after every write method instead (for callers that want each row durable on its own).
    void SetSyncEveryWrite(bool every_write);

    // What the engine found and settled in this file, one line each: AutoNumber counters that were
    // behind their table's highest number, inserts a killed writer left without index entries
    // (settled by the first change of a file opened for writing, inside that change).
    const std::vector<std::string>& Notes() const;

    const std::string& path() const;
    bool writable() const;

    struct Impl;

 private:
    explicit DatabaseFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace jet
