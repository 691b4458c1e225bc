#include "jet/rows/row_writer_rules.h"

#include "jet/rows/text_codec.h"

namespace jet::rows {

Status CheckColumnRules(const schema::ColumnDef& column, const Value& value) {
    const auto& props = column.properties;
    if (value.is_null()) {
        // A Boolean is never Null in the row (its bit is the value); AutoNumbers are assigned.
        if (props.required.value_or(false) && column.type != ColumnType::kBoolean &&
            !column.is_auto_number()) {
            return Status::WithDescription(
                ErrorNumber::kNullInRequired,
                "The field '" + column.name +
                    "' cannot contain a Null value because the "
                    "Required property for this field is set to True.  Enter a value in this field.",
                "column " + column.name);
        }
        return Status::OK();
    }
    if (column.type == ColumnType::kText || column.type == ColumnType::kMemo) {
        if (value.kind() != Value::Kind::kText) return Status::OK();  // the encoder reports the type
        if (value.text().empty() && !props.allow_zero_length.value_or(true)) {
            return Status::WithDescription(ErrorNumber::kZeroLength,
                                           "Field '" + column.name + "' cannot be a zero-length string.",
                                           "column " + column.name);
        }
        // A UTF-16 unit takes at least one UTF-8 byte: a text of no more bytes than the column
        // has characters fits without counting them.
        const size_t characters = column.length / 2;
        if (column.type == ColumnType::kText && value.text().size() > characters &&
            Utf16Length(value.text()) > characters) {
            return Status::Error(ErrorNumber::kFieldTooSmall, "column " + column.name);
        }
    }
    if (column.type == ColumnType::kBinary &&
        (value.kind() == Value::Kind::kBinary || value.kind() == Value::Kind::kGuid) &&
        value.bytes().size() > column.length) {
        return Status::Error(ErrorNumber::kFieldTooSmall, "column " + column.name);
    }
    return Status::OK();
}

Status CheckRowRules(const schema::TableDefinition& table, const std::vector<Value>& values) {
    static const Value kNull;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        JET_RETURN_IF_ERROR(CheckColumnRules(table.columns[i], i < values.size() ? values[i] : kNull));
    }
    return Status::OK();
}

}  // namespace jet::rows
