// kalvorin: the game in a window, or headless on the virtual clock for tests.

#include <fstream>
#include <iostream>

#include "app/Kalvorin.h"
#include "app/KalvorinSettings.h"
#include "app/command_line.h"
#include "app/social_choice.h"
#include "levels/defs/level_table.h"
#include "runtime/ads.h"
#include "runtime/assets.h"
#include "runtime/headless_runner.h"
#include "runtime/operator_log.h"
#include "runtime/platform.h"
#include "runtime/rating/rating_prompt.h"
#include "runtime/settings/settings.h"
#include "runtime/social.h"
#include "runtime/store/store.h"
#include "runtime/store/store_json.h"
#include "runtime/store/store_path.h"
#include "runtime/view_stack.h"
#include "ui/screens.h"

int main(int argc, char** argv) {
    // Everything the game tells on standard error goes through here, its name before each line.
    rt::OperatorLog log(std::string(kProgramName), std::cerr);
    log.serveTheProcess();
    std::ostream& errors = log.stream();

    const CommandLineResult parsed = parseCommandLine(argc, argv);
    std::cout << parsed.output;
    std::cerr << parsed.error;  // a line of the same form, made by the same kind of log
    if (!parsed.run) return parsed.exitCode;
    const CommandLine* cl = &*parsed.run;

    // Without its pictures and sounds the game can show nothing: say where it looked, once.
    std::string missing;
    if (!rt::findAssets(missing)) {
        log.tell(missing);
        return 1;
    }

    // A broken level row is a programming error: find it at start-up, not when the level opens.
    try {
        kalvorin::LevelTable::instance();
    } catch (const std::exception& e) {
        log.tell(e.what());
        return 3;
    }

    std::unique_ptr<rt::Device> device;
    if (!cl->platform.headless) {
        std::string why;
        if (!rt::windowAvailable(why)) {
            log.tell("no display available (" + why +
                     "); run with --headless to play without a window");
            return 1;
        }
        device = rt::makeWindowDevice();
    }

    const std::filesystem::path storePath =
        cl->store ? *cl->store : rt::defaultStorePath(kProgramName);
    rt::Store store(storePath, errors);
    rt::Settings settings(KalvorinSettings::definitions());
    readSocialEnvironment(settings, errors);
    if (cl->config) settings.loadFile(*cl->config, errors);
    const KalvorinSettings values = KalvorinSettings::from(settings);
    // The rating prompt keeps its own counts beside the store (in memory with an in-memory store).
    const std::filesystem::path ratingFile =
        store.keepsProgress() ? storePath.parent_path() / "rating.ini" : std::filesystem::path();
    rt::RatingPrompt rating(ratingFile, errors);

    rt::Platform platform(cl->platform, std::move(device));
    platform.ctx.diagnostics = &errors;
    rt::Ads ads(platform.stage, "bannerHouse");
    const std::unique_ptr<rt::Social> social = chooseSocial(values, platform.ctx, errors);
    registerViews(platform);

    Kalvorin app(platform, store, settings, values, *social, rating, ads);
    app.launch();

    if (!cl->platform.headless) return rt::runWindow(platform);

    rt::RunnerHooks hooks;
    hooks.describeStore = [&](rt::JsonWriter& j) { rt::writeStoredValues(j, store.entries()); };
    hooks.openLevel = [&](int level) {
        if (level < 1 || level > kalvorin::kLevelCount || !platform.views->knows(screens::kLevel))
            return false;
        platform.views->popAll();
        screens::pushLevel(*platform.views, level);
        return true;
    };
    rt::HeadlessRunner runner(platform, hooks);
    if (cl->script == "-") return runner.run(std::cin, std::cout);
    std::ifstream script(cl->script);
    if (!script) {
        log.tell("cannot read script " + cl->script);
        return 2;
    }
    return runner.run(script, std::cout);
}
