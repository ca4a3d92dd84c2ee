#include <gtest/gtest.h>

#include "core/charts/WindowPlace.h"

using namespace WindowPlace;

TEST(WindowPlace, TextAndParseRoundTripAndRejectWhatIsNoPlace) {
    EXPECT_EQ(text(QRect(-20, 35, 950, 660)), QStringLiteral("-20,35,950,660"));
    EXPECT_EQ(parse(QStringLiteral("-20,35,950,660")), QRect(-20, 35, 950, 660));
    EXPECT_EQ(parse(QStringLiteral(" 1, 2 ,3,4")), QRect(1, 2, 3, 4));
    for (const char* bad :
         {"", "1,2,3", "1,2,3,4,5", "1,2,0,4", "1,2,3,-4", "a,2,3,4", "1;2;3;4"}) {
        EXPECT_EQ(parse(QString::fromUtf8(bad)), std::nullopt) << bad;
    }
}

// A saved place comes back inside the free area of the screen, its frame included (8 wide and
// 38 high extra: 4 pixels of border each side, a 34-pixel title bar).
TEST(WindowPlace, ASavedPlaceIsBroughtInsideTheFreeArea) {
    const QRect screen(0, 0, 1366, 728);  // 1366 × 768 less a 40-pixel panel
    const QSize frame(8, 38);
    const struct {
        const char* what;
        std::optional<QRect> saved;
        std::optional<QRect> expected;
    } cases[] = {
        {"none saved", std::nullopt, std::nullopt},
        {"inside", QRect(100, 80, 950, 600), QRect(100, 80, 950, 600)},
        {"too tall", QRect(100, 80, 950, 800), QRect(100, 34, 950, 690)},
        {"off to the right", QRect(3000, 80, 950, 600), QRect(412, 80, 950, 600)},
        {"above the top", QRect(10, -200, 950, 600), QRect(10, 34, 950, 600)},
        {"wider than the screen", QRect(0, 40, 2000, 600), QRect(4, 40, 1358, 600)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(restored(c.saved, screen, frame), c.expected) << c.what;
    }
    EXPECT_EQ(restored(QRect(0, 0, 10, 10), QRect(), frame), std::nullopt);
}
