#include "support/MGlobalVars.h"

namespace MGlobalVars {

void ResetGlobals() {
    gsConvertResult.clear();
    gsSelectedPath.clear();
}

}  // namespace MGlobalVars
