// Renders small views to PNG files in the build tree (kept for a person to look at), reads the
// files back and checks pixels. Points are y-up; a sample at (x, y) reads the pixel whose
// square contains that point.

#include <AppKit/AppKit.h>
#include <AppKit/PNGFile.h>
#include <CoreFoundation/CFRef.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace {

CGColorRef rgba(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1) {
    return CGColorCreateGenericRGB(r, g, b, a);
}

std::shared_ptr<CALayer> solidLayer(CGRect frame, CGColorRef color) {
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(std::move(color));
    return layer;
}

class RenderTest : public ::testing::Test {
protected:
    std::shared_ptr<NSView> makeView(CGFloat width = 40, CGFloat height = 40) {
        auto view = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, width, height));
        view->setWantsLayer(true);
        return view;
    }

    std::string outputPath(const std::string& suffix) const {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + suffix;
        for (char& c : name)
            if (c == '/')
                c = '_';
        return std::string(QUAVELLE_UI_TEST_OUTPUT) + "/" + name + ".png";
    }

    LayerBitmap render(const NSView& view, CGFloat scale = 1, const std::string& suffix = "") {
        const std::string path = outputPath(suffix + (scale == 1 ? "" : "@2x"));
        EXPECT_TRUE(LayerRenderer::writeViewPNG(view, path, scale));
        auto bitmap = PNGFile::read(path);
        EXPECT_TRUE(bitmap.has_value()) << path;
        return bitmap ? *bitmap : LayerBitmap(0, 0);
    }

    static RGBA8 at(const LayerBitmap& bitmap, double x, double y, double scale = 1) {
        return bitmap.pixel(static_cast<int>(std::floor(x * scale)),
                            bitmap.height() - 1 - static_cast<int>(std::floor(y * scale)));
    }
};

// Fully covered pixels come out exact; one level is allowed for Cairo's 8-bit rounding.
void expectColor(RGBA8 actual, RGBA8 expected, int tolerance, const std::string& where) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
    EXPECT_NEAR(actual.a, expected.a, tolerance) << where;
}

constexpr RGBA8 kRed{255, 0, 0, 255};
constexpr RGBA8 kBlue{0, 0, 255, 255};
constexpr RGBA8 kGreen{0, 255, 0, 255};
constexpr RGBA8 kClear{0, 0, 0, 0};

TEST_F(RenderTest, RoundedRectWithBorder) {
    auto view = makeView();
    auto box = solidLayer(CGRectMake(5, 5, 30, 30), rgba(1, 0, 0));
    box->setCornerRadius(10);
    box->setBorderWidth(2);
    box->setBorderColor(rgba(0, 0, 1));
    view->layer()->addSublayer(box);
    const auto image = render(*view);
    ASSERT_EQ(image.width(), 40);
    expectColor(at(image, 20.5, 20.5), kRed, 1, "centre");
    expectColor(at(image, 5.5, 20.5), kBlue, 1, "left border");
    expectColor(at(image, 20.5, 34.5), kBlue, 1, "top border");
    expectColor(at(image, 7.5, 20.5), kRed, 1, "just inside the border");
    // (6.5, 6.5) lies 11 points from the corner arc's centre (15, 15), outside its radius 10.
    expectColor(at(image, 6.5, 6.5), kClear, 0, "cut corner");
    expectColor(at(image, 2.5, 20.5), kClear, 0, "outside");
}

struct GradientCase {
    const char* name;
    CGPoint start, end;
    std::vector<CGFloat> locations;
    CGPoint sample;
    double expectedGrey; // 0-255
};

void PrintTo(const GradientCase& c, std::ostream* os) {
    *os << c.name;
}

class AxialGradientTest : public RenderTest, public ::testing::WithParamInterface<GradientCase> {};

