// The index part of DatabaseFile::Check. jet/index owns the checks themselves (index_check.h); this
// file adapts the page file to what they read through.
#include "jet/engine/database_file_impl.h"

namespace jet {

std::vector<std::string> CheckIndexes(DatabaseFile::Impl&, const schema::TableDefinition&,
                                      const std::vector<std::pair<RowId, Row>>&) {
    // jet/index's CheckTableIndexes is called here once it is part of the library.
    return {};
}

}  // namespace jet
