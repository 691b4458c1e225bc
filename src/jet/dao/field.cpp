#include "jet/dao/field.h"

#include "jet/dao/dao_internal.h"

namespace jet::dao {
namespace {

// The set is owned by its handles and never used from two threads, so seeing that it is still
// there is enough (no reference is taken for every value read).
Recordset::Impl* SetOf(const Field::Impl& field) {
    if (field.recordset.expired()) Fail(ErrorNumber::kObjectClosed, "column " + field.def.name);
    return field.set;
}

// Stores one property of an appended column at once, or remembers it until Append.
void SetProperty(Field::Impl& field, const schema::ColumnProperties& change) {
    if (field.in_recordset) Fail(ErrorNumber::kNotSupported, "properties belong to table definitions");
    if (field.appended) {
        field.db->File();  // 3420 when the database is closed
        field.db->snapshots->Invalidate(field.table);
        ++field.db->changes;
        ThrowIfError(field.db->file->SetColumnProperties(field.table, field.def.name, change));
    }
    if (change.allow_zero_length) field.def.properties.allow_zero_length = change.allow_zero_length;
    if (change.required) field.def.properties.required = change.required;
    if (change.default_value) field.def.properties.default_value = change.default_value;
}

}  // namespace

Field::Field(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

const std::string& Field::Name() const { return impl_->def.name; }
FieldType Field::Type() const { return static_cast<FieldType>(impl_->def.type); }
int32_t Field::Size() const { return impl_->def.size(); }
bool Field::IsAutoNumber() const { return impl_->def.is_auto_number(); }

const Variant& Field::Value() const {
    if (!impl_->in_recordset)
        Fail(ErrorNumber::kInvalidOperation, "a table definition's column has no value");
    return SetOf(*impl_)->CurrentValue(impl_->column);
}

void Field::SetValue(const Variant& value) {
    if (!impl_->in_recordset)
        Fail(ErrorNumber::kInvalidOperation, "a table definition's column has no value");
    SetOf(*impl_)->SetValue(impl_->column, value);
}

Variant Field::AllowZeroLength() const {
    const auto& p = impl_->def.properties.allow_zero_length;
    return p ? Variant(*p) : Variant();
}

Variant Field::Required() const {
    const auto& p = impl_->def.properties.required;
    return p ? Variant(*p) : Variant();
}

Variant Field::DefaultValue() const {
    const auto& p = impl_->def.properties.default_value;
    return p ? Variant(*p) : Variant();
}

void Field::SetAllowZeroLength(bool value) {
    schema::ColumnProperties change;
    change.allow_zero_length = value;
    SetProperty(*impl_, change);
}

void Field::SetRequired(bool value) {
    schema::ColumnProperties change;
    change.required = value;
    SetProperty(*impl_, change);
}

// The property holds the default as expression text: a number as written, a text as given (so
// "" stays the empty text's expression only when the caller quotes it).
void Field::SetDefaultValue(const Variant& value) {
    schema::ColumnProperties change;
    change.default_value = value.IsNull() ? std::string() : value.AsText();
    SetProperty(*impl_, change);
}

}  // namespace jet::dao