// A black-to-white gradient over the whole 40 x 40 view; the grey at a pixel centre is the
// position along start->end mapped through the locations.
TEST_P(AxialGradientTest, GreyAtKnownPoint) {
    const auto& c = GetParam();
    auto view = makeView();
    auto gradient = CAGradientLayer::layer();
    gradient->setFrame(CGRectMake(0, 0, 40, 40));
    gradient->setColors({rgba(0, 0, 0), rgba(1, 1, 1)});
    gradient->setLocations(c.locations);
    gradient->setStartPoint(c.start);
    gradient->setEndPoint(c.end);
    view->layer()->addSublayer(gradient);
    const auto pixel = at(render(*view, 1, std::string("-") + c.name), c.sample.x, c.sample.y);
    // Two levels: Cairo evaluates the ramp per pixel centre and rounds to 8 bits.
    EXPECT_NEAR(pixel.r, c.expectedGrey, 2);
    EXPECT_EQ(pixel.r, pixel.g);
    EXPECT_EQ(pixel.a, 255);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AxialGradientTest,
    ::testing::Values(
        GradientCase{"upwards", {0.5, 0}, {0.5, 1}, {}, {20.5, 10.5}, 255 * 10.5 / 40},
        GradientCase{"upwardsTop", {0.5, 0}, {0.5, 1}, {}, {20.5, 39.5}, 255 * 39.5 / 40},
        GradientCase{"rightwards", {0, 0.5}, {1, 0.5}, {}, {30.5, 5.5}, 255 * 30.5 / 40},
        GradientCase{"locationsBelowFirst", {0.5, 0}, {0.5, 1}, {0.25, 0.75}, {5, 5.5}, 0},
        GradientCase{"locationsMiddle",
                     {0.5, 0},
                     {0.5, 1},
                     {0.25, 0.75},
                     {5, 20.5},
                     255 * (20.5 / 40 - 0.25) / 0.5},
        GradientCase{"locationsAboveLast", {0.5, 0}, {0.5, 1}, {0.25, 0.75}, {5, 35.5}, 255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, RadialGradientReachesTheEdgeWithItsLastColour) {
    auto view = makeView();
    auto gradient = CAGradientLayer::layer();
    gradient->setType(kCAGradientLayerRadial);
    gradient->setFrame(CGRectMake(0, 0, 40, 40));
    gradient->setColors({rgba(1, 0, 0), rgba(0, 0, 1)});
    gradient->setStartPoint(CGPointMake(0.5, 0.5));
    gradient->setEndPoint(CGPointMake(1, 1));
    view->layer()->addSublayer(gradient);
    const auto image = render(*view);
    struct Sample {
        double x, y;
    };
    for (Sample s : {Sample{20.5, 20.5}, Sample{30.5, 20.5}, Sample{20.5, 39.5}, Sample{5.5, 12.5},
                     Sample{0.5, 0.5}}) {
        const double t = std::min(1.0, std::hypot(s.x - 20, s.y - 20) / 20);
        const auto pixel = at(image, s.x, s.y);
        // Three levels: the ramp is sampled at pixel centres and rounded to 8 bits.
        EXPECT_NEAR(pixel.r, 255 * (1 - t), 3) << s.x << "," << s.y;
        EXPECT_NEAR(pixel.b, 255 * t, 3) << s.x << "," << s.y;
        EXPECT_EQ(pixel.a, 255);
    }
}

// A red bar with a blue tip at its right end, turned a quarter turn: the tip goes to the top
// (counter-clockwise), and the sublayer turns with its superlayer about the bar's centre.
TEST_F(RenderTest, RotationTurnsLayerAndSublayersCounterClockwiseAboutTheCentre) {
    auto view = makeView();
    auto bar = solidLayer(CGRectMake(10, 18, 20, 4), rgba(1, 0, 0));
    bar->addSublayer(solidLayer(CGRectMake(16, 0, 4, 4), rgba(0, 0, 1)));
    bar->setTransform(CATransform3DMakeRotation(std::numbers::pi / 2, 0, 0, 1));
    view->layer()->addSublayer(bar);
    const auto image = render(*view);
    // Cos(pi/2) is not exactly 0, so the bar's edges may move by a fraction of a pixel.
    expectColor(at(image, 20, 12.5), kRed, 1, "lower half of the upright bar");
    expectColor(at(image, 20, 28.5), kBlue, 1, "tip at the top");
    expectColor(at(image, 28.5, 20), kClear, 0, "where the unrotated tip was");
    expectColor(at(image, 12.5, 20), kClear, 0, "where the unrotated bar's left end was");
}

TEST_F(RenderTest, ShadowFallsBelowAndIsBlurred) {
    auto view = makeView();
    auto box = solidLayer(CGRectMake(10, 14, 20, 20), rgba(1, 1, 1));
    box->setShadowOpacity(1);
    box->setShadowOffset(CGSizeMake(0, -4));
    box->setShadowRadius(3);
    view->layer()->addSublayer(box);
    const auto image = render(*view);
    const auto below = at(image, 20.5, 12.5); // 1.5 points under the box
    const auto above = at(image, 20.5, 35.5); // 1.5 points over it
    EXPECT_EQ(below.r, 0);
    EXPECT_GT(below.a, above.a + 100);
    // 1.5 points under the shadow's own edge (y 10), one standard deviation out: a blurred
    // shadow still covers part of it (about 16 % for a Gaussian), a hard one nothing.
    const auto fringe = at(image, 20.5, 8.5);
    EXPECT_GT(fringe.a, 10);
    EXPECT_LT(fringe.a, 128);
    expectColor(at(image, 20.5, 24.5), RGBA8{255, 255, 255, 255}, 1, "the box itself");
}

// The knob's pointer casts a shadow inside the knob's shadowed body.
TEST_F(RenderTest, AShadowedLayerInsideAShadowedLayerDrawsBoth) {
    auto view = makeView();
    auto outer = solidLayer(CGRectMake(8, 8, 24, 24), rgba(1, 0, 0));
    outer->setShadowOpacity(0.6f);
    auto inner = solidLayer(CGRectMake(8, 8, 8, 8), rgba(0, 0, 1));
    inner->setShadowOpacity(0.6f);
    outer->addSublayer(inner);
    view->layer()->addSublayer(outer);
    const auto image = render(*view);
    expectColor(at(image, 10.5, 29.5), kRed, 1, "outer");
    expectColor(at(image, 20.5, 20.5), kBlue, 1, "inner");
    EXPECT_GT(at(image, 20.5, 5.5).a, 0) << "outer shadow";
}

struct TextCase {
    const char* alignment;
    double expectedInkCentre; // points; tolerance below
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.alignment;
}

class TextAlignmentTest : public RenderTest, public ::testing::WithParamInterface<TextCase> {};

// "III" at 12 points in a 60 x 20 layer: the ink's horizontal centre follows the alignment
// and the line sits at the top of the frame.
TEST_P(TextAlignmentTest, InkLiesWhereTheAlignmentPutsIt) {
    auto view = makeView(60, 20);
    auto text = CATextLayer::layer();
    text->setFrame(CGRectMake(0, 0, 60, 20));
    text->setString("III");
    text->setFont(NSFont::systemFontOfSize(12, NSFontWeightBold));
    text->setFontSize(12);
    text->setForegroundColor(rgba(0, 0, 0));
    text->setAlignmentMode(GetParam().alignment);
    text->setContentsScale(1);
    view->layer()->addSublayer(text);
    const auto image = render(*view, 1, std::string("-") + GetParam().alignment);
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y).a > 64) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                const int up = image.height() - 1 - y;
                minY = std::min(minY, up);
                maxY = std::max(maxY, up);
            }
    ASSERT_GE(maxX, 0) << "no ink";
    // 1.5 points: side bearings and pixel snapping of the ink's outermost columns.
    EXPECT_NEAR((minX + maxX + 1) / 2.0, GetParam().expectedInkCentre, 1.5);
    // Cap height of 12-point type is about 9 points, starting about 2.5 under the line's top.
    EXPECT_GE(maxY, 15);
    EXPECT_GE(minY, 6);
}

