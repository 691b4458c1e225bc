// testlib/product/small_pair.h
// The smallest real client/server pair a run needs: a German server and a German/English client
// database, both with a user and a system text root, the user text "Start", and the font
// "Standard" (Arial 10 on the server, Tahoma 12 bold in the client).
#pragma once

#include <functional>
#include <string>

namespace testlib {

class ProjectFixture;

// Writes both databases at the host paths (which must not exist); `adjust` may change the two
// fixtures before they are written. False after a test failure.
bool WriteSmallPair(const std::string& server_host_file, const std::string& client_host_file,
                    const std::function<void(ProjectFixture& server, ProjectFixture& client)>& adjust = {});

}  // namespace testlib
