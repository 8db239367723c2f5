#pragma once
// The friends' high-score screen: the scores that the score server holds for the player's
// Facebook friends, and the player's own name, picture and total beside them. The grid pushes it
// with the friends' ids as its data (a std::vector<std::string>). 500 ms after it is made it asks
// the server; its back button and the back key lead to a new grid; its share callout offers the
// tweet and the e-mail only.
//
// Control ids: "list" (the rows), "shareBtn", "zurueck" (back), "vgroup1" (the content group),
// "noFriends" (the label when the server knows none), "myName", "myPicture", "myPoints".

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/display.h"
#include "runtime/http/http_service.h"
#include "runtime/list_view.h"
#include "runtime/social.h"
#include "runtime/view.h"
#include "ui/screens.h"
#include "views/menu_screen.h"

class MyCalloutShare;

class fbHighscore : public MenuScreen {
  public:
    static constexpr double kRequestDelayMs = 500;
    static constexpr const char* kNoFriends = "No FB-Friends available!";

    explicit fbHighscore(rt::Context& ctx);
    ~fbHighscore() override;

    std::string viewName() const override { return screens::kFriends; }
    void describeState(rt::JsonWriter& j) const override;

    void setTrophies();
    void prevent();
    void srvSendFriendsIds_resultHandler(const pugi::xml_node& answer);
    void getMe(const rt::SocialResponse& response);
    void backView();
    void view1_backKeyPressedHandler(rt::BackKeyEvent& e);
    void share_clickHandler();
    void twitterShare();
    void emailShare();

    std::shared_ptr<rt::ListView> list;
    std::vector<rt::ListItem> myList;
    // The ids as sent, joined by ",".
    std::string fbFacebookIds;
    rt::HttpService srvSendFriendsIds;
    std::shared_ptr<rt::Image> shareBtn, zurueck, myImage;
    std::shared_ptr<rt::Shape> recta;
    std::shared_ptr<MyCalloutShare> myShare;
    rt::Timer requestTimer;
    // Added by the answers; empty until then.
    std::shared_ptr<rt::Label> noFriendsLbl, myNameLbl, myPointsLbl;
    std::shared_ptr<rt::Image> myPicture;

    bool requestSent() const { return requestSent_; }

  private:
    void layout();
    void leaveForGrid();
    void onFriendsRequestFault(const std::string& why);
    std::vector<std::string> friendIds() const;
    std::shared_ptr<rt::Label> addCentredLabel(const std::string& text, double centreX, double y,
                                               double width, const char* id);

    bool requestSent_ = false;
};
