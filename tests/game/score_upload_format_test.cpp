// The score upload between the game's client and the score server's service: the server keeps
// what the game's form carries, and its answer is the one the game takes for an acknowledgement,
// in the bytes that games already installed receive.

#include "game/score_upload_format.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "game/friends_scores_format.h"
#include "runtime/http/http_client.h"
#include "support/local_score_server.h"
#include "views/score_upload.h"

namespace {

TEST(ScoreUploadFormat, TheServerKeepsTheGamesUploadAndTheGameTakesItsAnswer) {
    LocalScoreServer server;
    scoreServer::UploadFields upload;
    upload.fbId = "42";
    upload.fbUsername = "Ann";
    upload.fbPoints = "367";
    upload.fbEmail = "ann@example.test";
    upload.fbLocation = "de_DE";
    upload.fbGender = "female";
    upload.fbToken = server.network.tokenFor("42");

    const scores::HttpResponseOut answer =
        server.service.handle({"POST",
                               "/k/upload",
                               {{"content-type", "application/x-www-form-urlencoded"}},
                               rt::HttpClient::encodeForm(upload.form())});
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.body,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<upload><ok>1</ok></upload>\n");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(answer.body.c_str()));
    EXPECT_TRUE(scoreServer::isUploadAcknowledged(doc.document_element()));

    const auto kept = server.store.find("42");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->username, "Ann");
    EXPECT_EQ(kept->points, 367);
}

// The friends' answer in the bytes installed games read, for the game's own request.
TEST(FriendsScoresFormat, TheServersAnswerToTheGamesRequestKeepsItsBytes) {
    LocalScoreServer server;
    server.store.upload({"7", "Bo & <Co>", 12});
    server.store.upload({"42", "Ann", 367});
    const scores::HttpResponseOut answer =
        server.service.handle({"POST",
                               "/k/friends",
                               {{"content-type", "application/x-www-form-urlencoded"}},
                               rt::HttpClient::encodeForm({{friendsScores::kIds, "42,9,7"}})});
    ASSERT_EQ(answer.status, 200) << answer.body;
    const std::string base = LocalScoreServer::kPictureBase;
    EXPECT_EQ(answer.body,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<friends><nrRows>2</nrRows>"
              "<fbuser><username>Ann</username><picture>" +
                  base +
                  "42/picture</picture><points>367</points></fbuser>"
                  "<fbuser><username>Bo &amp; &lt;Co&gt;</username><picture>" +
                  base + "7/picture</picture><points>12</points></fbuser></friends>\n");
}

}  // namespace
