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

// A name too long for its row ends in "…" within the row, after a whole letter: nothing of it
// reaches the row's right edge, where the list would cut it through a letter. Accented letters
// written as a letter and a combining accent, and emoji made of several code points, are cut
// between them, never inside one.
TEST_F(ListFixture, ANameTooLongForItsRowEndsInAnEllipsisInsideTheRow) {
    std::string accents, family;
    for (int i = 0; i < 45; ++i) accents += "e\u0301";
    for (int i = 0; i < 20; ++i) family += "\U0001F469\u200D\U0001F467";
    const std::vector<std::string> names = {
        "Ann", "Maximiliane Alexandra von Hohenzollern-Sigmaringen", accents, family};
    std::vector<rt::ListItem> items;
    for (const std::string& name : names) items.push_back({name, "120", ""});
    list->setItems(items);
    Canvas c(480, 800);
    c.fill(0, 0, 0);
    c.draw(stage.root());
    const double listRight = 40 + 400;
    for (size_t row = 0; row < names.size(); ++row) {
        SCOPED_TRACE(row);
        const auto label = list->label(row);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, names[row]) << "the item keeps the whole name";
        EXPECT_EQ(label->elided(), row > 0);
        const rt::Rect shown = label->contentBounds();
        EXPECT_LE(40 + label->x + shown.x + shown.w, listRight - 8);
        // Beside the row's right edge the stripe shows as it does above the texts (in the
        // list's height: the last row is cut by its bottom).
        const int top = int(kTop + double(row) * 64);
        const int bottom = std::min(top + 56, int(kTop + kHeight));
        for (int x = int(listRight) - 8; x < int(listRight); ++x)
            for (int y = top + 8; y < bottom; ++y)
                ASSERT_EQ(c.at(x, y), c.at(x, top + 3)) << x << "," << y;
    }
}

}  // namespace
