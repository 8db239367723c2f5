#pragma once
// The title screen: play (a one-second loading animation, then the level grid), the trophy screen,
// and the game's page on the social network. Its back key quits the game.

#include <memory>

#include "runtime/clock.h"
#include "runtime/display.h"
#include "runtime/view.h"
#include "ui/screens.h"

class KalvorHomeView : public rt::View {
  public:
    explicit KalvorHomeView(rt::Context& ctx);
    ~KalvorHomeView() override;
    std::string viewName() const override { return screens::kHome; }
    void describeState(rt::JsonWriter& j) const override;

    void view1_creationCompleteHandler();
    void button1_clickHandler();
    void loadLevels();
    void loadTrophies();
    void callout3_clickHandler();
    void onBackKey(rt::BackKeyEvent& e);

    std::shared_ptr<rt::Image> background, myImage, myImage2, myImage4;
    std::shared_ptr<rt::Group> uiCompLoading, uiCompAni1;
    std::shared_ptr<rt::Clip> loaderKalvorin, animation1;
    std::unique_ptr<rt::Timer> LoadingTimer;

  private:
    void coveredHandler();
    void layout();
};