// Ink of "III" is about 12 points wide, so its centre is 6 points in from the aligned edge.
INSTANTIATE_TEST_SUITE_P(Cases, TextAlignmentTest,
                         ::testing::Values(TextCase{kCAAlignmentCenter, 30},
                                           TextCase{kCAAlignmentRight, 60 - 6.5},
                                           TextCase{kCAAlignmentLeft, 6.5}),
                         [](const auto& info) { return std::string(info.param.alignment); });

// A 4 x 4 tile with a black line over its lower half, repeated from the layer's bottom-left.
TEST_F(RenderTest, PatternColourTilesItsImage) {
    auto tile = NSObject::alloc<NSImage>()->initWithSize(NSMakeSize(4, 4));
    tile->lockFocus();
    NSColor::blackColor()->set();
    auto line = NSBezierPath::bezierPath();
    line->moveToPoint(NSMakePoint(0, 1));
    line->lineToPoint(NSMakePoint(4, 1));
    line->setLineWidth(2);
    line->stroke();
    tile->unlockFocus();
    auto view = makeView();
    view->layer()->addSublayer(
        solidLayer(CGRectMake(0, 0, 40, 40), NSColor::colorWithPatternImage(tile)->CGColor()));
    const auto image = render(*view);
    for (int tileX = 0; tileX < 10; tileX += 3)
        for (int tileY = 0; tileY < 10; tileY += 3) {
            const double x = tileX * 4 + 1.5;
            const double y = tileY * 4;
            const std::string where = std::to_string(tileX) + "," + std::to_string(tileY);
            expectColor(at(image, x, y + 0.5), RGBA8{0, 0, 0, 255}, 1, "line " + where);
            expectColor(at(image, x, y + 2.5), kClear, 0, "gap " + where);
        }
}

