// MGlobalFuntions::SchreibschutzAufheben: clears the read-only bit before a file is written over.
#include "designer/MGlobalFuntions.h"
#include "platform/fs/file_system.h"
#include "support/ErrorTrap.h"

namespace MGlobalFuntions {

bool SchreibschutzAufheben(std::string sFile) {
    return support::ErrorTrap(support::Trap::kSchreibschutzAufheben, false, {.lBlanks = 3}, [&] {
        auto& fso = platform::fs::FileSystem::Instance();
        if (fso.FileExists(sFile)) {
            int32_t lAttributes = fso.GetAttributes(sFile);
            // Only the read-only bit goes; hidden, system and archive stay as they are.
            if ((lAttributes & platform::fs::kReadOnly) != 0) {
                fso.SetAttributes(sFile, lAttributes - platform::fs::kReadOnly);
            }
        }
        return true;
    });
}

}  // namespace MGlobalFuntions
