// tests/testlib/small_pair.h
// The smallest real client/server pair a run needs: a German server and a German/English client
// database, both with a user and a system text root, the user text "Start", and the font
// "Standard" (Arial 10 on the server, Tahoma 12 bold in the client).
#pragma once

#include <string>

namespace testlib {

// Writes both databases at the host paths (which must not exist); false after a test failure.
bool WriteSmallPair(const std::string& server_host_file, const std::string& client_host_file);

}  // namespace testlib
