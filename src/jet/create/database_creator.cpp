#include "jet/create/database_creator.h"

#include <cmath>
#include <cstring>

#include "jet/create/system_tables.h"
#include "jet/engine/database_file.h"
#include "jet/engine/table_layout.h"
#include "jet/engine/table_writer.h"
#include "jet/engine/writer_state.h"
#include "jet/ole_date.h"
#include "jet/schema/catalog_format.h"
#include "jet/schema/property_format.h"
#include "jet/schema/property_writer.h"
#include "jet/storage/byte_order.h"
#include "jet/storage/data_page_writer.h"
#include "jet/storage/header_format.h"
#include "jet/storage/header_page.h"
#include "jet/storage/page_allocator.h"
#include "jet/storage/usage_map_format.h"
#include "jet/storage/usage_map_writer.h"
#include "jet/storage/write_batch.h"
#include "jet/unicode.h"

namespace jet::create {

namespace catalog = schema::catalog;

namespace {

using storage::StoreU16;
using storage::StoreU32;

// The global free-pages map of a new file covers this many bitmap bytes (31744 pages, 124 MiB):
// Access grows the record in place as its files grow; starting wide spares that.
constexpr size_t kGlobalMapBitmapBytes = 3968;
// Values Access itself writes into a new file's definition page.
constexpr uint32_t kBuildStamp = 0x11A6;
constexpr uint16_t kCodePage = 1252;
constexpr uint32_t kTrailerStamp = 0x0654;
constexpr char kVersionText[4] = {'4', '.', '0', 0};
constexpr uint8_t kCommitSlotIdle[2] = {0x00, 0x01};

void HeaderPage(storage::PageBytes& page, double creation_date) {
    using namespace storage::header_page;
    page.fill(0);
    page[0] = storage::kPageTypeHeader;
    page[1] = 0x01;
    std::memcpy(page.data() + kMagic, kJetMagic, kMagicLength);
    page[kVersion] = kVersionJet4;
    StoreU32(page.data() + kFreeMapPointer, (storage::kGlobalMapPage << 8) | 0);
    StoreU32(page.data() + kReleasedMapPointer, (storage::kGlobalMapPage << 8) | 1);
    for (uint32_t i = 0; i < 4; ++i) StoreU32(page.data() + kSystemTablePages + 4 * i, 2 + i);
    StoreU16(page.data() + storage::header_page::kCodePage, create::kCodePage);
    // No password: the field holds only its mask, the creation date's integer bytes repeated.
    uint8_t date_mask[4];
    StoreU32(date_mask, static_cast<uint32_t>(static_cast<int32_t>(creation_date)));
    for (size_t i = 0; i < kPasswordLength; ++i) page[kPassword + i] = date_mask[i % 4];
    StoreU32(page.data() + storage::header_page::kBuildStamp, create::kBuildStamp);
    StoreU16(page.data() + kSortOrder, 0x0409);
    page[kSortVersion] = 0;
    uint64_t bits;
    std::memcpy(&bits, &creation_date, 8);
    storage::StoreU64(page.data() + kCreationDate, bits);
    StoreU32(page.data() + storage::header_page::kTrailerStamp, create::kTrailerStamp);
    std::memcpy(page.data() + storage::header_page::kVersionText, create::kVersionText, 4);
    // An all-zero commit table would read as every user in the middle of a write.
    for (size_t slot = 0; slot < 256; ++slot) {
        std::memcpy(page.data() + kCommitTable + 2 * slot, kCommitSlotIdle, 2);
    }
    storage::ApplyHeaderMask(page);
}

void GlobalMapPage(storage::PageBytes& page) {
    storage::InitDataPage(page, storage::kGlobalMapOwner);
    // Every page is free but the two that exist so far (0 and 1).
    std::vector<uint8_t> free_map(storage::usage_map::kInlineBitmap + kGlobalMapBitmapBytes, 0xFF);
    free_map[0] = storage::usage_map::kInline;
    StoreU32(free_map.data() + storage::usage_map::kInlineStart, 0);
    free_map[storage::usage_map::kInlineBitmap] = static_cast<uint8_t>(0xFF & ~0x03);
    storage::AddRow(page, free_map);
    std::vector<uint8_t> released = storage::EncodeInlineMap(0, {}, storage::usage_map::kTableMapBitmapBytes);
    storage::AddRow(page, released);
}

Row CatalogRow(const schema::TableDefinition& objects, int32_t id, int32_t parent, const std::string& name,
               int16_t type, int32_t flags, double now, const std::vector<uint8_t>& props) {
    Row row(objects.columns.size());
    row[0] = Value::Long(id);
    row[1] = Value::Long(parent);
    row[2] = Value::Text(name);
    row[3] = Value::Integer(type);
    row[4] = Value::DateTime(now);
    row[5] = Value::DateTime(now);
    row[6] = Value::Binary(std::vector<uint8_t>(catalog::kOwnerSid, catalog::kOwnerSid + 2));
    row[7] = Value::Long(flags);
    if (!props.empty()) row[14] = Value::Binary(props);
    return row;
}

Status BuildDatabase(storage::PageFile& file, double now) {
    storage::WriteBatch batch(file);
    storage::PageBytes* page = nullptr;
    batch.Append(&page);
    HeaderPage(*page, now);
    batch.Append(&page);
    GlobalMapPage(*page);

    engine::TableWriter writer(file, batch);
    storage::PageAllocator& allocator = writer.allocator();
    std::vector<schema::TableDefinition> tables = SystemTableDefinitions();
    for (schema::TableDefinition& t : tables) {
        JET_RETURN_IF_ERROR(engine::PrepareNewTable(t));
        JET_ASSIGN_OR_RETURN(t.tdef_page, allocator.Allocate(&page));  // pages 2..5, as page 0 lists them
    }
    uint32_t holder = 0;
    for (schema::TableDefinition& t : tables)
        JET_RETURN_IF_ERROR(engine::WriteNewTable(allocator, t, &holder));

    schema::TableDefinition& objects = tables[0];
    schema::TableDefinition& aces = tables[1];
    schema::PropertyOwner db_props{schema::property_blob::kBlockObject, "", {}};
    db_props.properties.push_back(schema::Property{
        "AccessVersion", 0, static_cast<uint8_t>(ColumnType::kText), unicode::Utf8ToUtf16Le("08.50")});
    std::vector<uint8_t> db_blob = schema::EncodePropertyBlob({db_props});
    std::vector<Row> rows = {
        CatalogRow(objects, catalog::kTablesContainerId, catalog::kRootContainerId, "Tables",
                   catalog::kTypeContainer, catalog::kFlagSystemObject, now, {}),
        CatalogRow(objects, catalog::kDatabasesContainerId, catalog::kRootContainerId, "Databases",
                   catalog::kTypeContainer, catalog::kFlagSystemObject, now, {}),
        CatalogRow(objects, catalog::kRelationshipsContainerId, catalog::kRootContainerId, "Relationships",
                   catalog::kTypeContainer, catalog::kFlagSystemObject, now, {}),
        CatalogRow(objects, catalog::kMSysDbId, catalog::kDatabasesContainerId, "MSysDb",
                   catalog::kTypeDatabase, catalog::kFlagSystemObject, now, db_blob),
    };
    for (const schema::TableDefinition& t : tables) {
        rows.push_back(CatalogRow(objects, static_cast<int32_t>(t.tdef_page), catalog::kTablesContainerId,
                                  t.name, catalog::kTypeTable, catalog::kFlagSystemObject, now, {}));
    }
    engine::WriterState state;
    for (const Row& r : rows) {
        JET_RETURN_IF_ERROR(
            writer.Insert(objects, state.IndexesOf(objects, writer.index_store()), r).status());
        // The administrator holds every right on every object of a new file.
        Row ace(aces.columns.size());
        ace[0] = r[0];
        ace[1] = Value::Binary(std::vector<uint8_t>(catalog::kOwnerSid, catalog::kOwnerSid + 2));
        ace[2] = Value::Long(catalog::kFullAccess);
        ace[3] = Value::Boolean(false);
        JET_RETURN_IF_ERROR(writer.Insert(aces, state.IndexesOf(aces, writer.index_store()), ace).status());
    }
    return batch.Commit();
}

}  // namespace

Status CreateEmptyDatabase(FileSystem& fs, const std::string& path, double creation_date) {
    if (fs.Exists(path))
        return Status::WithDescription(ErrorNumber::kInvalidOperation, "Database already exists.", path);
    Status status;
    {
        Result<std::unique_ptr<RandomAccessFile>> raw = fs.Open(path, OpenMode::kCreateNew);
        if (!raw.ok()) return raw.status();
        Result<std::unique_ptr<storage::PageFile>> file =
            storage::PageFile::Wrap(std::move(raw).value(), true);
        status = file.ok() ? BuildDatabase(**file, creation_date) : file.status();
    }
    if (!status.ok()) (void)fs.Remove(path);
    return status;
}

Result<std::unique_ptr<DatabaseFile>> CreateDatabase(FileSystem& fs, const std::string& path) {
    JET_RETURN_IF_ERROR(CreateEmptyDatabase(fs, path, NowOleDays()));
    return DatabaseFile::Open(fs, path, true);
}

}  // namespace jet::create
