#pragma once
// The promotional tweet and e-mail that the trophy screen and the friends' screen offer. The link,
// the web address and the recipients are settings.

#include <string>
#include <vector>

namespace rt {
class Settings;
}

namespace share {

struct PromoMail {
    std::string subject;
    std::vector<std::string> recipients;
    std::string body;  // HTML
    bool html = true;
};

std::string promoTweet(const rt::Settings& settings);
PromoMail promoMail(const rt::Settings& settings);

}  // namespace share
