// jet/dao/table_def.h
// A table's definition as DAO shows it: its columns, and the one change the product makes to a
// definition, adding a column.
#pragma once

#include <memory>
#include <string>

#include "jet/dao/fields.h"

namespace jet::dao {

class TableDef {
 public:
    struct Impl;
    explicit TableDef(std::shared_ptr<Impl> impl);

    const std::string& Name() const;
    Fields GetFields() const;
    Fields operator()() const { return GetFields(); }
    // A new column not yet part of the table; give it to Fields::Append. `size` counts characters for
    // dbText (1..255) and is ignored for fixed-size types.
    Field CreateField(const std::string& name, FieldType type, int32_t size = 0) const;

 private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace jet::dao
