/*
 * Takes a share from the login to the upload. The login's success goes out through loggedIn, the
 * owner answers it with askForMe(), and the profile that comes back is turned into form fields and
 * posted. A cancelled login or a failed request comes out as ended instead. Handlers on the social
 * component are added by the step that needs them and removed together in stopListening(); those
 * on the upload last as long as the object.
 */
#include "views/score_share.h"

#include <utility>

// The upload address is put together once, here, so ctx.settings must already be set when the
// owner is built.
ScoreShare::ScoreShare(rt::Context& ctx, std::function<std::string()> points)
    : srvSendFBData(ctx, scoreServer::uploadAddress(*ctx.settings)),
      ctx_(ctx),
      points_(std::move(points)) {
    srvSendFBData.result.add(scope_, this, &ScoreShare::onUploadAnswer);
    srvSendFBData.fault.add(scope_, this, &ScoreShare::onUploadFault);
}

ScoreShare::~ScoreShare() = default;

void ScoreShare::listenForAnswers() {
    ctx_.social->requestResponse.add(scope_, this, &ScoreShare::onAnswer);
}

void ScoreShare::whenLoginKnown(std::function<void()> then) {
    if (!ctx_.social->checkingLogin()) return then();
    waitingForTheCheck_ = std::move(then);
    ctx_.social->loginChecked.add(scope_, this, &ScoreShare::onLoginChecked);
}

void ScoreShare::onLoginChecked() {
    ctx_.social->loginChecked.remove(this, &ScoreShare::onLoginChecked);
    // The member is emptied before the call, so `then` may itself call whenLoginKnown() or
    // stopListening() without destroying the function that is running.
    if (auto then = std::exchange(waitingForTheCheck_, {})) then();
}

void ScoreShare::logIn() {
    rt::Social& social = *ctx_.social;
    // The handlers go in before login() is called, so that an outcome reported during the call
    // still reaches them.
    listenForAnswers();
    social.loggedIn.add(scope_, this, &ScoreShare::onLoggedIn);
    social.requestFailed.add(scope_, this, &ScoreShare::onEnded);
    social.loginCancelled.add(scope_, this, &ScoreShare::onEnded);
    social.login(scoreServer::kLoginPermissions);
}

void ScoreShare::askForMe() {
    listenForAnswers();
    ctx_.social->requestMe();
}

void ScoreShare::stopListening() {
    waitingForTheCheck_ = {};
    // Owners call this on leaving whether or not there is a social component, so a null one has to
    // be accepted.
    if (!ctx_.social) return;
    ctx_.social->loginChecked.remove(this, &ScoreShare::onLoginChecked);
    ctx_.social->requestResponse.remove(this, &ScoreShare::onAnswer);
    ctx_.social->loggedIn.remove(this, &ScoreShare::onLoggedIn);
    ctx_.social->requestFailed.remove(this, &ScoreShare::onEnded);
    ctx_.social->loginCancelled.remove(this, &ScoreShare::onEnded);
}

void ScoreShare::onAnswer(const rt::SocialResponse& response) {
    answered.emit(response);
    // An answer without a profile has nobody to upload.
    if (response.path != "me" || response.profiles.empty()) return;
    fbFields = scoreServer::UploadFields::from(response.profiles.front(), points_(), *ctx_.social);
    srvSendFBData.send(fbFields.form());
}

void ScoreShare::onLoggedIn() {
    loggedIn.emit();
}

void ScoreShare::onEnded() {
    ended.emit();
}

void ScoreShare::onUploadAnswer(const pugi::xml_node& answer) {
    if (scoreServer::isUploadAcknowledged(answer))
        acknowledged.emit();
    else
        rt::tellOperator(ctx_, "the score server did not acknowledge the upload");
}

// The screens go on as if nothing had been sent; only the operator hears of it.
void ScoreShare::onUploadFault(const std::string& why) {
    rt::tellOperator(ctx_, "the score upload failed (" + why + ")");
}
