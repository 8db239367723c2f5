/*
 * Shows friends' scores in a list and adds the player's own entry once the social network has
 * answered. The work runs as a chain: creation starts a one-shot timer, its tick joins the
 * friends' ids and sends them, and the server's answer both fills the list and asks for the own
 * profile, whose answer adds name, picture and total. So the own entry depends on the score
 * request having succeeded first. Both ways out share one routine that ends the pending steps
 * before it changes the view stack.
 */
#include "views/fbHighscore.h"

#include <any>

#include "game/friends_scores_format.h"
#include "game/total_points.h"
#include "runtime/context.h"
#include "runtime/http/picture_loader.h"
#include "runtime/json.h"
#include "runtime/settings/settings.h"
#include "runtime/stage.h"
#include "runtime/view_stack.h"
#include "ui/screens.h"
#include "views/MyCalloutShare.h"
#include "views/score_upload.h"
#include "views/share_actions.h"

namespace {

constexpr double kOwnPicture = 50;
constexpr double kListTop = 215;
constexpr rt::Transition kSlideBack = rt::Transition::SlideRight;

// A missing child reads as an empty string, so callers need no check of their own before using the
// text.
std::string text(const pugi::xml_node& node, const char* child) {
    return node.child(child).text().as_string();
}

}  // namespace

fbHighscore::fbHighscore(rt::Context& c)
    : MenuScreen(c),
      srvSendFriendsIds(c, scoreServer::friendsAddress(*c.settings)),
      shareBtn(std::make_shared<rt::Image>("share")),
      zurueck(std::make_shared<rt::Image>("zurueck_btn")),
      myImage(std::make_shared<rt::Image>("me")),
      recta(std::make_shared<rt::Shape>()),
      myShare(std::make_shared<MyCalloutShare>(c)),
      requestTimer(*c.clock, kRequestDelayMs, 1) {
    // Creates the list as well, which the answer handler fills without a null check.
    layout();
    creationComplete.add(scope, this, &fbHighscore::setTrophies);
    requestTimer.tick.add(scope, this, &fbHighscore::prevent);
    // A failed request changes nothing on the screen, which stays without rows and own entry;
    // only the operator hears of it.
    srvSendFriendsIds.result.add(scope, this, &fbHighscore::srvSendFriendsIds_resultHandler);
    srvSendFriendsIds.fault.add(scope, this, &fbHighscore::onFriendsRequestFault);
    zurueck->click.add(scope, this, &fbHighscore::backView);
    backKeyPressed.add(scope, this, &fbHighscore::view1_backKeyPressedHandler);
    shareBtn->click.add(scope, this, &fbHighscore::share_clickHandler);
}

// The callout layer holds an open callout too: close it so that it leaves with the screen.
fbHighscore::~fbHighscore() {
    myShare->close();
}

void fbHighscore::layout() {
    const double w = ctx.stage->width(), h = ctx.stage->height();
    auto title = std::make_shared<rt::Image>("titleFriends");
    title->x = (w - 320) / 2;
    title->y = 20;
    title->mouseEnabled = false;
    vgroup1->addChild(title);

    // The player's frame, around where the own picture comes.
    myImage->setSize(80, 80);
    // Frame and picture share one centre: the 80-wide frame starts at centre - 170 and getMe puts
    // the 50-wide picture at centre - 155, so both are centred on centre - 130. Vertically the
    // frame runs from 120 to 200 and the picture from 135 to 185. Move one and the other must
    // follow.
    myImage->x = w / 2 - 130 - 40;
    myImage->y = 135 + kOwnPicture / 2 - 40;
    myImage->mouseEnabled = false;
    vgroup1->addChild(myImage);

    const double barTop = share::bottomBarTop(h);
    // At most 420 wide, otherwise 20 is left free on either side: a 400-wide screen gives 360.
    const double listW = std::min(420.0, w - 40);
    recta->beginFill(0x1d120b, 0.22);
    // The panel reaches 8 beyond the list on each side. With barTop at 700 it runs from 207 to
    // 692, and the list from 215 to 684.
    recta->drawRoundRect((w - listW) / 2 - 8, kListTop - 8, listW + 16, barTop - kListTop, 14);
    recta->endFill();
    recta->mouseEnabled = false;
    vgroup1->addChild(recta);

    list = std::make_shared<rt::ListView>(ctx, listW, barTop - kListTop - 16, "avatarDefault");
    list->id = "list";
    list->x = (w - listW) / 2;
    list->y = kListTop;
    vgroup1->addChild(list);

    share::placeBottomButtons(*this, w, barTop, zurueck, shareBtn);
}

// --- the request and its answer ---------------------------------------------------------------

void fbHighscore::setTrophies() {
    requestTimer.start();
}

std::vector<std::string> fbHighscore::friendIds() const {
    return screens::friendIdsOf(data);
}

// Rebuilds the joined ids from the screen's data, with a separator only between entries: "12" and
// "34" become "12,34". Without friends the string stays empty and the request goes out all the
// same.
void fbHighscore::prevent() {
    fbFacebookIds.clear();
    for (const std::string& id : friendIds()) {
        if (!fbFacebookIds.empty()) fbFacebookIds += friendsScores::kIdSeparator;
        fbFacebookIds += id;
    }
    // Records only that the request was issued; it stays true when the request fails.
    requestSent_ = true;
    srvSendFriendsIds.send({{friendsScores::kIds, fbFacebookIds}});
}

void fbHighscore::onFriendsRequestFault(const std::string& why) {
    rt::tellOperator(ctx, "the friends' scores could not be fetched (" + why + ")");
}

