#include "jet/dao/table_def.h"

#include "jet/dao/dao_internal.h"
#include "jet/engine/table_layout.h"

namespace jet::dao {
namespace {

bool KnownType(FieldType type) {
    switch (type) {
        case dbBoolean:
        case dbByte:
        case dbInteger:
        case dbLong:
        case dbCurrency:
        case dbSingle:
        case dbDouble:
        case dbDate:
        case dbBinary:
        case dbText:
        case dbLongBinary:
        case dbMemo:
        case dbGUID:
        case dbDecimal:
            return true;
    }
    return false;
}

}  // namespace

TableDef::TableDef(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

const std::string& TableDef::Name() const { return impl_->name; }

Fields TableDef::GetFields() const {
    auto fields = std::make_shared<Fields::Impl>();
    fields->db = impl_->db;
    fields->table = impl_->name;
    return Fields(std::move(fields));
}

Field TableDef::CreateField(const std::string& name, FieldType type, int32_t size) const {
    if (!KnownType(type))
        throw Error(Status::Error(ErrorNumber::kTypeMismatch, "field type " + std::to_string(type)));
    if (name.empty() || name.size() > 64)
        throw Error(3125, "The name is not a valid name.", "'" + name + "'");
    auto field = std::make_shared<Field::Impl>();
    schema::ColumnDef& def = field->def;
    def.name = name;
    def.type = static_cast<ColumnType>(type);
    if (type == dbText || type == dbBinary) {
        const int32_t n = size == 0 ? 50 : size;  // the platform's default text size
        if (n < 1 || n > 255) throw Error(3259, "Invalid field data type.", "size " + std::to_string(size));
        def.length = static_cast<uint16_t>(type == dbText ? 2 * n : n);
        def.flags = 0x02;  // variable, updatable
    } else if (type == dbMemo || type == dbLongBinary) {
        def.flags = 0x02;
    } else {
        def.length = engine::FixedColumnLength(def.type);
        def.flags = 0x03;  // fixed, updatable
    }
    field->db = impl_->db;
    field->table = impl_->name;
    return Field(std::move(field));
}

}  // namespace jet::dao
