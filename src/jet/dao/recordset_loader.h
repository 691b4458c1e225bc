// jet/dao/recordset_loader.h
// Opening record sets: a dynaset over a table, or the read-only result of a query. Internal to dao.
#pragma once

#include <memory>
#include <string>

#include "jet/dao/dao_internal.h"

namespace jet::dao {

// All rows of `table` as they are now, with every column in table order. Error 3078 when there is
// no such table. `read_only` makes a snapshot that refuses AddNew and Edit (3027).
Recordset OpenDynaset(const std::shared_ptr<Database::Impl>& db, const std::string& table, bool read_only);

// The rows an SQL text of the supported subset selects, in its order. Errors: 3075 / 3131 for text
// outside the subset, 3078 for a missing table, 3061 for a column the table lacks.
Recordset OpenQueryResult(const std::shared_ptr<Database::Impl>& db, const std::string& sql);

}  // namespace jet::dao
