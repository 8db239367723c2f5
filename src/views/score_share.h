#pragma once
// The share sequence that the grid's points button and the trophy screen's Facebook icon start:
// the social network's login, the player's own profile, and its upload with the total points to
// the score server. The sequence owns its registrations on the social component and the upload;
// the owning screen starts it (login or profile request), follows it through the signals and
// stops listening when it leaves.

#include <functional>
#include <pugixml.hpp>
#include <string>

#include "runtime/context.h"
#include "runtime/events.h"
#include "runtime/http/http_service.h"
#include "runtime/social.h"
#include "views/score_upload.h"

class ScoreShare {
  public:
    // `points` gives the total's text at the moment the profile arrives.
    ScoreShare(rt::Context& ctx, std::function<std::string()> points);
    ~ScoreShare();
    ScoreShare(const ScoreShare&) = delete;
    ScoreShare& operator=(const ScoreShare&) = delete;

    // Runs `then` once the social component knows whether its kept login holds: at once, or
    // when its check at start ends, so that a login the network refused is asked for again at
    // the first tap rather than failing the upload. A second call while waiting replaces the
    // first; stopListening() drops it.
    void whenLoginKnown(std::function<void()> then);
    // Listens to the social component and logs in with the game's permissions.
    void logIn();
    // Listens to the social component's answers and asks for the own profile.
    void askForMe();
    // Drops every registration on the social component; what is under way is no longer followed.
    void stopListening();

    // Every answer, before the own profile in it is uploaded.
    rt::Signal<const rt::SocialResponse&> answered;
    rt::Signal<> loggedIn;
    // The login was cancelled or a request failed: the sequence ends there.
    rt::Signal<> ended;
    // The score server acknowledged the upload (any other answer ends the sequence unseen).
    rt::Signal<> acknowledged;

    // The upload's six texts, filled from the own profile before each send.
    scoreServer::UploadFields fbFields;
    rt::HttpService srvSendFBData;

  private:
    void listenForAnswers();
    void onLoginChecked();
    void onAnswer(const rt::SocialResponse& response);
    void onLoggedIn();
    void onEnded();
    void onUploadAnswer(const pugi::xml_node& answer);
    void onUploadFault(const std::string& why);

    rt::Context& ctx_;
    std::function<std::string()> points_;
    std::function<void()> waitingForTheCheck_;
    rt::Scope scope_;
};
