/*
 * Runs each default setting through its own check, then loads a small file over the defaults to
 * see that named keys change and others stay, with a stream catching complaints.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/KalvorinSettings.h"
#include "runtime/scratch_dir.h"

namespace {

TEST(KalvorinSettings, EveryDefaultPassesItsOwnCheck) {
    for (const rt::SettingDefinition& setting : KalvorinSettings::definitions()) {
        EXPECT_TRUE(!setting.accepts || setting.accepts(setting.defaultValue)) << setting.key;
    }
}

TEST(KalvorinSettings, AFileReplacesTheNamedValuesOnly) {
    ScratchDir dir;
    writeFile(dir / "kalvorin.conf",
              "score_server = https://scores.example.org/kalvorin\n"
              "store_app_id =\n");
    std::ostringstream messages;
    const KalvorinSettings settings = KalvorinSettings::load(dir / "kalvorin.conf", messages);
    EXPECT_EQ("", messages.str());
    EXPECT_EQ("https://scores.example.org/kalvorin", settings.scoreServer);
    EXPECT_EQ("", settings.storeAppId);
    // An empty path gives the defaults to compare with; bannerAdUnit, not named in the file, must
    // equal its default.
    EXPECT_EQ(KalvorinSettings::load({}, messages).bannerAdUnit, settings.bannerAdUnit);
    EXPECT_EQ("http://127.0.0.1:8080/kalvorin", KalvorinSettings::load({}, messages).scoreServer);
}

}  // namespace