TEST_F(RenderTest, HiddenThingsDrawNothing) {
    enum class What { layer, parentLayer, view, rootLayer };
    for (What what : {What::layer, What::parentLayer, What::view, What::rootLayer}) {
        auto view = makeView();
        auto parent = solidLayer(CGRectMake(0, 0, 40, 40), rgba(1, 0, 0));
        auto child = solidLayer(CGRectMake(10, 10, 20, 20), rgba(0, 0, 1));
        parent->addSublayer(child);
        auto subview = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(5, 5, 10, 10));
        subview->setWantsLayer(true);
        subview->layer()->setBackgroundColor(rgba(0, 1, 0));
        switch (what) {
        case What::layer:
            parent->setHidden(true);
            subview->setHidden(true);
            view->layer()->addSublayer(parent);
            break;
        case What::parentLayer:
            parent->setHidden(true);
            view->layer()->addSublayer(parent);
            break;
        case What::view:
            view->addSubview(subview);
            view->layer()->addSublayer(parent);
            view->setHidden(true);
            break;
        case What::rootLayer:
            view->addSubview(subview);
            view->layer()->addSublayer(parent);
            view->layer()->setHidden(true);
            break;
        }
        const auto image = render(*view, 1, "-" + std::to_string(static_cast<int>(what)));
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixel(x, y).a != 0;
        EXPECT_EQ(inked, 0) << "case " << static_cast<int>(what);
    }
}

TEST_F(RenderTest, OpacityAppliesToTheLayerAndSublayersAsOneGroup) {
    auto view = makeView();
    auto group = CALayer::layer();
    group->setFrame(CGRectMake(0, 0, 40, 40));
    group->setOpacity(0.5);
    group->addSublayer(solidLayer(CGRectMake(0, 0, 30, 40), rgba(1, 0, 0)));
    group->addSublayer(solidLayer(CGRectMake(10, 0, 30, 40), rgba(0, 0, 1)));
    view->layer()->addSublayer(group);
    const auto image = render(*view);
    // Where they overlap only the front (blue) layer shows, at half alpha; no red shows through.
    // Two levels: alpha 0.5 rounds to 127 or 128, and un-premultiplying can move the colour.
    expectColor(at(image, 20.5, 20.5), RGBA8{0, 0, 255, 128}, 2, "overlap");
    expectColor(at(image, 5.5, 20.5), RGBA8{255, 0, 0, 128}, 2, "red alone");
}

