// app/com_server/conversion_call.h
// What the COM class Connect does for its one method, apart from COM: the product's own
// Connect::ConvertClientServerToSingle under the right user interface.
//
// With a user (the development environment): the wizard in its Win32 windows. Without one (a script
// host, a build server): when the environment variables OVS_SINGLE_NAME and OVS_SINGLE_PATH are set,
// the wizard is filled with them (and OVS_KEEP=client|server, client by default as the wizard
// presets it), started, and every message box goes to the standard error stream, a question answered
// OK; OVS_REGISTRY names a settings store file instead of the registry. Each call starts afresh: the module
// state that the product keeps between calls is reset by Connect itself.
#pragma once

#include <string>

namespace com_server {

// The single project's name after a completed run, "" otherwise. Throws nothing.
std::string ConvertClientServerToSingle(const std::string& client, const std::string& server);

}  // namespace com_server
