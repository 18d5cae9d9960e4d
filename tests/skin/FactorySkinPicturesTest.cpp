// The factory skin's generated pictures, on their pixels: dial pointers along their sweep, the
// states of the buttons, the shape icons' curves, the shadow, the logos and the preview card.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BuiltFactorySkin.h"
#include "source/skin/SkinElements.h"

namespace {

using builtskin::Pixel;

std::string elementPath(int32_t id) { return Merra::findSkinElement(id)->default_path; }

// The brightest pixel on the ray from the centre at the angle (degrees clockwise from up),
// between two fractions of the radius.
int brightestOnRay(Merra::CBitmap& strip, double cx, double cy, double radius, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    int brightest = 0;
    for (double share = 0.3; share <= 0.6; share += 0.05) {
        const Pixel p = builtskin::pixelAt(strip, int(std::floor(cx + share * radius * std::sin(a))),
                                           int(std::floor(cy - share * radius * std::cos(a))));
        brightest = std::max(brightest, p.brightness());
    }
    return brightest;
}

TEST(FactorySkinPictures, DialPointerSweepsFromMinus135ToPlus135Degrees)
{
    auto strip = builtskin::factoryPicture(elementPath(7));
    ASSERT_TRUE(strip->isLoaded());
    const int side = int(strip->getWidth());
    ASSERT_EQ(int(strip->getHeight()) % side, 0);
    const int frames = int(strip->getHeight()) / side;
    ASSERT_EQ(frames, 60);
    const double radius = side / 2.0;
    auto centreY = [&](int frame) { return frame * side + radius; };
    constexpr int kInk = 150;
    constexpr int kNoInk = 100;

    EXPECT_GT(brightestOnRay(*strip, radius, centreY(0), radius, -135.0), kInk);
    EXPECT_LT(brightestOnRay(*strip, radius, centreY(0), radius, 135.0), kNoInk);
    EXPECT_LT(brightestOnRay(*strip, radius, centreY(frames - 1), radius, -135.0), kNoInk);
    EXPECT_GT(brightestOnRay(*strip, radius, centreY(frames - 1), radius, 135.0), kInk);
    // Half way the pointer stands straight up.
    const int middle = (frames - 1) / 2;
    EXPECT_GT(brightestOnRay(*strip, radius, centreY(middle), radius, 270.0 * middle / (frames - 1) - 135.0), kInk);
    EXPECT_LT(brightestOnRay(*strip, radius, centreY(middle), radius, 180.0), kNoInk);
}

TEST(FactorySkinPictures, ButtonStatesDifferAtTheirCentres)
{
    struct Row {
        std::string path;
        int frames;
    };
    std::vector<Row> rows;
    for (int32_t id : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13})
        rows.push_back({elementPath(id), 2});
    rows.push_back({elementPath(8), 4});
    for (const char* path : {"editor/mixer/mixer.button.general.png", "editor/mixer/mixer.button.drums.png",
                             "editor/mixer/mixer.button.amp.png"})
        rows.push_back({path, 2});
    // The macro buttons' strips, the special mode's from its own key: off, on and the two held
    // by modulation.
    for (const char* path : {"editor/main/macros.on.png", "editor/main/macros.or.png"})
        rows.push_back({path, 4});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        auto stack = builtskin::factoryPicture(row.path);
        ASSERT_TRUE(stack->isLoaded());
        const int frameHeight = int(stack->getHeight()) / row.frames;
        ASSERT_EQ(frameHeight * row.frames, int(stack->getHeight()));
        std::vector<Pixel> centres;
        for (int frame = 0; frame < row.frames; ++frame)
            centres.push_back(builtskin::pixelAt(*stack, int(stack->getWidth()) / 2, frame * frameHeight + frameHeight / 2));
        for (int a = 0; a < row.frames; ++a) {
            EXPECT_EQ(centres[a].alpha, 255) << "frame " << a;
            for (int b = a + 1; b < row.frames; ++b)
                EXPECT_NE(centres[a], centres[b]) << "frames " << a << " and " << b;
        }
    }
}

