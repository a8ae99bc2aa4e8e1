// The game's default pictures, drawn by code: the three puzzle pictures, their title thumbnails,
// the panel's buttons and the congratulation picture, written as ".mmm" files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tools/image_io.h"
#include "tools/pack.h"

namespace {

// Paints pictures by code onto float canvases, turns them into 8-bit images and writes them to a
// folder. Shapes are functions giving the signed distance from a point to an edge, and
// Canvas::Paint turns that distance into coverage and blends a colour over what is already there.
// A drawing is therefore built from back to front, and the order of its Paint calls decides what
// hides what. Scattered details come from seeded Scatter sequences, so the order and number of
// draws are part of the picture. MakeDefaultPictures runs the drawing functions, shrinks the large
// pictures into thumbnails and reports whether all the writes succeeded.
constexpr float kPi = std::numbers::pi_v<float>;

// Channels are on a 0..255 scale but are not held to it while drawing; Canvas::ToImage cuts them
// to the range at the end.
struct Colour {
    float r, g, b;
};

Colour Mix(Colour a, Colour b, float t) {
    // The clamp lets callers pass a plain gradient position without limiting it: the lower sky's
    // (y - 250) / 190 passes 1 below y = 440 and simply stays at the last colour.
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Does not clamp, so k above 1 may leave the 0..255 range: a channel of 230 scaled by 1.25 is
// 287.5 until ToImage cuts it to 255.
Colour Scale(Colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }

// Hue 0..1 around the colour wheel, full saturation, value v.
Colour Hue(float h, float v = 1.0f) {
    // Wraps the hue into one turn, so callers may run past either end: 1.15 becomes 0.15 and -0.08
    // becomes 0.92.
    h = h - std::floor(h);
    float k = h * 6.0f;
    // Each channel is the same trapezoid curve read at a different offset n. For h = 0, channel(5)
    // has m = 5, whose minimum is -1, so it gives v; channel(3) and channel(1) have a minimum of 1
    // and give 0, which makes red.
    auto channel = [&](float n) {
        float m = std::fmod(n + k, 6.0f);
        return v * (1.0f - std::max(0.0f, std::min({m, 4.0f - m, 1.0f})));
    };
    return {channel(5.0f) * 255.0f, channel(3.0f) * 255.0f, channel(1.0f) * 255.0f};
}

// Tells Paint which pixels to visit. A box smaller than its shape cuts the shape off, and a larger
// one only costs time.
struct Box {
    float left, top, right, bottom;
};

// A picture being drawn, channels 0..255 as floats.
struct Canvas {
    int width, height;
    // Row by row from the top left, width entries to a row; y grows downwards in all the drawing
    // code.
    std::vector<Colour> pixels;

    Canvas(int w, int h, Colour fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    // Does no range check; Paint keeps x and y on the canvas by clipping its loops first.
    Colour& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }

    // Covers a shape given by its signed distance (negative inside, in pixels) with a colour that
    // may vary over the picture; edges are smoothed over one pixel.
    void Paint(const Box& bounds, const std::function<float(float, float)>& distance,
               const std::function<Colour(float, float)>& colour, float opacity = 1.0f) {
        // The box is widened by a pixel for the smoothed edge and then clipped to the canvas, so
        // shapes may hang over the sides or lie wholly outside, where the loops do not run.
        int x0 = std::max(0, static_cast<int>(std::floor(bounds.left)) - 1);
        int y0 = std::max(0, static_cast<int>(std::floor(bounds.top)) - 1);
        int x1 = std::min(width, static_cast<int>(std::ceil(bounds.right)) + 1);
        int y1 = std::min(height, static_cast<int>(std::ceil(bounds.bottom)) + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Distances are measured at the middle of the pixel, not at its corner.
                float px = x + 0.5f, py = y + 0.5f;
                // Half a pixel or more inside gives full cover, exactly on the edge gives 0.5, and
                // half a pixel or more outside gives 0. Opacity then scales the result.
                float cover = std::clamp(0.5f - distance(px, py), 0.0f, 1.0f) * opacity;
                if (cover <= 0.0f) continue;
                at(x, y) = Mix(at(x, y), colour(px, py), cover);
            }
    }
    // Wraps a single colour as a function that ignores the position, so both forms share one
    // drawing loop.
    void Paint(const Box& bounds, const std::function<float(float, float)>& distance, Colour colour,
               float opacity = 1.0f) {
        Paint(bounds, distance, [colour](float, float) { return colour; }, opacity);
    }
    Box Whole() const { return {0, 0, static_cast<float>(width), static_cast<float>(height)}; }

    RgbImage ToImage() const {
        RgbImage image;
        image.width = width;
        image.height = height;
        image.rgb.reserve(pixels.size() * 3);
        for (const Colour& c : pixels) {
            // The limits are written as longs because lround returns long and std::clamp needs all
            // its arguments of one type.
            auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
            uint8_t r = byte(c.r), g = byte(c.g), b = byte(c.b);
            // Tested after rounding, so a channel of 0.4 counts as 0 too. Only a pixel with all
            // three channels at 0 changes, and it becomes 1, 1, 1.
            if (r == 0 && g == 0 && b == 0) r = g = b = 1;  // pure black is kept for the gap
            image.rgb.push_back(r);
            image.rgb.push_back(g);
            image.rgb.push_back(b);
        }
        return image;
    }
};

// ---- signed distances ----------------------------------------------------------------------

auto Circle(float cx, float cy, float radius) {
    // Captures by value, as the other shapes here do, because the returned function is used after
    // the parameters are gone.
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}
Box CircleBox(float cx, float cy, float r) { return {cx - r, cy - r, cx + r, cy + r}; }

auto Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        // k is 1 on the outline, below 1 inside and above 1 outside. Scaling k - 1 by the shorter
        // radius only approximates the distance, so the edge is softer at the ends of the longer
        // axis. Both radii must be above zero.
        float k = std::hypot((x - cx) / rx, (y - cy) / ry);
        return (k - 1.0f) * std::min(rx, ry);
    };
}

