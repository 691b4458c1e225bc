// The user's project databases are inputs: neither the check nor a real run changes a byte of them,
// whatever they hold (a row a killed writer left without its index entries, damage the read-through
// refuses, a file without write access, which is then read only and named in the report).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "jet/engine/database_file.h"
#include "support/MGlobalVars.h"
#include "support/run_log.h"
#include "testlib/engine/cut_off_insert.h"
#include "testlib/engine/file_contents.h"
#include "testlib/engine/immutable_path.h"
#include "testlib/product/wizard_fixture.h"
#include "wizard/FCentral.h"

namespace {

using testlib::WizardTest;

// The first row of a table, with its AutoNumber left to the engine and its name made new.
jet::Row NewRowLike(const std::string& host_file, const std::string& table, const std::string& name) {
    auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), host_file, false).value();
    const jet::schema::TableDefinition& t = *db->Table(table).value();
    jet::Row row;
    EXPECT_TRUE(db->ScanRows(t, [&](jet::RowId, const jet::Row& r) {
                      row = r;
                      return false;
                  }).ok());
    for (size_t i = 0; i < t.columns.size(); ++i) {
        if (t.columns[i].is_auto_number()) row[i] = jet::Value();
        if (t.columns[i].name == "Name") row[i] = jet::Value::Text(name);
    }
    return row;
}

class SourceDatabasesTest : public WizardTest {
 public:
    void SetUp() override {
        WizardTest::SetUp();
        WriteDesignerPair();
        WriteRealPair();
    }
    void TearDown() override {
        held_.reset();
        MGlobalVars::gbCheckOnly = false;
        WizardTest::TearDown();
    }
    std::string Source(const std::string& name) const {
        return Host("C:\\Projekte\\" + name + "\\" + name + ".ovs");
    }
    void Run(bool check, const std::string& folder) {
        MGlobalVars::gbCheckOnly = check;
        FCentral frm;
        FillPair(frm, "C:\\Neu\\" + folder);
        frm.cmdConvert.Click();
        MGlobalVars::gbCheckOnly = false;
    }
    // Holds a host path without write access for the rest of the case; false when the host cannot.
    bool Hold(const std::string& host_path) {
        held_ = std::make_unique<testlib::ImmutablePath>(host_path);
        if (!held_->on()) std::printf("[ skipped  ] %s cannot be made read-only here\n", host_path.c_str());
        return held_->on();
    }
    std::unique_ptr<testlib::ImmutablePath> held_;
};

TEST_F(SourceDatabasesTest, NeitherTheCheckNorARunChangesASourceDatabase) {
    struct Case {
        const char* name;
        const char* damaged;  // "Client" or "Server"
        // Damages the file; true when the run should still convert.
        std::function<bool(const std::string& file)> damage;
        const char* notice;  // what the report must say about the file, "" for nothing
    };
    const Case cases[] = {
        {"a row a killed insert left without its index entries", "Client",
         [](const std::string& file) {
             std::string why;
             EXPECT_TRUE(testlib::LeaveCutOffInsert(file, "TidxFonts",
                                                    NewRowLike(file, "TidxFonts", "Abgeschnitten"), &why))
                 << why;
             return true;
         },
         ""},
        {"the same in the server, whose copy the run writes", "Server",
         [](const std::string& file) {
             std::string why;
             EXPECT_TRUE(testlib::LeaveCutOffInsert(file, "TidxTexts",
                                                    NewRowLike(file, "TidxTexts", "Abgeschnitten"), &why))
                 << why;
             return true;
         },
         ""},
        {"a file without write access", "Client", [this](const std::string& file) { return Hold(file); },
         "nur zum Lesen geöffnet"},
        {"a folder without write access", "Client",
         [this](const std::string& file) { return Hold(std::filesystem::path(file).parent_path().string()); },
         ""},
        {"a table definition page overwritten", "Client",
         [](const std::string& file) {
             auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), file, false).value();
             const uint32_t tdef = db->Table("TidxTexts").value()->tdef_page;
             db.reset();
             std::vector<uint8_t> bytes = testlib::ReadAll(file);
             std::fill_n(bytes.begin() + tdef * 4096 + 8, 64, uint8_t{0xA5});
             testlib::WriteAll(file, bytes);
             return false;
         },
         ""},
        {"a file cut short", "Client",
         [](const std::string& file) {
             std::vector<uint8_t> bytes = testlib::ReadAll(file);
             bytes.resize(bytes.size() - 4096 - 100);
             testlib::WriteAll(file, bytes);
             return false;
         },
         ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh pair for each case
        const bool converts = c.damage(Source(c.damaged));
        if (held_ && !held_->on()) {
            TearDown();
            continue;
        }
        const std::vector<uint8_t> client = testlib::ReadAll(Source("Client"));
        const std::vector<uint8_t> server = testlib::ReadAll(Source("Server"));
        ++n;
        Run(true, "Geprueft" + std::to_string(n));
        EXPECT_TRUE(testlib::ReadAll(Source("Client")) == client) << "--check changed the client";
        EXPECT_TRUE(testlib::ReadAll(Source("Server")) == server) << "--check changed the server";
        Run(false, "Anlage" + std::to_string(n));
        EXPECT_TRUE(testlib::ReadAll(Source("Client")) == client) << "the run changed the client";
        EXPECT_TRUE(testlib::ReadAll(Source("Server")) == server) << "the run changed the server";
        EXPECT_EQ(MGlobalVars::gsConvertResult, converts ? "Anlage" : "");
        if (*c.notice) {
            EXPECT_NE(MGlobalVars::LastReportText().find(c.notice), std::string::npos)
                << MGlobalVars::LastReportText();
            EXPECT_NE(MGlobalVars::LastReportText().find("C:\\Projekte\\Client\\Client.ovs"),
                      std::string::npos);
        }
        TearDown();
    }
}

}  // namespace
