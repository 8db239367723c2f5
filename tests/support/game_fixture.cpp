/*
 * Builds the game's services in dependency order around one set of options, then drives the game
 * through the headless runner's text commands. Each command's answer comes back as a string, which
 * the checking helpers search for an error before handing it on. Teardown is partly explicit,
 * because views must go before the services they use.
 */
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/social_choice.h"
#include "levels/defs/level_definition.h"
#include "runtime/store/store_json.h"
#include "runtime/view_stack.h"

Game::Game(GameOptions opts) : options(std::move(opts)) {
    store = options.storeFile.empty()
                ? std::make_unique<rt::Store>()
                : std::make_unique<rt::Store>(options.storeFile, log.stream());
    settings = std::make_unique<rt::Settings>(KalvorinSettings::definitions());
    // Has to come before KalvorinSettings::from() below, which takes its values from these
    // settings.
    settings->loadText("store_app_id = " + options.storeAppId + "\n" + options.settingsText, "test",
                       log.stream());
    rating = std::make_unique<rt::RatingPrompt>(std::filesystem::path(), log.stream());
    platform = std::make_unique<rt::Platform>(options.platform);
    platform->ctx.diagnostics = &log.stream();
    ads = std::make_unique<rt::Ads>(platform->stage, "bannerHouse");
    registerViews(*platform);
    const KalvorinSettings values = KalvorinSettings::from(*settings);
    if (!options.social) chosenSocial = chooseSocial(values, platform->ctx, log.stream());
    rt::Social& social = options.social ? *options.social : *chosenSocial;
    app = std::make_unique<Kalvorin>(*platform, *store, *settings, values, social, *rating, *ads);
    rt::RunnerHooks hooks;
    hooks.describeStore = [this](rt::JsonWriter& j) { rt::writeStoredValues(j, store->entries()); };
    hooks.openLevel = [this](int level) {
        if (level < 1 || level > kalvorin::kLevelCount || !platform->views->knows("LevelView"))
            return false;
        // Clears the stack first, so the level does not open on top of the views already there.
        platform->views->popAll();
        platform->views->pushView("LevelView", level);
        return true;
    };
    runner = std::make_unique<rt::HeadlessRunner>(*platform, hooks);
    if (options.launch) app->launch();
}

Game::~Game() {
    // Views before the services they use.
    runner.reset();
    app.reset();
    // Left to member order, chosenSocial and ads would be destroyed before the platform and its
    // views.
    platform->views.reset();
    chosenSocial.reset();
}

std::string Game::ok(const std::string& line) {
    const std::string answer = cmd(line);
    // A non-fatal check: the test is marked failed, but the answer is still returned.
    EXPECT_EQ(answer.find("\"error\""), std::string::npos) << line << " -> " << answer;
    return answer;
}

std::string Game::topView() const {
    const rt::View* v = platform->views->activeView();
    return v ? v->viewName() : "";
}

std::vector<std::string> Game::replay(const std::string& script) {
    std::filesystem::path path(script);
    if (path.is_relative()) path = std::filesystem::path(KALVORIN_TEST_DIR) / path;
    std::ifstream in(path);
    // An unreadable script fails the test here, and the loop then reads nothing.
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::vector<std::string> answers;
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        const std::string answer = cmd(line);
        // Lines with an empty answer add no entry, so an index into the result is not a line
        // number.
        if (answer.empty()) continue;
        EXPECT_EQ(answer.find("\"error\""), std::string::npos)
            << path.filename().string() << ":" << lineNo << ": " << line << " -> " << answer;
        answers.push_back(answer);
        if (runner->quitRequested()) break;
    }
    return answers;
}