auto RoundRect(float left, float top, float right, float bottom, float radius) {
    return [=](float x, float y) {
        float cx = (left + right) / 2, cy = (top + bottom) / 2;
        // hx and hy are half the sides after taking the corner radius off; the shape is that inner
        // rectangle grown by the radius. With 12..36 across and radius 1, hx is 12 - 1 = 11.
        float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
        float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        // The first term counts outside the inner rectangle and the second inside it, and one of
        // the two is zero at any point.
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

// A stroke of the given half width between two points, with round ends.
auto Segment(float ax, float ay, float bx, float by, float halfWidth) {
    return [=](float x, float y) {
        float dx = bx - ax, dy = by - ay;
        // t is how far along the stroke the nearest point lies; clamping it to the two ends is
        // what makes them round. The end points must differ, or this divides zero by zero.
        float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) - halfWidth;
    };
}
// w has to be at least the stroke's half width, or the box trims the stroke.
Box SegmentBox(float ax, float ay, float bx, float by, float w) {
    return {std::min(ax, bx) - w, std::min(ay, by) - w, std::max(ax, bx) + w, std::max(ay, by) + w};
}

struct Point {
    float x, y;
};

auto Polygon(std::vector<Point> points) {
    return [points = std::move(points)](float x, float y) {
        float best = 1e9f;
        bool inside = false;
        // j trails i by one and starts at the last point, so the outline closes by itself and the
        // first point need not be repeated. Neighbouring points must differ, as the edge's squared
        // length is a divisor below.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            Point a = points[j], b = points[i];
            float dx = b.x - a.x, dy = b.y - a.y;
            float t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            best = std::min(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
            // Even-odd test: each edge crossed by a ray running from the point towards larger x
            // flips the answer. The first condition holds only when the edge's ends differ in y,
            // so dy is not zero where it divides.
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * dx / dy) inside = !inside;
        }
        return inside ? -best : best;
    };
}
Box PointsBox(const std::vector<Point>& points) {
    // Starts inside out so that the first point sets all four sides. An empty list leaves it that
    // way, and Paint then visits nothing.
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (Point p : points) box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
                                  std::max(box.bottom, p.y)};
    return box;
}

