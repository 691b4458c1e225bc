// The write side of DatabaseFile until the writer lands: every change is refused.
#include "jet/engine/database_file.h"
#include "jet/engine/database_file_impl.h"

namespace jet {

// Neither argument is looked at, so no file is touched; the Status becomes a Result that holds an
// error and no database.
Result<std::unique_ptr<DatabaseFile>> DatabaseFile::Create(FileSystem&, const std::string&) {
    return Status::Error(ErrorNumber::kNotSupported, "creating databases");
}
// Hands out no number and leaves the definition's counter as it was, so a caller has to test the
// Result before taking a value from it.
Result<int32_t> DatabaseFile::NextAutoNumber(const schema::TableDefinition&) {
    return Status::Error(ErrorNumber::kNotSupported, "AutoNumber");
}
Result<RowId> DatabaseFile::InsertRow(const schema::TableDefinition&, const Row&) {
    return Status::Error(ErrorNumber::kNotSupported, "adding rows");
}
Status DatabaseFile::UpdateRow(const schema::TableDefinition&, RowId, const Row&) {
    return Status::Error(ErrorNumber::kNotSupported, "changing rows");
}
Status DatabaseFile::AddColumn(const std::string&, const schema::ColumnDef&) {
    return Status::Error(ErrorNumber::kNotSupported, "adding columns");
}
// Does not look the table or column up first: an unknown name gets this same refusal, not a lookup
// error.
Status DatabaseFile::SetColumnProperties(const std::string&, const std::string&, const schema::ColumnProperties&) {
    return Status::Error(ErrorNumber::kNotSupported, "changing column properties");
}
Status DatabaseFile::CreateTable(const schema::TableDefinition&) {
    return Status::Error(ErrorNumber::kNotSupported, "creating tables");
}

}  // namespace jet
