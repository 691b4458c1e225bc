// The index part of DatabaseFile::Check. jet/index owns the checks themselves (index_check.h); this
// file hands them the table's rows and the page file, read-only.
#include "jet/engine/database_file_impl.h"
#include "jet/index/index_check.h"
#include "jet/index/page_file_store.h"

namespace jet {

std::vector<std::string> CheckIndexes(DatabaseFile::Impl& impl, const schema::TableDefinition& table,
                                      const std::vector<std::pair<RowId, Row>>& rows) {
    if (table.real_indexes.empty()) return {};
    index::PageFileIndexStore store(*impl.file);  // no allocator: the check never writes
    return index::CheckTableIndexes(store, table, rows);
}

}  // namespace jet