// A mini slider draws only its bar: its page's background shows the empty track, darker than
// the panel beside it, at the slider's place.
TEST(FactorySkinPictures, PageBackgroundsShowTheirMiniSlidersTracks)
{
    struct Row {
        const char* background;
        Merra::CRect slider;  // as the skin places it on the page
    } const rows[] = {
        {"editor/amp/amp.bg.png", Merra::CRect(56, 22, 62, 62)},
        {"editor/amp/amp.bg.png", Merra::CRect(124, 22, 130, 62)},
        {"editor/filter/filter.bg.png", Merra::CRect(368, 22, 374, 62)},
        {"editor/shaper/shaper.bg.png", Merra::CRect(109, 32, 115, 80)},
        {"editor/center/editor.granular.bg.png", Merra::CRect(716, 300, 722, 340)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.background);
        SCOPED_TRACE(row.slider.left);
        auto panel = builtskin::factoryPicture(row.background);
        ASSERT_TRUE(panel->isLoaded());
        const int cx = int((row.slider.left + row.slider.right) / 2), cy = int((row.slider.top + row.slider.bottom) / 2);
        const Pixel track = builtskin::pixelAt(*panel, cx, cy);
        const Pixel beside = builtskin::pixelAt(*panel, int(row.slider.right) + 4, cy);
        EXPECT_LT(track.brightness() + 6, beside.brightness()) << "a sunken track";
    }
    // The cutoff's round slider draws its own arc: no track under its corner.
    auto filter = builtskin::factoryPicture("editor/filter/filter.bg.png");
    EXPECT_EQ(builtskin::pixelAt(*filter, 113, 20), builtskin::pixelAt(*filter, 108, 20));
}

// The arpeggiator's lock button says what it locks: the lock sign, then "LOCK MODE" (the word
// "MODE" alone leaves half the ink), in both faces.
TEST(FactorySkinPictures, TheArpLockButtonShowsTheLockSignAndLockMode)
{
    auto stack = builtskin::factoryPicture("editor/arp/arp.lock_lock_mode.png");
    ASSERT_TRUE(stack->isLoaded());
    const int width = int(stack->getWidth()), frameHeight = int(stack->getHeight()) / 2;
    ASSERT_EQ(width, 124);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const int top = frame * frameHeight;
        const Pixel face = builtskin::pixelAt(*stack, width - 4, top + frameHeight / 2);
        std::vector<bool> inked(size_t(width), false);
        for (int x = 3; x < width - 3; ++x)
            for (int y = top + 3; y < top + frameHeight - 3; ++y) {
                const Pixel p = builtskin::pixelAt(*stack, x, y);
                if (std::abs(p.red - face.red) + std::abs(p.green - face.green) + std::abs(p.blue - face.blue) > 120)
                    inked[size_t(x)] = true;
            }
        // The sign: ink in the face's first fifth; the words: ink beyond it, after a gap.
        int signColumns = 0, wordsFirst = -1, wordsLast = -1;
        for (int x = 0; x < width; ++x) {
            if (!inked[size_t(x)])
                continue;
            if (x < width / 5 && wordsFirst < 0)
                ++signColumns;
            else {
                wordsFirst = wordsFirst < 0 ? x : wordsFirst;
                wordsLast = x;
            }
        }
        EXPECT_GE(signColumns, 4) << "the lock sign";
        ASSERT_GE(wordsFirst, 0) << "the words";
        EXPECT_GE(wordsLast - wordsFirst, 40) << "two words, not one";
    }
}

// The preset area's step buttons point their arrows: more ink on the pointing side of the
// middle column, in both frames, and no word drawn across the face.
TEST(FactorySkinPictures, StepButtonsShowArrowsPointingTheirWay)
{
    struct Row {
        const char* path;
        bool left;
    } const rows[] = {{"editor/main/main.quickbrowser.arrow_left.png", true},
                      {"editor/main/main.quickbrowser.arrow_right.png", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        auto stack = builtskin::factoryPicture(row.path);
        ASSERT_TRUE(stack->isLoaded());
        ASSERT_EQ(int(stack->getHeight()), 2 * int(stack->getWidth()));
        const int side = int(stack->getWidth());
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            const Pixel face = builtskin::pixelAt(*stack, 3, frame * side + side / 2);
            // The arrow's tip column and its base column, a third of the way from the middle.
            const auto inked = [&](int x) {
                int n = 0;
                for (int y = frame * side + 4; y < (frame + 1) * side - 4; ++y)
                    n += builtskin::pixelAt(*stack, x, y) != face;
                return n;
            };
            const int leftSide = inked(side / 2 - side / 6), rightSide = inked(side / 2 + side / 6);
            EXPECT_GT(row.left ? rightSide : leftSide, row.left ? leftSide : rightSide) << "the base is taller";
            EXPECT_GT(std::min(leftSide, rightSide), 0) << "both sides hold ink";
        }
    }
}

