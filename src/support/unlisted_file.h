// support/unlisted_file.h
// A file below a source project's folder that no entry of its project file names, so the designer
// copy leaves it behind: report templates, pictures, data files a program opens at run time. The
// run lists every one in its report, and copies it too when asked (--copy-unlisted).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace support {

struct UnlistedFile {
    std::string sProject;  // "client" or "server"
    std::string sSource;   // its full Windows path
    std::string sPath;     // relative to its project's folder ("Berichte\Monat.rpt")
    uint64_t lSize = 0;    // in bytes
    // Where the copy put it, relative to the single directory ("OVFormula\Bilder\Logo.bmp"); ""
    // when it was not copied.
    std::string sCopiedTo;
    // Why a copy that was asked for was not made ("" when it was made or not asked for).
    std::string sLeftOut;
};

// How many of vFiles stayed behind: those not copied.
inline size_t NotCopiedCount(const std::vector<UnlistedFile>& vFiles) {
    size_t n = 0;
    for (const UnlistedFile& u : vFiles) n += u.sCopiedTo.empty() ? 1 : 0;
    return n;
}

}  // namespace support
