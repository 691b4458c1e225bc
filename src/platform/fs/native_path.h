// platform/fs/native_path.h
// Windows only: the host layers name the engine's wide-text seam (jet/native_path.h) as their own.
#pragma once

#include "jet/native_path.h"

namespace platform::fs {

using jet::Narrow;
using jet::NativePath;
using jet::Widen;

}  // namespace platform::fs
