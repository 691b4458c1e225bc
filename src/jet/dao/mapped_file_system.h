// jet/dao/mapped_file_system.h
// A FileSystem that maps every path through a PathMapper before it reaches the host's file
// system: what DBEngine(PathMapper) opens its files through.
#pragma once

#include <memory>

#include "jet/dao/db_engine.h"
#include "jet/file_system.h"

namespace jet::dao {

std::unique_ptr<FileSystem> MakeMappedFileSystem(PathMapper map, FileSystem& host);

}  // namespace jet::dao