TEST_F(RenderTest, ContentsImageKeepsItsAspectRatioAndCentres) {
    LayerBitmap green(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            green.setPixel(x, y, kGreen);
    const std::string file = outputPath("-source");
    ASSERT_TRUE(PNGFile::write(green, file));
    auto image = NSObject::alloc<NSImage>()->initWithContentsOfFile(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), NSMakeSize(20, 10));
    auto view = makeView();
    auto layer = CALayer::layer();
    layer->setFrame(CGRectMake(0, 0, 40, 40));
    layer->setContents(image);
    layer->setContentsGravity(kCAGravityResizeAspect);
    view->layer()->addSublayer(layer);
    const auto rendered = render(*view);
    // The 2:1 image fills the width: 40 x 20, centred vertically at y 10 to 30.
    expectColor(at(rendered, 20.5, 20.5), kGreen, 1, "middle");
    expectColor(at(rendered, 1.5, 11.5), kGreen, 1, "lower-left inside");
    expectColor(at(rendered, 20.5, 8.5), kClear, 0, "below");
    expectColor(at(rendered, 20.5, 31.5), kClear, 0, "above");
}

// Scale 2 is the scale-1 picture at twice the size: averaging each 2 x 2 block of the
// scale-2 image gives back the scale-1 image up to antialiasing at edges.
TEST_F(RenderTest, ScaleTwoIsTheSamePictureAtTwiceTheSize) {
    auto view = makeView();
    auto gradient = CAGradientLayer::layer();
    gradient->setFrame(CGRectMake(2, 2, 36, 36));
    gradient->setColors({rgba(0.5, 0.38, 0.55), rgba(0.3, 0.22, 0.35)});
    gradient->setStartPoint(CGPointMake(0.5, 1));
    gradient->setEndPoint(CGPointMake(0.5, 0));
    gradient->setCornerRadius(6);
    gradient->setBorderWidth(2);
    gradient->setBorderColor(rgba(0.2, 0.2, 0.2));
    view->layer()->addSublayer(gradient);
    auto text = CATextLayer::layer();
    text->setFrame(CGRectMake(0, 10, 40, 14));
    text->setString("Q");
    text->setFontSize(12);
    text->setAlignmentMode(kCAAlignmentCenter);
    view->layer()->addSublayer(text);
    auto dot = solidLayer(CGRectMake(8, 28, 8, 8), rgba(1, 0.8, 0));
    dot->setCornerRadius(4);
    view->layer()->addSublayer(dot);

    const auto small = render(*view, 1);
    const auto large = render(*view, 2);
    ASSERT_EQ(small.width(), 40);
    ASSERT_EQ(small.height(), 40);
    ASSERT_EQ(large.width(), 80);
    ASSERT_EQ(large.height(), 80);
    double totalDifference = 0;
    int samples = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const auto p = large.pixel(2 * x + dx, 2 * y + dy);
                    sum[0] += p.r * p.a / 255.0;
                    sum[1] += p.g * p.a / 255.0;
                    sum[2] += p.b * p.a / 255.0;
                    sum[3] += p.a;
                }
            const auto p = small.pixel(x, y);
            const double expected[4] = {p.r * p.a / 255.0, p.g * p.a / 255.0, p.b * p.a / 255.0,
                                        static_cast<double>(p.a)};
            for (int c = 0; c < 4; ++c) {
                totalDifference += std::fabs(sum[c] / 4 - expected[c]);
                ++samples;
            }
        }
    // Edges and glyphs antialias a little differently at the two resolutions; everything else
    // matches, so the mean premultiplied difference stays within 2 levels of 255.
    EXPECT_LT(totalDifference / samples, 2.0);
}

