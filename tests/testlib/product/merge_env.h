// testlib/product/merge_env.h
// The frame of the merge tests: a temp directory with the single (server copy) and the client
// database written from fixtures, the scripted Ui that records every error box, and the module state
// set up as the driver sets it, so a test can run one stage on its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/MAccessDatabase.h"
#include "database/module_state.h"
#include "platform/ui/scripted/scripted_ui.h"
#include "testlib/engine/temp_dir.h"
#include "testlib/product/merge_fixtures.h"

namespace testlib {

inline const std::string kSeparator = "\xC2\x81";

// "a" + separator + "b" + ...
inline std::string Path(std::initializer_list<std::string> elements) {
    std::string path;
    for (const std::string& element : elements) {
        if (!path.empty()) path += kSeparator;
        path += element;
    }
    return path;
}

inline std::string TextOf(const jet::Value& value) {
    return value.is_null()                           ? "<Null>"
           : value.kind() == jet::Value::Kind::kText ? value.text()
                                                     : std::to_string(value.integer());
}

// "3021" and the number of blanks after it of an error box's text "3021     No current record."
inline std::pair<std::string, size_t> NumberAndBlanks(const std::string& text) {
    const size_t digits = text.find_first_not_of("0123456789");
    if (digits == std::string::npos) return {text, 0};
    const size_t blanks = text.find_first_not_of(' ', digits);
    return {text.substr(0, digits), (blanks == std::string::npos ? text.size() : blanks) - digits};
}

class MergeTest : public ::testing::Test {
 protected:
    void SetUp() override {
        MAccessDatabase::ResetModuleState();
        if (!EngineCanWrite()) GTEST_SKIP() << "the engine's write side reports kNotSupported: no fixtures";
    }
    void TearDown() override {
        MAccessDatabase::CloseDatabases();
        MAccessDatabase::ResetModuleState();
    }

    std::string SingleFile() const { return dir_.File("Single.ovs"); }
    std::string ClientFile() const { return dir_.File("Client.ovs"); }

    // Writes both databases; the single one stands for the file copy of the server database.
    bool Write(const ProjectFixture& server, const ProjectFixture& client) {
        return server.Write(SingleFile()) && client.Write(ClientFile());
    }

    // What the driver does before its stages: settings, separator, emptied dictionaries, both open.
    void Open(bool keep_client_data) {
        using namespace MAccessDatabase;
        msSinglePath = WindowsPath(dir_.path());
        msSingleName = "Single";
        msClientPath = msSinglePath;
        msClientName = "Client";
        msServerName = "Plant";
        mbKeepClientData = keep_client_data;
        msSeparator = kSeparator;
        mdbSingle = OpenProjectDatabase(msSinglePath, msSingleName);
        mdbClient = OpenProjectDatabase(msClientPath, msClientName);
    }

    // Languages, then the shared record sets, as the driver runs them.
    void OpenWithLanguages(bool keep_client_data) {
        Open(keep_client_data);
        MAccessDatabase::AddNewLanguagesToSingle();
        MAccessDatabase::OpenRecorsets();
    }

    void Close() { MAccessDatabase::CloseDatabases(); }

    // Titles of the error boxes shown so far.
    std::vector<std::string> BoxTitles() const {
        std::vector<std::string> titles;
        for (const auto& box : ui_.boxes()) titles.push_back(box.title);
        return titles;
    }

    // Every box as "title: text", for failure messages.
    std::string Boxes() const {
        std::string all;
        for (const auto& box : ui_.boxes()) all += "[" + box.title + ": " + box.text + "] ";
        return all;
    }

    TempDir dir_;
    platform::ui::ScriptedUi ui_;
};

}  // namespace testlib