std::vector<Point> StarPoints(float cx, float cy, float outer, float inner, int tips, float turn = 0.0f) {
    std::vector<Point> points;
    for (int i = 0; i < tips * 2; ++i) {
        // Tips and notches alternate, so five tips give ten points 36 degrees apart. Taking off a
        // quarter turn puts the first tip straight up, since y grows downwards; turn is in
        // radians.
        float angle = turn + kPi * i / tips - kPi / 2;
        float radius = i % 2 == 0 ? outer : inner;
        points.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    return points;
}

void Star(Canvas& canvas, float cx, float cy, float outer, float inner, int tips, Colour colour, float turn = 0) {
    auto points = StarPoints(cx, cy, outer, inner, tips, turn);
    Box box = PointsBox(points);
    canvas.Paint(box, Polygon(points), colour);
}

// A small repeatable sequence for scattering things; the pictures come out the same every run.
struct Scatter {
    // Seeds the sequence and is its whole memory. Each draw advances it, so adding, dropping or
    // reordering a draw moves everything scattered afterwards.
    uint32_t state;
    float Next() {  // 0..1
        // Relies on unsigned 32-bit wrap-around. The top 24 bits are then divided by 2^24, which a
        // float holds exactly, so the result can be 0 but stays below 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
    float Between(float low, float high) { return low + (high - low) * Next(); }
};

// ---- the puzzle picture: a landscape at dusk, every piece with something of its own ----------

float MountainRidge(float x) { return 405 + 38 * std::sin(x / 61.0f) + 22 * std::sin(x / 23.0f + 1.3f) - x * 0.05f; }
// Gives the y of the hills' upper edge, which stays within 492 - 35 = 457 and 492 + 35 = 527. The
// river uses it too, to begin just below that edge.
float HillRidge(float x) { return 492 + 26 * std::sin(x / 88.0f + 2.0f) + 9 * std::sin(x / 31.0f); }
// Gives the river's middle x at height y: 250 at y = 500 and about 118 at the bottom edge. The
// flowers use it as well, to keep off the water.
float RiverCentre(float y) { return 250 + 120 * std::sin((y - 500) / 70.0f) - (y - 500) * 0.6f; }

// Works from the far sky to the near flowers, so a new object belongs at the point in the order
// that matches its depth. The sides divide evenly by the thumbnail's factor of 6.
Canvas DrawPuzzlePicture() {
    const int w = 576, h = 720;
    Canvas canvas(w, h, {0, 0, 0});
    // The sky: night blue at the top through violet to a warm horizon, tinted across the width.
    const Colour night{24, 22, 92}, violet{128, 64, 168}, dusk{252, 152, 84};
    // A constant distance of -1 means full cover everywhere, which turns Paint into a plain fill
    // with a gradient.
    canvas.Paint(canvas.Whole(), [](float, float) { return -1.0f; }, [&](float x, float y) {
        // The two gradients meet at y = 250, where both give violet, so no seam shows.
        Colour c = y < 250 ? Mix(night, violet, y / 250) : Mix(violet, dusk, (y - 250) / 190);
        // The tint is strongest, at 0.22, in the top left corner and fades to nothing at the right
        // and bottom edges.
        return Mix(c, Colour{40, 170, 190}, 0.22f * (1 - x / w) * (1 - y / h));
    });

    Scatter scatter{12345};
    for (int i = 0; i < 46; ++i) {  // twinkling stars in the upper sky
        // The draws sit in separate declarators, which run from left to right. As arguments of one
        // call their order would be up to the compiler, and the picture could differ between
        // builds.
        float x = scatter.Between(4, w - 4), y = scatter.Between(4, 210), size = scatter.Between(1.5f, 5.5f);
        Star(canvas, x, y, size, size * 0.35f, 4, Mix(Colour{255, 255, 220}, Colour{200, 220, 255}, scatter.Next()));
    }
    // A crescent moon.
    canvas.Paint(CircleBox(86, 78, 44), [](float x, float y) {
        // The larger of one distance and the negative of another cuts the second shape out of the
        // first; here it leaves the crescent.
        return std::max(Circle(86, 78, 44)(x, y), -Circle(106, 64, 38)(x, y));
    }, Colour{250, 238, 170});

    // A rainbow behind the mountains.
    for (int band = 0; band < 7; ++band) {
        // Seven bands 9 pixels wide fill the radii from 236 to 299. The box ends at the centre's
        // height, y = 560, so only the arch's upper part is painted.
        float inner = 236 + band * 9.0f, outer = inner + 9;
        canvas.Paint({40, 230, 560, 560}, [=](float x, float y) {
            float r = std::hypot(x - 300, y - 560);
            // Negative only between the two radii, which gives a ring.
            return std::max(inner - r, r - outer);
        }, Hue(0.83f - band * 0.12f), 0.55f);
    }

    // The setting sun with its glow.
    for (int ring = 5; ring >= 1; --ring)
        canvas.Paint(CircleBox(468, 398, 74 + ring * 16.0f), Circle(468, 398, 74 + ring * 16.0f),
                     Colour{255, 200, 120}, 0.10f);
    // The gradient spans the disc itself: its top is at 398 - 72 = 326 and its height is 144.
    canvas.Paint(CircleBox(468, 398, 72), Circle(468, 398, 72),
                 [](float, float y) { return Mix(Colour{255, 246, 150}, Colour{255, 120, 60}, (y - 326) / 144); });

    // Clouds.
    auto cloud = [&](float cx, float cy, float scale, Colour colour) {
        // Each puff is an offset from the cloud's middle and an upright radius; the width is 1.4
        // times that. Shading depends on the cloud's cy, not the puff's, so the overlapping puffs
        // look like one body.
        const float parts[][3] = {{-40, 6, 24}, {-14, -8, 30}, {18, -12, 32}, {46, 2, 24}, {4, 10, 28}};
        for (const auto& p : parts)
            canvas.Paint(CircleBox(cx + p[0] * scale, cy + p[1] * scale, p[2] * scale * 1.4f),
                         Ellipse(cx + p[0] * scale, cy + p[1] * scale, p[2] * scale * 1.4f, p[2] * scale),
                         [&](float, float y) { return Mix(colour, Scale(colour, 0.78f), (y - cy + 20) / 60); });
    };
    cloud(150, 288, 1.1f, {250, 214, 230});
    cloud(478, 176, 0.9f, {236, 226, 255});
    cloud(30, 192, 0.6f, {214, 222, 255});

    // A striped hot-air balloon with its basket.
    const float bx = 296, by = 150;
    canvas.Paint(SegmentBox(bx + 26, by + 44, bx + 12, by + 84, 2), Segment(bx + 26, by + 44, bx + 12, by + 84, 1.2f),
                 Colour{90, 60, 40});
    canvas.Paint(SegmentBox(bx - 26, by + 44, bx - 12, by + 84, 2), Segment(bx - 26, by + 44, bx - 12, by + 84, 1.2f),
                 Colour{90, 60, 40});
    canvas.Paint({bx - 16, by + 82, bx + 16, by + 104}, RoundRect(bx - 15, by + 82, bx + 15, by + 104, 3),
                 Colour{150, 96, 48});
    canvas.Paint(CircleBox(bx, by, 62), [=](float x, float y) {
        // a round envelope narrowing to its mouth
        float top = Ellipse(bx, by - 4, 56, 60)(x, y);
        float bottom = Polygon({{bx - 54, by + 8}, {bx + 54, by + 8}, {bx + 22, by + 50}, {bx - 22, by + 50}})(x, y);
        // The smaller of two distances joins the shapes, here the round top and the tapering lower
        // part.
        return std::min(top, bottom);
    }, [=](float x, float y) {
        const Colour stripes[] = {{230, 50, 60}, {255, 210, 60}, {40, 120, 220}, {255, 255, 255}};
        // The second argument grows towards the top, so the stripes widen upwards and draw
        // together at the mouth.
        float angle = std::atan2(x - bx, 70.0f + (by + 60 - y) * 0.2f);
        // Adding 10 keeps the number positive across the envelope, where the angle times 7 stays
        // within about 5.2 either way; a negative remainder would index before the array. On the
        // centre line floor(10) % 4 is 2, the blue stripe.
        int index = static_cast<int>(std::floor(angle * 7 + 10)) % 4;
        return Scale(stripes[index], 1.0f - 0.25f * std::fabs(x - bx) / 60);
    });

    // Birds.
    for (auto [x, y, s] : std::vector<std::array<float, 3>>{{420, 300, 1.0f}, {452, 284, 0.8f}, {396, 322, 0.7f}}) {
        // A bird is two strokes meeting at (x, y), with the wing tips 6 * s higher.
        canvas.Paint(SegmentBox(x - 12 * s, y - 6 * s, x, y, 2), Segment(x - 12 * s, y - 6 * s, x, y, 1.4f),
                     Colour{60, 40, 70});
        canvas.Paint(SegmentBox(x, y, x + 12 * s, y - 6 * s, 2), Segment(x, y, x + 12 * s, y - 6 * s, 1.4f),
                     Colour{60, 40, 70});
    }

    // Mountains with snow on their peaks, then green hills in front.
    canvas.Paint({0, 300, static_cast<float>(w), 560}, [](float x, float y) { return MountainRidge(x) - y; },
                 [](float x, float y) {
                     Colour rock = Mix(Colour{92, 78, 150}, Colour{60, 70, 120}, (y - 360) / 160);
                     rock = Mix(rock, Colour{140, 90, 130}, x / 576 * 0.5f);
                     // snow on the high peaks, its lower edge ragged
                     float snowLine = 380 + 5 * std::sin(x / 4.0f);
                     // How far the pixel lies below the ridge, measured straight down.
                     float depth = y - MountainRidge(x);
                     // Snow needs a ridge higher than the snow line, which means a smaller y. With
                     // the ridge at 360 and the line at 380, it reaches 0.9 * 20 = 18 pixels down.
                     return MountainRidge(x) < snowLine && depth < (snowLine - MountainRidge(x)) * 0.9f
                                ? Mix(Colour{250, 250, 255}, Colour{200, 200, 235}, depth / 30)
                                : rock;
                 });
    // Fills everything below the ridge to the bottom. The mountains reach down to 560 and this
    // ridge never drops below 527, so no sky shows between them.
    canvas.Paint({0, 440, static_cast<float>(w), static_cast<float>(h)}, [](float x, float y) { return HillRidge(x) - y; },
                 [](float x, float y) {
                     Colour grass = Mix(Colour{130, 200, 80}, Colour{40, 120, 60}, (y - 480) / 240);
                     return Mix(grass, Colour{200, 190, 70}, 0.3f * x / 576);
                 });

    // A river winding down to the bottom edge.
    canvas.Paint({0, 480, static_cast<float>(w), static_cast<float>(h)}, [](float x, float y) {
        // The half width grows from 8 at y = 490 to about 36 at the bottom edge, which makes the
        // river come nearer.
        float half = 8 + (y - 490) * 0.12f;
        // The second term holds the water back until 8 pixels below the hills' edge.
        return std::max(std::fabs(x - RiverCentre(y)) - half, HillRidge(x) + 8 - y);
    }, [](float x, float y) { return Mix(Colour{120, 190, 240}, Colour{40, 100, 200}, (y - 490) / 230 + 0.1f * std::sin(x / 5)); });

    // Pine trees.
    auto pine = [&](float x, float base, float size) {
        canvas.Paint({x - 4 * size, base - 10 * size, x + 4 * size, base},
                     RoundRect(x - 3 * size, base - 10 * size, x + 3 * size, base, 1), Colour{100, 64, 36});
        for (int tier = 0; tier < 3; ++tier) {
            // Tiers go from the lowest up, each painted over the one beneath. At size 1 they are
            // 22 tall and 14 apart, so they overlap by 8: the first spans base - 24 to base - 2,
            // the next base - 38 to base - 16.
            float top = base - 10 * size - (tier + 1) * 14 * size, bottom = top + 22 * size, half = (13 - tier * 3) * size;
            std::vector<Point> points = {{x, top}, {x + half, bottom}, {x - half, bottom}};
            canvas.Paint(PointsBox(points), Polygon(points), [=](float px, float) {
                return Mix(Colour{30, 110, 60}, Colour{20, 70, 50}, (px - x + half) / (2 * half));
            });
        }
    };
    pine(196, 600, 1.3f);
    pine(236, 640, 1.0f);
    pine(520, 650, 1.5f);
    pine(560, 600, 1.0f);
    pine(40, 520, 0.8f);

    // A cottage with a red roof and lit windows.
    canvas.Paint({360, 590, 470, 680}, RoundRect(362, 598, 466, 676, 2), Colour{236, 214, 170});
    // The eaves stand 12 pixels out from the walls on both sides, and the lower edge at 604 covers
    // the walls' top at 598.
    std::vector<Point> roof = {{414, 548}, {478, 604}, {350, 604}};
    canvas.Paint(PointsBox(roof), Polygon(roof), Colour{196, 48, 40});
    canvas.Paint({404, 630, 428, 676}, RoundRect(404, 632, 426, 676, 3), Colour{110, 60, 30});
    for (float wx : {372.0f, 440.0f})
        canvas.Paint({wx, 614, wx + 18, 634}, RoundRect(wx, 614, wx + 18, 634, 2), Colour{255, 224, 90});

    // A spotted mushroom among flowers in the bottom-left corner.
    canvas.Paint({56, 624, 88, 686}, RoundRect(60, 630, 84, 686, 8), Colour{246, 236, 214});
    canvas.Paint({26, 590, 120, 650}, [](float x, float y) {
        // Keeps the ellipse's part above y = 640, so the cap has a flat underside. It is painted
        // after the stem and hides the stem's upper end.
        return std::max(Ellipse(72, 640, 46, 40)(x, y), y - 640);
    }, [](float x, float y) { return Mix(Colour{240, 60, 50}, Colour{170, 30, 40}, (x - 26) / 94 + (y - 600) / 200); });
    for (auto [sx, sy, sr] : std::vector<std::array<float, 3>>{{54, 620, 7}, {80, 610, 6}, {96, 628, 5}, {70, 632, 4}})
        canvas.Paint(CircleBox(sx, sy, sr), Circle(sx, sy, sr), Colour{255, 250, 240});

    // A sequence of its own, so changes to the stars leave the flowers where they are.
    Scatter flowers{777};
    for (int i = 0; i < 90; ++i) {
        float x = flowers.Between(4, w - 4), y = flowers.Between(540, h - 4);
        // Skips places near the river's middle, the cottage and the mushroom. A skipped flower has
        // used two draws and a painted one uses five, so altering these limits also moves the
        // flowers that follow.
        if (std::fabs(x - RiverCentre(y)) < 30 || (x > 340 && x < 490 && y < 690) || (x > 20 && x < 124 && y < 692))
            continue;
        Colour petal = Hue(flowers.Next() * 0.35f + 0.8f);
        float size = flowers.Between(2.5f, 5.0f);
        Star(canvas, x, y, size, size * 0.55f, 5, petal, flowers.Next());
        canvas.Paint(CircleBox(x, y, size * 0.4f), Circle(x, y, size * 0.4f), Colour{255, 230, 80});
    }
    return canvas;
}

// ---- the other two thumbnails ----------------------------------------------------------------

Canvas DrawKaleidoscope() {
    const int w = 576, h = 720;
    Canvas canvas(w, h, {0, 0, 0});
    canvas.Paint(canvas.Whole(), [](float, float) { return -1.0f; }, [](float x, float y) {
        float dx = x - 288, dy = y - 360;
        float radius = std::hypot(dx, dy), angle = std::atan2(dy, dx);
        // The angle's factor must be a whole number, or a seam would show where atan2 jumps from
        // pi to -pi. The radius term twists the eight petals.
        float petals = std::cos(angle * 8 + radius / 40);
        return Hue(radius / 500 + petals * 0.08f, 0.55f + 0.4f * (0.5f + 0.5f * std::cos(radius / 18)));
    });
    for (int ring = 0; ring < 5; ++ring) {
        // The radii run 60, 122, 184, 246 and 308. The last exceeds half the width, 288, so some
        // of its stars are cut by the picture's sides.
        float r = 60 + ring * 62.0f;
        for (int i = 0; i < 8 + ring * 4; ++i) {
            float a = 2 * kPi * i / (8 + ring * 4) + ring * 0.3f;
            Star(canvas, 288 + r * std::cos(a), 360 + r * std::sin(a), 16, 7, 5, Hue(ring * 0.2f + 0.1f), a);
        }
    }
    canvas.Paint(CircleBox(288, 360, 40), Circle(288, 360, 40), Colour{255, 250, 230});
    return canvas;
}

Canvas DrawUnderwater() {
    const int w = 576, h = 720;
    Canvas canvas(w, h, {0, 0, 0});
    canvas.Paint(canvas.Whole(), [](float, float) { return -1.0f; },
                 [](float x, float y) { return Mix(Colour{60, 190, 230}, Colour{10, 40, 110}, y / 720 + 0.1f * std::sin(x / 50)); });
    canvas.Paint({0, 600, static_cast<float>(w), static_cast<float>(h)},
                 [](float x, float y) { return 630 + 18 * std::sin(x / 70) - y; }, Colour{230, 200, 140});
    for (int i = 0; i < 7; ++i) {  // swaying seaweed
        float base = 40 + i * 82.0f;
        for (int k = 0; k < 12; ++k) {
            // Twelve strokes of 22 pixels climb from y = 650 to 386. One stroke's upper end uses k
            // + 1, which is the next one's lower end, so the stalk has no breaks.
            float y0 = 650 - k * 22.0f, y1 = y0 - 22;
            float x0 = base + 14 * std::sin(k * 0.7f + i), x1 = base + 14 * std::sin((k + 1) * 0.7f + i);
            canvas.Paint(SegmentBox(x0, y0, x1, y1, 8), Segment(x0, y0, x1, y1, 6 - k * 0.3f),
                         Mix(Colour{40, 170, 80}, Colour{120, 220, 90}, k / 12.0f));
        }
    }
    // Shared by the fish and the bubbles: each fish takes four draws, so changing their number
    // moves the bubbles as well.
    Scatter scatter{4242};
    for (int i = 0; i < 9; ++i) {  // fish
        float x = scatter.Between(70, 500), y = scatter.Between(80, 540), s = scatter.Between(0.8f, 1.6f);
        Colour body = Hue(scatter.Next());
        // The triangle's tip lies inside the body, which reaches x - 38 * s, and the body is
        // painted afterwards, so the joint is hidden.
        std::vector<Point> tail = {{x - 30 * s, y}, {x - 52 * s, y - 18 * s}, {x - 52 * s, y + 18 * s}};
        canvas.Paint(PointsBox(tail), Polygon(tail), Scale(body, 0.8f));
        canvas.Paint({x - 40 * s, y - 22 * s, x + 40 * s, y + 22 * s}, Ellipse(x, y, 38 * s, 20 * s), body);
        canvas.Paint(CircleBox(x + 22 * s, y - 5 * s, 5 * s), Circle(x + 22 * s, y - 5 * s, 4 * s), Colour{250, 250, 250});
        canvas.Paint(CircleBox(x + 23 * s, y - 5 * s, 3 * s), Circle(x + 23 * s, y - 5 * s, 2 * s), Colour{20, 20, 40});
    }
    for (int i = 0; i < 30; ++i) {  // bubbles
        float x = scatter.Between(10, 566), y = scatter.Between(10, 560), r = scatter.Between(4, 14);
        // Taking the absolute distance and then 1.5 off it turns the disc into an outline 3 pixels
        // wide.
        canvas.Paint(CircleBox(x, y, r + 2), [=](float px, float py) { return std::fabs(Circle(x, y, r)(px, py)) - 1.5f; },
                     Colour{220, 245, 255}, 0.8f);
    }
    return canvas;
}

// Each output pixel the mean of a factor x factor block.
Canvas Reduce(const Canvas& source, int factor) {
    // Whole-number division drops a partial block at the right or bottom; 576 x 720 by 6 gives
    // exactly 96 x 120. The factor must be above zero.
    Canvas out(source.width / factor, source.height / factor, {0, 0, 0});
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            Colour sum{0, 0, 0};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const Colour& c = source.pixels[static_cast<size_t>(y * factor + dy) * source.width + x * factor + dx];
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            // The mean is kept in floats, so rounding and the lifting of pure black happen once,
            // in ToImage.
            out.at(x, y) = Scale(sum, 1.0f / (factor * factor));
        }
    return out;
}

// ---- the panel's buttons and the congratulation picture ----------------------------------------

const Colour kPanel{28, 26, 40};  // the button's surround, close to the panel's black

void Button(Canvas& canvas, Colour top, Colour bottom) {
    float w = static_cast<float>(canvas.width), h = static_cast<float>(canvas.height);
    // Painted first and 2 pixels larger on each side than the face, so it remains visible as a
    // bright rim. The radii 9 and 7 differ by the same 2, which keeps the rim even round the
    // corners.
    canvas.Paint(canvas.Whole(), RoundRect(1, 1, w - 1, h - 1, 9), Scale(top, 1.25f));
    canvas.Paint(canvas.Whole(), RoundRect(3, 3, w - 3, h - 3, 7), [=](float, float y) { return Mix(top, bottom, y / h); });
}

Canvas DrawReturnButton() {
    Canvas canvas(48, 192, kPanel);
    Button(canvas, {70, 150, 230}, {30, 70, 160});
    const Colour white{250, 250, 255};
    // A house: the title screen.
    std::vector<Point> roof = {{24, 22}, {42, 40}, {6, 40}};
    canvas.Paint(PointsBox(roof), Polygon(roof), white);
    canvas.Paint({11, 38, 37, 66}, RoundRect(12, 38, 36, 64, 1), white);
    canvas.Paint({20, 48, 28, 64}, RoundRect(20, 48, 28, 64, 1), Colour{40, 90, 180});
    // A bent arrow pointing back, up and to the left.
    canvas.Paint({10, 96, 40, 160}, Segment(34, 156, 34, 116, 4.5f), white);
    // Meets the upright stroke at (34, 116), where the round ends form the bend; the head painted
    // next covers this stroke's other end.
    canvas.Paint({10, 100, 40, 130}, Segment(34, 116, 20, 116, 4.5f), white);
    std::vector<Point> head = {{6, 116}, {22, 100}, {22, 132}};
    canvas.Paint(PointsBox(head), Polygon(head), white);
    // Three dots: back to the choice of pictures.
    for (float y : {172.0f, 180.0f})
        for (float x : {16.0f, 24.0f, 32.0f}) canvas.Paint(CircleBox(x, y, 3), Circle(x, y, 2.5f), Colour{180, 210, 255});
    return canvas;
}

Canvas DrawQuitButton() {
    Canvas canvas(48, 64, kPanel);
    Button(canvas, {236, 80, 70}, {150, 24, 30});
    const Colour white{255, 245, 245};
    canvas.Paint({10, 18, 38, 46}, Segment(13, 19, 35, 45, 4.5f), white);
    canvas.Paint({10, 18, 38, 46}, Segment(35, 19, 13, 45, 4.5f), white);
    return canvas;
}

Canvas DrawNextButton() {
    Canvas canvas(48, 64, kPanel);
    Button(canvas, {90, 210, 110}, {30, 120, 50});
    std::vector<Point> arrow = {{14, 16}, {38, 32}, {14, 48}};
    canvas.Paint(PointsBox(arrow), Polygon(arrow), Colour{250, 255, 245});
    return canvas;
}

Canvas DrawCongratulation() {
    const int w = 48, h = 240;
    Canvas canvas(w, h, {0, 0, 0});
    canvas.Paint(canvas.Whole(), [](float, float) { return -1.0f; },
                 [](float, float y) { return Mix(Colour{70, 30, 110}, Colour{30, 20, 70}, y / 240); });
    Scatter scatter{99};
    for (int i = 0; i < 60; ++i) {  // confetti
        // Half a turn of angles is enough, because a stroke looks the same when turned right
        // round.
        float x = scatter.Between(2, 46), y = scatter.Between(2, 238), a = scatter.Between(0, 3.14f);
        float dx = 2.5f * std::cos(a), dy = 2.5f * std::sin(a);
        canvas.Paint(SegmentBox(x - dx, y - dy, x + dx, y + dy, 2), Segment(x - dx, y - dy, x + dx, y + dy, 1.1f),
                     Hue(scatter.Next()));
    }
    const Colour gold{255, 210, 60}, deepGold{220, 150, 30};
    // The larger pale star shows round the smaller gold one as its border.
    Star(canvas, 24, 32, 22, 9, 5, Colour{255, 240, 160});
    Star(canvas, 24, 33, 17, 7, 5, gold);
    // A trophy: cup, handles, stem and base.
    canvas.Paint({6, 84, 42, 128}, [](float x, float y) {
        // Keeps the ellipse's part below y = 86, giving a bowl with a flat rim.
        return std::max(Ellipse(24, 86, 16, 38)(x, y), 86 - y);
    }, [&](float x, float) { return Mix(gold, deepGold, (x - 8) / 32); });
    canvas.Paint({0, 84, 48, 116}, [](float x, float y) {
        float left = std::fabs(Circle(9, 98, 8)(x, y)) - 2;
        float right = std::fabs(Circle(39, 98, 8)(x, y)) - 2;
        // Joins the two rings, then pushes everything within 12 pixels of the middle outside,
        // because the handles are painted after the cup and would otherwise run across it.
        // Elsewhere the -1 changes nothing visible, as cover is already full at -0.5.
        return std::max(std::min(left, right), std::fabs(x - 24) < 12 ? 1.0f : -1.0f);
    }, deepGold);
    canvas.Paint({20, 120, 28, 140}, RoundRect(21, 120, 27, 140, 1), deepGold);
    canvas.Paint({10, 138, 38, 152}, RoundRect(11, 138, 37, 150, 3), gold);
    Star(canvas, 24, 100, 7, 3, 5, Colour{255, 250, 220});
    // A ribbon rosette below.
    for (int i = 0; i < 12; ++i) {
        // Twelve petals 30 degrees apart, their hues going once round the colour wheel.
        float a = kPi * i / 6;
        canvas.Paint(CircleBox(24 + 9 * std::cos(a), 190 + 9 * std::sin(a), 6),
                     Circle(24 + 9 * std::cos(a), 190 + 9 * std::sin(a), 5.5f), Hue(i / 12.0f));
    }
    canvas.Paint(CircleBox(24, 190, 8), Circle(24, 190, 7.5f), gold);
    std::vector<Point> tailLeft = {{18, 198}, {24, 200}, {16, 232}, {10, 226}};
    std::vector<Point> tailRight = {{30, 198}, {24, 200}, {32, 232}, {38, 226}};
    canvas.Paint(PointsBox(tailLeft), Polygon(tailLeft), Colour{220, 40, 70});
    canvas.Paint(PointsBox(tailRight), Polygon(tailRight), Colour{40, 110, 230});
    Star(canvas, 8, 64, 5, 2, 4, Colour{255, 255, 255});
    Star(canvas, 40, 164, 5, 2, 4, Colour{255, 255, 255});
    return canvas;
}

bool WritePicture(const std::string& folder, const std::string& name, const Canvas& canvas) {
    std::vector<uint8_t> bytes;
    std::string error;
    // The write is tried only if the encoding succeeded, so error holds the reason of whichever
    // step failed.
    if (!EncodePictureFile(canvas.ToImage(), &bytes, &error) || !WriteFileAtomically(folder + "/" + name, bytes, &error)) {
        std::fprintf(stderr, "kamorin-make-assets: %s: %s\n", name.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Returns false if any picture failed, though the others may have been written; the reasons have
// by then been printed.
bool MakeDefaultPictures(const std::string& folder) {
    // Each thumbnail is its puzzle picture made smaller.
    const Canvas puzzles[3] = {DrawKaleidoscope(), DrawPuzzlePicture(), DrawUnderwater()};
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        const std::string slot = "16_0" + std::to_string(i + 1);
        // The &= calls WritePicture even when ok is already false, where && would skip the
        // remaining pictures after the first failure.
        ok &= WritePicture(folder, slot + "_puzzle10.mmm", puzzles[i]);
        ok &= WritePicture(folder, slot + "_puzzle180.mmm", Reduce(puzzles[i], 6));
    }
    ok &= WritePicture(folder, "rtitle.mmm", DrawReturnButton());
    ok &= WritePicture(folder, "endd.mmm", DrawQuitButton());
    ok &= WritePicture(folder, "nextd.mmm", DrawNextButton());
    ok &= WritePicture(folder, "congra.mmm", DrawCongratulation());
    return ok;
}
