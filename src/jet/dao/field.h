// jet/dao/field.h
// A column seen through a record set (name, type, the current row's value) or through a table
// definition (name, type, size, the properties AllowZeroLength, Required, DefaultValue).
// Field is a handle: copies refer to the same column.
#pragma once

#include <memory>
#include <string>

#include "jet/dao/variant.h"

namespace jet::dao {

// DAO's field type constants (the type byte of the table definition).
enum FieldType : int16_t {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
    dbGUID = 15,
    dbDecimal = 16,
};

class Field {
 public:
    struct Impl;
    explicit Field(std::shared_ptr<Impl> impl);

    const std::string& Name() const;
    FieldType Type() const;
    int32_t Size() const;  // characters for Text, bytes otherwise
    bool IsAutoNumber() const;

    // The current row's value (record set fields). Error 3021 when there is no current row.
    const Variant& Value() const;
    // Sets the value of the row being added or edited. Error 3020 outside AddNew/Edit; a value that
    // cannot be stored in the column is error 13 or 3163 (too long) at once, not at Update.
    void SetValue(const Variant& value);
    Field& operator=(const Variant& value) {
        SetValue(value);
        return *this;
    }

    // Column properties (table definition fields). Before Append they are remembered; on an
    // appended column they are stored in the table's property blob at once.
    Variant AllowZeroLength() const;  // Null when the column has no such property
    Variant Required() const;
    Variant DefaultValue() const;  // the stored text, e.g. "0" or "\"\""
    void SetAllowZeroLength(bool value);
    void SetRequired(bool value);
    void SetDefaultValue(const Variant& value);  // stored as its text form

    Impl& impl() const { return *impl_; }

 private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace jet::dao
