#pragma once

#include <string>

// The app's download page, as the update prompt opens it and the invitations share it: the
// page the plaza named under "DownloadHttp" when it is a web page, else the configured
// "PrivateTxtUrl"; none when neither is one.
namespace download_page {

// The settings key under which the plaza's page is kept.
inline constexpr const char* kSettingsKey = "DownloadHttp";

// True when the address names a web page that may be opened for the player or shared with
// friends: http or https, with something after the scheme and no blank or control character.
bool isWebPageAddress(const std::string& address);

std::string current();

}  // namespace download_page
