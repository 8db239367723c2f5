#include "views/share_texts.h"

#include <sstream>

#include "runtime/settings/settings.h"

namespace share {

std::string promoTweet(const rt::Settings& settings) {
    return "Kalvorin: Check out one of the best game for your phone: " +
           settings.get("promo_short_link");
}

PromoMail promoMail(const rt::Settings& settings) {
    PromoMail mail;
    mail.subject = "Mobile Game - Kalvorin";
    // The setting holds the addresses joined by commas, as the composer's recipient line does.
    std::istringstream list(settings.get("share_recipients"));
    for (std::string address; std::getline(list, address, ',');)
        if (!address.empty()) mail.recipients.push_back(address);
    mail.body = "Check out one of the best game for your phone: " + settings.get("web_address");
    return mail;
}

}  // namespace share
