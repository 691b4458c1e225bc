/*
 * Builds a server and a client fixture in memory with the same root groups and text, lets the
 * caller's hook change both, then writes them to disk.
 */
#include "testlib/product/small_pair.h"

#include "testlib/product/merge_fixtures.h"

namespace testlib {

bool WriteSmallPair(const std::string& server_host_file, const std::string& client_host_file,
                    const std::function<void(ProjectFixture& server, ProjectFixture& client)>& adjust) {
    ProjectFixture server({1031});
    ProjectFixture client({1031, 1033});
    for (ProjectFixture* p : {&server, &client}) {
        int32_t root = p->UserRoot();
        p->SystemRoot();
        p->Text(root, "Start", jet::Value(), jet::Value(), {{1031, jet::Value::Text("Start")}});
        p->Setting("Global", "ProjectName", p == &server ? "Server" : "Client");
    }
    server.Font("Standard", "Arial", 10, false);
    client.Font("Standard", "Tahoma", 12, true);
    if (adjust) adjust(server, client);
    // The server goes first; when its write fails, the client file is not written at all.
    return server.Write(server_host_file) && client.Write(client_host_file);
}

}  // namespace testlib
