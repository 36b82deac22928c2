/*
 * Joins the parts of a push event into fixed English texts, without escaping or shortening them.
 * oneLine is a separate step for places where such a text must fit on one line.
 */
#include "server/push_texts.h"

std::string idsText(const std::string& playerId, const std::string& pushToken) {
    return "UserID:\n" + playerId + "\n\nPushToken:\n" + pushToken;
}

std::string receivedText(const std::string& body) { return "Notification received with text: " + body; }

std::string openedText(const std::string& body, const std::string& actionId) {
    if (!actionId.empty()) return "Pressed ButtonId: " + actionId;
    return "Notification opened with text: " + body;
}

std::string inAppClickedText(const std::string& clickName, const std::string& clickUrl, bool firstClick,
                             bool closesMessage) {
    return "In-App Message Clicked: \nClick Name: " + clickName + "\nClick Url: " + clickUrl +
           "\nFirst Click: " + (firstClick ? "True" : "False") +
           "\nCloses Message: " + (closesMessage ? "True" : "False");
}

std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Read as unsigned so that UTF-8 bytes from 0x80 up pass the test below; as negative values
    // they would be dropped. A backslash already in the text is not doubled.
    for (unsigned char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c >= 0x20 && c != 0x7f)
            out += static_cast<char>(c);
    }
    return out;
}
