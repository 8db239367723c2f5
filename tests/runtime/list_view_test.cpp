// The friends' list: it holds every row, scrolls by wheel and by drag within its rows, and asks
// for a row's picture only when the row comes into view.
#include "runtime/list_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "runtime/clock.h"
#include "runtime/context.h"
#include "runtime/http/http_client.h"
#include "runtime/pixels.h"
#include "runtime/stage.h"
#include "server/http_server.h"

namespace {

// A picture server on a loopback port that notes which pictures were asked for.
class PictureServer {
  public:
    PictureServer()
        : server_([this](const scores::HttpRequestIn& r) {
              std::lock_guard lock(mutex_);
              asked_.insert(r.path);
              return scores::HttpResponseOut{404, "text/plain", "none here"};
          }) {
        std::string error;
        if (!server_.start("127.0.0.1:0", error)) throw std::runtime_error(error);
    }
    std::string url(int row) const {
        return "http://127.0.0.1:" + std::to_string(server_.port()) + "/p" + std::to_string(row);
    }
    std::set<std::string> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

  private:
    std::mutex mutex_;
    std::set<std::string> asked_;
    scores::HttpServer server_;
};

std::set<std::string> paths(std::initializer_list<int> rows) {
    std::set<std::string> out;
    for (int r : rows) out.insert("/p" + std::to_string(r));
    return out;
}

struct ListFixture : ::testing::Test {
    rt::Clock clock;
    rt::Stage stage{480, 800};
    rt::HttpClient http{clock};
    rt::Context ctx;
    PictureServer pictures;
    std::shared_ptr<rt::ListView> list;

    static constexpr int kRows = 20;
    static constexpr double kTop = 100, kHeight = 200;  // 64 px rows: three and a part in view

    ListFixture() {
        ctx.clock = &clock;
        ctx.stage = &stage;
        ctx.http = &http;
        list = std::make_shared<rt::ListView>(ctx, 400, kHeight, "avatarDefault");
        list->x = 40;
        list->y = kTop;
        stage.viewLayer().addChild(list);
        std::vector<rt::ListItem> items;
        for (int i = 0; i < kRows; ++i)
            items.push_back(
                {"friend " + std::to_string(i), std::to_string(100 - i), pictures.url(i)});
        list->setItems(items);
    }
    ~ListFixture() override { stage.viewLayer().removeAllChildren(); }

    // Waits (bounded in real time) until the server has been asked for `want`, then a little
    // longer, so that a request that should not have gone out would be seen too.
    std::set<std::string> askedOnceSettled(const std::set<std::string>& want) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto has = [&] {
            const std::set<std::string> asked = pictures.asked();
            return std::includes(asked.begin(), asked.end(), want.begin(), want.end());
        };
        while (!has() && std::chrono::steady_clock::now() < until) {
            clock.drainPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        clock.drainPosted();
        return pictures.asked();
    }
    void act(const std::function<void()>& fn) { clock.dispatch(fn); }
};

TEST_F(ListFixture, HoldsEveryRowAndAsksForPicturesOnlyAsRowsComeIntoView) {
    EXPECT_EQ(list->rowCount(), size_t(kRows));
    EXPECT_EQ(askedOnceSettled(paths({0, 1, 2, 3})), paths({0, 1, 2, 3}));

    // A wheel turn over the list: rows 4 to 7 come into view (row 4 cut at the top).
    act([&] { stage.wheel({240, kTop + 50}, 300); });
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 300);
    EXPECT_FALSE(list->rowInView(3));
    EXPECT_TRUE(list->rowInView(4));
    EXPECT_EQ(askedOnceSettled(paths({0, 1, 2, 3, 4, 5, 6, 7})), paths({0, 1, 2, 3, 4, 5, 6, 7}));

    // A drag up by 100 px scrolls on by 100 px: rows 8 and 9 are asked for, nobody twice.
    act([&] { stage.press({240, kTop + 150}); });
    act([&] { stage.pointerMove({240, kTop + 100}); });
    act([&] { stage.pointerMove({240, kTop + 50}); });
    act([&] { stage.release({240, kTop + 50}); });
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 400);
    EXPECT_EQ(askedOnceSettled(paths({8, 9})), paths({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The drag has ended: moving the pointer no longer scrolls.
    act([&] { stage.pointerMove({240, kTop}); });
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 400);
}

TEST_F(ListFixture, ScrollsOnlyWithinItsRowsAndOnlyFromAbove) {
    act([&] { stage.wheel({240, kTop + 50}, 1e6); });
    EXPECT_DOUBLE_EQ(list->scrollOffset(), kRows * 64 - kHeight);  // the last row at the bottom
    EXPECT_TRUE(list->rowInView(kRows - 1));
    act([&] { stage.wheel({240, kTop + 50}, -1e6); });
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 0);

    // Neither a wheel beside the list nor a drag that starts on something over it scrolls it.
    act([&] { stage.wheel({240, kTop + kHeight + 20}, 100); });
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 0);
    auto cover = std::make_shared<rt::Shape>();
    cover->beginFill(0x000000);
    cover->drawRect(0, 0, 480, 800);
    cover->endFill();
    stage.overlayLayer().addChild(cover);
    act([&] { stage.wheel({240, kTop + 50}, 100); });
    act([&] { stage.press({240, kTop + 150}); });
    act([&] { stage.pointerMove({240, kTop + 20}); });
    act([&] { stage.release({240, kTop + 20}); });
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 0);
    stage.overlayLayer().removeAllChildren();

    // A short list does not scroll at all.
    list->setItems({{"only", "1", ""}});
    act([&] { stage.wheel({240, kTop + 50}, 100); });
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 0);
}

TEST_F(ListFixture, RowsAreCutAtTheListsEdges) {
    act([&] { stage.wheel({240, kTop + 50}, 32); });  // half a row above, rows cut at both ends
    Canvas c(480, 800);
    c.fill(0, 0, 0);
    c.draw(stage.root());
    auto black = [&](int y) { return (c.at(240, y) & 0xFFFFFF) == 0; };
    EXPECT_TRUE(black(int(kTop) - 2));
    EXPECT_FALSE(black(int(kTop) + 2));
    EXPECT_FALSE(black(int(kTop + kHeight) - 2));
    EXPECT_TRUE(black(int(kTop + kHeight) + 2));
}

}  // namespace
