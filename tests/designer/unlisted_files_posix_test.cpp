#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "designer/MCopyDesignerFiles.h"
#include "designer/unlisted_files.h"
#include "testlib/product/designer_files.h"

namespace {

// A link back to a folder above would make the walk endless: each folder is walked once.
TEST(UnlistedFilesPosixTest, ALinkToAFolderAboveIsWalkedOnce) {
    MCopyDesignerFiles::ResetModuleState();
    testlib::DriveC c;
    testlib::WriteBytes(c.Host("P/Client/Client.vbp"), testlib::CrLf({"Type=Exe"}));
    testlib::WriteBytes(c.Host("P/Client/Daten/Werte.csv"), "1;2");
    std::filesystem::create_directory_symlink(c.Host("P/Client"), c.Host("P/Client/Daten/Zurueck"));

    const std::vector<support::UnlistedFile> v =
        MCopyDesignerFiles::FindUnlisted("C:\\P\\Client", "Client", 1, "client", "C:\\P\\Single", {});
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].sPath, "Daten\\Werte.csv");
    MCopyDesignerFiles::ResetModuleState();
}

}  // namespace
