#include "jet/dao/database.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "jet/dao/dao_internal.h"
#include "jet/dao/db_engine.h"
#include "jet/dao/recordset_loader.h"
#include "jet/query/select_statement.h"

namespace jet::dao {

DatabaseFile& Database::Impl::File() {
    if (!file) throw Error(Status::Error(ErrorNumber::kObjectClosed, "database " + name + " is closed"));
    return *file;
}

const schema::TableDefinition& Database::Impl::CurrentTable(const std::string& table) {
    return *ValueOrThrow(File().Table(table));
}

Database::Database(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

Recordset Database::OpenRecordset(const std::string& source, RecordsetType type) {
    if (!impl_) throw Error(Status::Error(ErrorNumber::kObjectClosed));
    if (query::LooksLikeSelect(source)) return OpenQueryResult(impl_, source);
    return OpenDynaset(impl_, source, type == dbOpenSnapshot);
}

TableDef Database::TableDefs(const std::string& name) {
    if (!impl_) throw Error(Status::Error(ErrorNumber::kObjectClosed));
    auto table = impl_->File().Table(name);
    if (!table.ok()) {
        if (table.status().number() == ErrorNumber::kTableNotFound)
            throw Error(Status::Error(ErrorNumber::kItemNotFound, "table " + name));
        throw Error(table.status());
    }
    auto def = std::make_shared<TableDef::Impl>();
    def->db = impl_;
    def->name = (*table)->name;
    return TableDef(std::move(def));
}

std::vector<std::string> Database::TableNames() const {
    if (!impl_) throw Error(Status::Error(ErrorNumber::kObjectClosed));
    std::vector<std::string> names;
    for (const CatalogEntry& entry : impl_->File().Catalog())
        if (entry.type == 1 && !entry.system) names.push_back(entry.name);
    return names;
}

const std::string& Database::Name() const {
    if (!impl_) throw Error(Status::Error(ErrorNumber::kObjectClosed));
    return impl_->name;
}

void Database::Close() {
    if (impl_) {
        impl_->file.reset();
        impl_->snapshots.reset();
    }
}

namespace {

// Files open in this process, by file system and path. Two engines over one file would each keep
// their own idea of free space and AutoNumber counters and overwrite each other's pages.
struct OpenFile {
    std::unique_ptr<DatabaseFile> file;
    TableSnapshots snapshots;
};
struct OpenFiles {
    std::mutex mutex;
    std::map<std::pair<const FileSystem*, std::string>, std::weak_ptr<OpenFile>> files;
};

OpenFiles& TheOpenFiles() {
    static OpenFiles open_files;
    return open_files;
}

// The host path in one spelling, so that "a/../x.ovs" and "x.ovs" are the same file.
std::string SameFileKey(const FileSystem* fs, const std::string& path) {
    if (fs != &DefaultFileSystem()) return path;
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

}  // namespace

DBEngine::DBEngine(FileSystem* fs) : fs_(fs != nullptr ? fs : &DefaultFileSystem()) {}

Database DBEngine::OpenDatabase(const std::string& path) {
    auto impl = std::make_shared<Database::Impl>();
    impl->name = path;
    OpenFiles& open_files = TheOpenFiles();
    std::lock_guard<std::mutex> lock(open_files.mutex);
    auto& slot = open_files.files[{fs_, SameFileKey(fs_, path)}];
    std::shared_ptr<OpenFile> open = slot.lock();
    if (!open) {
        auto opened = DatabaseFile::Open(*fs_, path, /*writable=*/true);
        if (!opened.ok()) {
            std::erase_if(open_files.files, [](const auto& entry) { return entry.second.expired(); });
            throw Error(opened.status());
        }
        open = std::make_shared<OpenFile>();
        open->file = std::move(opened).value();
        slot = open;
    }
    impl->file = std::shared_ptr<DatabaseFile>(open, open->file.get());
    impl->snapshots = std::shared_ptr<TableSnapshots>(open, &open->snapshots);
    return Database(std::move(impl));
}

}  // namespace jet::dao