TEST(FactorySkinPictures, MuteAndSoloLightInTheirOwnColours)
{
    auto mute = builtskin::factoryPicture(elementPath(9));
    auto solo = builtskin::factoryPicture(elementPath(10));
    ASSERT_TRUE(mute->isLoaded() && solo->isLoaded());
    const int frameHeight = int(mute->getHeight()) / 2;
    // Beside the letter, in the "on" frame.
    const Pixel muteOn = builtskin::pixelAt(*mute, 3, frameHeight + frameHeight / 2);
    const Pixel soloOn = builtskin::pixelAt(*solo, 3, frameHeight + frameHeight / 2);
    EXPECT_GT(muteOn.red, muteOn.blue);
    EXPECT_GT(soloOn.blue, soloOn.red);
    // Off, both are the same plain face.
    EXPECT_EQ(builtskin::pixelAt(*mute, 3, frameHeight / 2), builtskin::pixelAt(*solo, 3, frameHeight / 2));
}

// Where the curve's ink lies in a column: the alpha-weighted mean row, -1 for none.
double inkRow(Merra::CBitmap& icon, int x)
{
    double weight = 0.0;
    double sum = 0.0;
    for (int y = 0; y < int(icon.getHeight()); ++y) {
        const int alpha = builtskin::pixelAt(icon, x, y).alpha;
        weight += alpha;
        sum += alpha * (y + 0.5);
    }
    return weight > 0.0 ? sum / weight : -1.0;
}

enum class Level { kHigh, kAbove, kBelow, kLow };

bool rowIsAt(double row, double height, Level level)
{
    switch (level) {
    case Level::kHigh:
        return row >= 0.0 && row < 0.35 * height;
    case Level::kAbove:
        return row >= 0.0 && row < 0.5 * height;
    case Level::kBelow:
        return row > 0.5 * height;
    case Level::kLow:
        return row > 0.65 * height;
    }
    return false;
}

TEST(FactorySkinPictures, ShapeIconsInkLiesOnTheirShapes)
{
    struct Point {
        double t;  // across the icon, 0 left to 1 right
        Level level;
    };
    struct Row {
        const char* shape;
        Point first;
        Point second;
    } const rows[] = {
        {"sine", {0.25, Level::kHigh}, {0.75, Level::kLow}},
        {"sine_double", {0.125, Level::kHigh}, {0.375, Level::kLow}},
        {"sine_abs_double", {0.25, Level::kHigh}, {0.5, Level::kLow}},
        {"triangle", {0.25, Level::kHigh}, {0.75, Level::kLow}},
        {"ramp_up", {0.1, Level::kLow}, {0.9, Level::kHigh}},
        {"ramp_up_bend_up", {0.5, Level::kBelow}, {0.9, Level::kHigh}},
        {"ramp_up_bend_down", {0.5, Level::kAbove}, {0.75, Level::kHigh}},
        {"ramp_down", {0.1, Level::kHigh}, {0.9, Level::kLow}},
        {"ramp_down_bend_up", {0.1, Level::kHigh}, {0.5, Level::kBelow}},
        {"ramp_down_bend_down", {0.25, Level::kHigh}, {0.5, Level::kAbove}},
        {"square", {0.25, Level::kHigh}, {0.75, Level::kLow}},
        {"square_trapeze", {0.25, Level::kHigh}, {0.75, Level::kLow}},
        {"square_rounded", {0.25, Level::kHigh}, {0.75, Level::kLow}},
        {"peak", {0.5, Level::kHigh}, {0.2, Level::kLow}},
        {"peak_soft", {0.5, Level::kHigh}, {0.15, Level::kLow}},
        {"random_sqr", {0.4, Level::kHigh}, {0.55, Level::kLow}},
        {"random_tri", {0.4, Level::kHigh}, {0.6, Level::kLow}},
    };
    // The curves keep this far from the icons' edges.
    constexpr double kInset = 2.0;
    for (const char* set : {"editor/shape_icons/ctx.icon.", "editor/shape_icons/icon."}) {
        for (const Row& row : rows) {
            const std::string path = std::string(set) + row.shape + ".png";
            SCOPED_TRACE(path);
            auto icon = builtskin::factoryPicture(path);
            const bool plainRampOnly = std::string(set).find("ctx") == std::string::npos &&
                                       std::string(row.shape).rfind("ramp_up_bend", 0) == 0;
            if (plainRampOnly) {
                // The panel set draws the bent rising ramps with the plain ramp's file.
                EXPECT_FALSE(icon->isLoaded());
                continue;
            }
            ASSERT_TRUE(icon->isLoaded());
            const double height = icon->getHeight();
            for (const Point& point : {row.first, row.second}) {
                const int x = int(kInset + point.t * (icon->getWidth() - 2 * kInset));
                const double ink = inkRow(*icon, x);
                EXPECT_TRUE(rowIsAt(ink, height, point.level)) << "t " << point.t << ": ink at row " << ink;
            }
        }
    }
}

