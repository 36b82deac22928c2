// The push glue's readable texts for `extraMessage` and the headless list.
#pragma once

#include <string>

std::string idsText(const std::string& playerId, const std::string& pushToken);
std::string receivedText(const std::string& body);
// A tap on an action button names the button instead of the body.
std::string openedText(const std::string& body, const std::string& actionId);
std::string inAppClickedText(const std::string& clickName, const std::string& clickUrl, bool firstClick,
                             bool closesMessage);
// One printable line: line breaks written "\n", other control bytes dropped.
std::string oneLine(const std::string& text);