void fbHighscore::srvSendFriendsIds_resultHandler(const pugi::xml_node& answer) {
    if (share::socialSupported(ctx)) {
        // The listener is added before the profile is requested, so that the answer finds it in
        // place.
        ctx.social->requestResponse.add(scope, this, &fbHighscore::getMe);
        ctx.social->requestMe();
    }
    // The count is compared as text. A missing count matches neither "0" nor "1" and takes the
    // loop below, where the rows actually present decide what is listed.
    const std::string rows = text(answer, friendsScores::kRowCount);
    const double centre = ctx.stage->width() / 2;
    if (rows == "0") noFriendsLbl = addCentredLabel(kNoFriends, centre, 300, 0, "noFriends");

    auto item = [](const pugi::xml_node& user) {
        return rt::ListItem{text(user, friendsScores::kUsername),
                            text(user, friendsScores::kPoints),
                            text(user, friendsScores::kPicture)};
    };
    if (rows == "1") {
        // An answer that counts one row but holds none adds no empty row.
        if (pugi::xml_node user = answer.child(friendsScores::kRow)) myList.push_back(item(user));
    } else {
        // The count "0" also comes through here; an answer without row elements then leaves the
        // list empty beside the label.
        for (pugi::xml_node user : answer.children(friendsScores::kRow))
            myList.push_back(item(user));
    }
    list->setItems(myList);
}

std::shared_ptr<rt::Label> fbHighscore::addCentredLabel(const std::string& t, double centreX,
                                                        double y, double width, const char* id) {
    auto label = std::make_shared<rt::Label>(t);
    label->id = id;
    label->fontSize = 20;
    label->bold = true;
    // Dark brown like the list's names: the light art behind would swallow a pale text.
    label->color = 0x5A3A1A;
    label->align = rt::TextAlign::Center;
    // With a width, centreX is the middle of a wrapping box: centre 255 and width 300 start it at
    // 105. A width of 0 sets no wrapping and uses centreX itself as the label's x.
    if (width > 0) {
        label->wrapWidth = width;
        label->x = centreX - width / 2;
    } else {
        label->x = centreX;
    }
    label->y = y;
    label->mouseEnabled = false;
    vgroup1->addChild(label);
    return label;
}

void fbHighscore::getMe(const rt::SocialResponse& response) {
    // The response signal belongs to the shared social object, so answers to other requests, such
    // as "me/friends", can arrive here too. The check for an empty profile list must come before
    // front().
    if (response.path != "me" || response.profiles.empty()) return;
    const rt::SocialProfile& me = response.profiles.front();
    const double centre = ctx.stage->width() / 2;
    // The name's box starts at centre - 95, which is 10 to the right of the picture's edge at
    // centre - 105.
    myNameLbl = addCentredLabel(me.name, centre + 55, 135, 300, "myName");

    // The default avatar is on the screen before the fetch starts, so the place is not bare while
    // the picture loads.
    myPicture = std::make_shared<rt::Image>("avatarDefault");
    myPicture->id = "myPicture";
    myPicture->setSize(kOwnPicture, kOwnPicture);
    myPicture->x = centre - 130 - kOwnPicture / 2;
    myPicture->y = 135;
    vgroup1->addChild(myPicture);
    // Only a web address is fetched; the picture base is a setting checked when it is read.
    rt::loadPictureInto(ctx, ctx.settings->get("profile_picture_base") + me.id + "/picture",
                        myPicture);

    myPointsLbl =
        addCentredLabel(totals::totalPointsText(*ctx.store), centre + 55, 165, 300, "myPoints");
}

// --- leaving ----------------------------------------------------------------------------------

void fbHighscore::leaveForGrid() {
    // Leaving within the first 500 ms stops the timer, so the request is not sent for a screen
    // that is going away.
    requestTimer.stop();
    // The social object outlives this screen, so the listener is taken off before the pop; a late
    // profile answer then no longer reaches getMe.
    if (ctx.social) ctx.social->requestResponse.remove(this, &fbHighscore::getMe);
    myShare->close();
    // The pop must come first: it takes the top view, which after the push would be the new grid.
    ctx.views->popView(kSlideBack);
    screens::pushGrid(*ctx.views);
}

void fbHighscore::backView() {
    leaveForGrid();
}

void fbHighscore::view1_backKeyPressedHandler(rt::BackKeyEvent& e) {
    leaveForGrid();
    // The stack's own back action would pop the new grid again and uncover the old one.
    e.preventDefault();
}

// --- share callout ----------------------------------------------------------------------------

void fbHighscore::share_clickHandler() {
    myShare->openAbove(*shareBtn, *vgroup1);
    // The Facebook icon has nothing to do here.
    myShare->tweetIcon->click.add(scope, this, &fbHighscore::twitterShare);
    myShare->emailIcon->click.add(scope, this, &fbHighscore::emailShare);
}

void fbHighscore::twitterShare() {
    share::showPromoTweet(ctx);
}

void fbHighscore::emailShare() {
    share::showPromoMail(ctx);
}

void fbHighscore::describeState(rt::JsonWriter& j) const {
    j.key("friends").beginObject();
    j.field("requestSent", requestSent_);
    j.field("ids", fbFacebookIds);
    j.key("rows").beginArray();
    // The rows are reported from myList, the data handed to the list, in the order of the answer.
    for (const rt::ListItem& item : myList)
        j.beginObject()
            .field("username", item.label)
            .field("points", item.message)
            .field("picture", item.icon)
            .endObject();
    j.endArray();
    j.field("noFriends", noFriendsLbl != nullptr);
    // The own labels exist only after getMe has run; until then name and points are reported as
    // empty strings.
    j.field("myName", myNameLbl ? myNameLbl->text : std::string());
    j.field("myPoints", myPointsLbl ? myPointsLbl->text : std::string());
    j.field("shareOpen", myShare->isOpen());
    j.endObject();
}