TEST(FactorySkinPictures, BlankIconsHoldNoInk)
{
    for (const int32_t id : {16, 34}) {
        auto icon = builtskin::factoryPicture(elementPath(id));
        ASSERT_TRUE(icon->isLoaded()) << id;
        for (int x = 0; x < int(icon->getWidth()); ++x)
            EXPECT_EQ(inkRow(*icon, x), -1.0) << id << " column " << x;
    }
}

TEST(FactorySkinPictures, DialShadowIsASoftEllipseDarkestInTheMiddle)
{
    auto shadow = builtskin::factoryPicture(elementPath(15));
    ASSERT_TRUE(shadow->isLoaded());
    const int w = int(shadow->getWidth());
    const int h = int(shadow->getHeight());
    const Pixel middle = builtskin::pixelAt(*shadow, w / 2, h / 2);
    const Pixel halfWay = builtskin::pixelAt(*shadow, w / 4, h / 2);
    const Pixel edge = builtskin::pixelAt(*shadow, 1, h / 2);
    EXPECT_GT(middle.alpha, halfWay.alpha);
    EXPECT_GT(halfWay.alpha, edge.alpha);
    EXPECT_LT(middle.brightness(), 10);
    EXPECT_EQ(builtskin::pixelAt(*shadow, 0, 0).alpha, 0);
}

TEST(FactorySkinPictures, LogosAndPreviewFitTheirPlaces)
{
    struct Row {
        const char* path;
        int width;
        int height;
    } const rows[] = {
        {"editor/main/main.logo1.png", 198, 50},
        {"editor/main/main.logo2.png", 198, 33},
        {"editor/preview.png", 310, 198},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        auto picture = builtskin::factoryPicture(row.path);
        ASSERT_TRUE(picture->isLoaded());
        EXPECT_EQ(int(picture->getWidth()), row.width);
        EXPECT_EQ(int(picture->getHeight()), row.height);
        int bright = 0;
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                bright += builtskin::pixelAt(*picture, x, y).brightness() > 180;
        EXPECT_GT(bright, 100) << "no light text";
    }
    // The preview's card is opaque; the logos lie on clear ground.
    auto preview = builtskin::factoryPicture("editor/preview.png");
    EXPECT_EQ(builtskin::pixelAt(*preview, 155, 190).alpha, 255);
    auto logo = builtskin::factoryPicture("editor/main/main.logo1.png");
    EXPECT_EQ(builtskin::pixelAt(*logo, 0, 0).alpha, 0);
}

}  // namespace

TEST(FactorySkinPictures, ToolIconsShowTheirToolOnAClearGround)
{
    std::vector<std::vector<int>> inks;
    for (const char* path : {"editor/drumsq/drumsq.icon.edit.png", "editor/drumsq/drumsq.icon.select.png",
                             "editor/drumsq/drumsq.cursor.pen.png"}) {
        SCOPED_TRACE(path);
        auto icon = builtskin::factoryPicture(path);
        ASSERT_TRUE(icon->isLoaded());
        const int w = int(icon->getWidth()), h = int(icon->getHeight());
        EXPECT_EQ(builtskin::pixelAt(*icon, w - 1, 0).alpha, 0) << "the top right corner is clear";
        std::vector<int> ink;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ink.push_back(builtskin::pixelAt(*icon, x, y).alpha > 128 ? 1 : 0);
        int total = 0;
        for (const int v : ink)
            total += v;
        EXPECT_GT(total, w * h / 8) << "a tool, not a speck";
        EXPECT_LT(total, w * h / 2) << "a tool, not a box";
        inks.push_back(ink);
    }
    EXPECT_NE(inks[0], inks[1]) << "the pencil and the arrow differ";
}
