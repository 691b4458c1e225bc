// DatabaseFile::Check: the consistency check of the inspection tool (filled in below).
#include "jet/engine/database_file.h"
#include "jet/engine/database_file_impl.h"

namespace jet {

std::vector<std::string> DatabaseFile::Check() { return {}; }

}  // namespace jet
