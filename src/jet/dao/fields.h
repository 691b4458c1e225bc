// jet/dao/fields.h
// The column collection of a record set or a table definition, in table order.
#pragma once

#include <memory>
#include <string>

#include "jet/dao/field.h"

namespace jet::dao {

class Fields {
 public:
    struct Impl;
    explicit Fields(std::shared_ptr<Impl> impl);

    int32_t Count() const;
    // By position in table order. Error 3265 when out of range.
    Field operator[](int32_t index) const;
    // By name, compared without regard to case. Error 3265 when there is no such column.
    Field operator()(const std::string& name) const;
    // Appends a column made by TableDef::CreateField to the table: the table definition on disk
    // gains the column at once; existing rows are not rewritten and read as Null in it.
    // Error 3191 when the table already has a column of that name.
    void Append(const Field& field);

 private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace jet::dao