TEST(ImageLoading, MissingOrCorruptFilesGiveNil) {
    const std::string corrupt = std::string(QUAVELLE_UI_TEST_OUTPUT) + "/corrupt.png";
    {
        std::ofstream out(corrupt, std::ios::binary);
        out << "\x89PNG\r\n\x1a\nnot really a png";
    }
    EXPECT_FALSE(NSObject::alloc<NSImage>()->initWithContentsOfFile(corrupt));
    EXPECT_FALSE(NSObject::alloc<NSImage>()->initWithContentsOfFile(
        std::string(QUAVELLE_UI_TEST_OUTPUT) + "/no-such-file.png"));
    EXPECT_FALSE(PNGFile::read(corrupt));
}

// A PNG file's bytes held in memory load as the file does; bytes that are no PNG, or stop
// short, give nil.
TEST(ImageLoading, BytesInMemoryLoadAsTheFileDoes) {
    LayerBitmap bitmap(6, 3);
    bitmap.setPixel(1, 2, RGBA8{255, 0, 0, 255});
    const auto bytes = PNGFile::encode(bitmap);
    ASSERT_TRUE(bytes);
    const auto dataOf = [](const unsigned char* start, std::size_t length) {
        return CFRef(CFDataCreate(nullptr, start, CFIndex(length)), kCFAdopt);
    };
    const auto image =
        NSObject::alloc<NSImage>()->initWithData(dataOf(bytes->data(), bytes->size()).get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), NSMakeSize(6, 3));
    EXPECT_FALSE(NSObject::alloc<NSImage>()->initWithData(dataOf(bytes->data(), 20).get()));
    const unsigned char text[] = "not a picture";
    EXPECT_FALSE(NSObject::alloc<NSImage>()->initWithData(dataOf(text, sizeof text).get()));
    EXPECT_FALSE(NSObject::alloc<NSImage>()->initWithData(nullptr));
}

TEST(ImageWriting, AFailedWriteLeavesNoFile) {
    const std::string inMissingFolder =
        std::string(QUAVELLE_UI_TEST_OUTPUT) + "/no-such-folder/picture.png";
    EXPECT_FALSE(PNGFile::write(LayerBitmap(2, 2), inMissingFolder));
    EXPECT_FALSE(std::filesystem::exists(inMissingFolder));
    EXPECT_FALSE(
        PNGFile::write(LayerBitmap(0, 0), std::string(QUAVELLE_UI_TEST_OUTPUT) + "/empty.png"));
    EXPECT_FALSE(std::filesystem::exists(std::string(QUAVELLE_UI_TEST_OUTPUT) + "/empty.png"));
}

TEST(ImageDrawing, StrokesKeepTheirGeometryAndColour) {
    auto image = NSObject::alloc<NSImage>()->initWithSize(NSMakeSize(200, 200));
    image->lockFocus();
    NSColor::colorWithWhite(0.45, 0.2)->set();
    auto path = NSBezierPath::bezierPath();
    path->moveToPoint(NSMakePoint(0, 3.1));
    path->lineToPoint(NSMakePoint(200, 3.1));
    path->setLineWidth(0.5);
    path->stroke();
    image->unlockFocus();
    path->stroke(); // no focus any more: not recorded
    ASSERT_EQ(image->strokes().size(), 1u);
    const auto& stroke = image->strokes()[0];
    ASSERT_EQ(stroke.elements.size(), 2u);
    EXPECT_EQ(stroke.elements[0].type, NSBezierPathElementMoveTo);
    EXPECT_EQ(stroke.elements[1].point, NSMakePoint(200, 3.1));
    EXPECT_EQ(stroke.lineWidth, 0.5);
    EXPECT_TRUE(CGColorEqualToColor(stroke.color, CGColorCreateGenericGray(0.45, 0.2)));
}

} // namespace
