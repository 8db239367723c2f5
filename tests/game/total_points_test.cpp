/*
 * Sums the points of levels 1 to 40 from the store and checks the side effect that comes with it:
 * totalling also writes a 0 for a level that has no points yet. Both the returned sum and the
 * stored value afterwards are therefore compared.
 */
#include "game/total_points.h"

#include <gtest/gtest.h>

#include "runtime/store/store.h"

namespace {

using rt::StoredValue;

TEST(TotalPoints, ZeroFillsWhatIsNotSetAndAddsTheIntegerParses) {
    struct Case {
        StoredValue stored;  // under "punkteFuerLevel7"; every other level holds 10
        StoredValue after;
        double total;
    };
    // The other 39 levels give 390, so "12 stars" makes 402 by its leading 12. Text that parses is
    // added but stays text in the store.
    const Case cases[] = {
        {StoredValue(), StoredValue::ofNumber(0), 390},
        {StoredValue::ofNumber(0), StoredValue::ofNumber(0), 390},
        {StoredValue::ofText(""), StoredValue::ofNumber(0), 390},
        {StoredValue::ofNumber(250), StoredValue::ofNumber(250), 640},
        {StoredValue::ofText("250"), StoredValue::ofText("250"), 640},
        {StoredValue::ofText("12 stars"), StoredValue::ofText("12 stars"), 402},
        // A text with no number in front is left alone and adds nothing.
        {StoredValue::ofText("abc"), StoredValue::ofText("abc"), 390},
    };
    for (const Case& c : cases) {
        rt::Store store;
        for (int n = 1; n <= 40; ++n)
            if (n != 7) store.set("punkteFuerLevel" + std::to_string(n), 10.0);
        if (c.stored.isNumber()) store.set("punkteFuerLevel7", c.stored.number());
        if (c.stored.isText()) store.set("punkteFuerLevel7", c.stored.text());
        // The total has to run first, as it is what writes the zero checked next.
        EXPECT_EQ(totals::totalPoints(store), c.total);
        EXPECT_EQ(store.get("punkteFuerLevel7"), c.after);
    }
}

TEST(TotalPoints, AnEmptyStoreGetsFortyZeros) {
    rt::Store store;
    EXPECT_EQ(totals::totalPoints(store), 0);
    // Exactly 40 entries shows that nothing outside the level range was filled in.
    EXPECT_EQ(store.entries().size(), 40u);
    EXPECT_EQ(store.get("punkteFuerLevel40"), StoredValue::ofNumber(0));
    EXPECT_TRUE(store.get("punkteFuerLevel41").isNone());
}

}  // namespace
