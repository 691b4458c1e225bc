// The transactions of DatabaseFile: the page file holds every page written between Begin and Commit,
// and Rollback (or a commit that failed) brings the in-memory state back to what the file holds.
#include <algorithm>

#include "jet/engine/database_file.h"
#include "jet/engine/database_file_impl.h"
#include "jet/engine/table_writer.h"
#include "jet/engine/writer_state.h"
#include "jet/index/page_file_store.h"
#include "jet/schema/catalog_format.h"
#include "jet/schema/property_reader.h"
#include "jet/schema/tdef_reader.h"
#include "jet/schema/tdef_writer.h"
#include "jet/storage/write_batch.h"

namespace jet {

bool DatabaseFile::in_transaction() const { return impl_->file->holding(); }

Status DatabaseFile::BeginTransaction() {
    if (!impl_->writable)
        return Status::WithDescription(ErrorNumber::kPermissionDenied, "The database is read-only.");
    if (impl_->file->holding()) return Status::Error(ErrorNumber::kTransactionNested);
    impl_->file->Hold();
    return Status::OK();
}

Status DatabaseFile::CommitTransaction() {
    if (!impl_->file->holding()) return Status::Error(ErrorNumber::kNoTransaction);
    Status flushed = impl_->doomed.ok() ? impl_->FlushDeferredIndexes() : impl_->doomed;
    if (!flushed.ok()) {
        impl_->file->DropHeld();
        Status reloaded = impl_->Reload();
        return reloaded.ok() ? flushed : reloaded;
    }
    Status written = impl_->file->WriteHeld();
    if (written.ok()) {
        impl_->settled_in_transaction = false;  // what it settled is in the file now
        (void)MarkGivenBackFree(*impl_);        // pages the transaction gave back
        return Status::OK();
    }
    // Part of the transaction is in the file; what this object keeps must follow the file again.
    Status reloaded = impl_->Reload();
    return reloaded.ok() ? written : reloaded;
}

Status DatabaseFile::RollbackTransaction() {
    if (!impl_->file->holding()) return Status::Error(ErrorNumber::kNoTransaction);
    impl_->file->DropHeld();
    return impl_->Reload();
}

Status DatabaseFile::Impl::FlushDeferredIndexes() {
    if (!writer || !file->holding()) return Status::OK();
    if (!writer->counters_owed.empty()) {
        storage::WriteBatch batch(*file);
        for (uint32_t tdef_page : writer->counters_owed) {
            const schema::TableDefinition* t = nullptr;
            if (msys_objects && msys_objects->tdef_page == tdef_page) t = msys_objects.get();
            if (auto it = tables.find(tdef_page); it != tables.end()) t = it->second.get();
            if (t == nullptr) return Status::Corrupt(tdef_page, "counters owed for a table no longer known");
            JET_RETURN_IF_ERROR(schema::WriteTableCounters(batch, *t));
        }
        JET_RETURN_IF_ERROR(batch.Commit());
        writer->counters_owed.clear();
    }
    bool any = false;
    for (const auto& [page, indexes] : writer->indexes) any = any || indexes->has_deferred();
    if (!any) return Status::OK();
    // Writing a kept page changes no other page and needs no new one: the pages go straight into
    // the held pages (each overwritten in place when nobody reads it), not through a write batch
    // that would copy each of them once more. Every tree is pointed at another store by the next
    // operation before it writes again.
    index::PageFileIndexStore pages(*file);
    for (const auto& [page, indexes] : writer->indexes) {
        indexes->UseStore(pages);
        JET_RETURN_IF_ERROR(indexes->WriteDeferred());
    }
    return Status::OK();
}

Status DatabaseFile::Impl::Reload() {
    doomed = Status::OK();
    if (writer) writer->ForgetAll();
    // A settling the dropped pages held is owed again, and what it noted is no longer so; counters
    // read again from the file are compared with their tables' numbers again.
    if (settled_in_transaction) {
        settled_in_transaction = false;
        settle_owed = true;
        notes.resize(std::min(notes.size(), notes_before_settling));
    }
    counters_checked.clear();
    JET_RETURN_IF_ERROR(Load());
    for (auto it = tables.begin(); it != tables.end();) {
        const CatalogEntry* entry = nullptr;
        for (const CatalogEntry& e : catalog) {
            if (e.type == schema::catalog::kTypeTable && e.tdef_page == it->first) entry = &e;
        }
        if (entry == nullptr) {
            it = tables.erase(it);  // made by the dropped changes
            continue;
        }
        JET_ASSIGN_OR_RETURN(schema::TableDefinition t, schema::ReadTableDefinition(*file, entry->tdef_page));
        t.name = entry->name;
        JET_ASSIGN_OR_RETURN(std::vector<uint8_t> blob, ReadPropertyBlob(entry->catalog_row));
        JET_RETURN_IF_ERROR(schema::ApplyColumnProperties(blob, &t));
        *it->second = std::move(t);
        ++it;
    }
    return Status::OK();
}

}  // namespace jet
