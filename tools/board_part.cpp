// Area-averaging resampling of a picture's board-shaped part as its rows arrive. Along each axis
// positions are counted in a unit small enough that the part's edges, the result's pixels and
// the delivered pixels (a JPEG's scaled ones cover 8 / eighths of the picture's own) all fall on
// whole units, so the share of each delivered pixel in each result pixel is exact.
#include "tools/board_part.h"

#include <algorithm>
#include <ctime>
#include <new>
#include <vector>

#include "tools/orientation.h"

namespace {

// Where the shown pixel (x, y) of a picture stored w x h and turned by `orientation` is stored
// (as ApplyOrientation turns it).
void StoredPoint(int orientation, int64_t w, int64_t h, int64_t x, int64_t y, int64_t* sx, int64_t* sy) {
    *sx = x;
    *sy = y;
    switch (orientation) {
        case 2: *sx = w - 1 - x; break;
        case 3: *sx = w - 1 - x; *sy = h - 1 - y; break;
        case 4: *sy = h - 1 - y; break;
        case 5: *sx = y; *sy = x; break;
        case 6: *sx = y; *sy = h - 1 - x; break;
        case 7: *sx = w - 1 - y; *sy = h - 1 - x; break;
        case 8: *sx = w - 1 - y; *sy = x; break;
        default: break;
    }
}

// One axis: which result pixels each delivered pixel covers, and with what share.
struct AxisShares {
    struct Share {
        int32_t target;
        float weight;
    };
    std::vector<int32_t> first;  // per delivered pixel from `base`: its first share; one more at the end
    std::vector<Share> shares;
    int32_t base = 0;            // the first delivered pixel that has a share

    // The part [start, end) in the picture's own pixels, `count` result pixels, delivered pixels
    // each 8 / eighths of the picture's own.
    void Make(int64_t start, int64_t end, int64_t count, int64_t eighths) {
        // Units: a result pixel is (end - start) * eighths, a delivered pixel 8 * count.
        const int64_t resultStart = start * count * eighths, resultSize = (end - start) * eighths;
        const int64_t delivered = 8 * count;
        const int64_t firstPixel = resultStart / delivered;
        const int64_t lastPixel = (resultStart + resultSize * count - 1) / delivered;
        base = static_cast<int32_t>(firstPixel);
        first.assign(static_cast<size_t>(lastPixel - firstPixel + 2), 0);
        shares.clear();
        for (int64_t x = firstPixel; x <= lastPixel; ++x) {
            first[static_cast<size_t>(x - firstPixel)] = static_cast<int32_t>(shares.size());
            const int64_t from = x * delivered, to = from + delivered;
            int64_t i = std::max<int64_t>(0, (from - resultStart) / resultSize);
            for (; i < count; ++i) {
                const int64_t a = resultStart + i * resultSize, b = a + resultSize;
                if (a >= to) break;
                const int64_t overlap = std::min(b, to) - std::max(a, from);
                if (overlap > 0) {
                    shares.push_back({static_cast<int32_t>(i), static_cast<float>(overlap) / static_cast<float>(resultSize)});
                }
            }
        }
        first.back() = static_cast<int32_t>(shares.size());
    }
    // The shares of delivered pixel `x`, as [begin, end) indices into `shares`; empty outside the part.
    bool Of(int64_t x, int32_t* begin, int32_t* end) const {
        const int64_t at = x - base;
        if (at < 0 || at + 1 >= static_cast<int64_t>(first.size())) return false;
        *begin = first[static_cast<size_t>(at)];
        *end = first[static_cast<size_t>(at) + 1];
        return *begin < *end;
    }
};

class ResamplingSink : public RowSink {
public:
    ResamplingSink(int32_t width, int32_t height, double cpuSeconds, const std::atomic<bool>* stop)
        : targetW_(width), targetH_(height), cpuLimit_(static_cast<std::clock_t>(cpuSeconds * CLOCKS_PER_SEC)),
          start_(std::clock()), stop_(stop) {}

    int Begin(int32_t width, int32_t height, int orientation) override {
        storedW_ = width;
        storedH_ = height;
        orientation_ = orientation >= 1 && orientation <= 8 ? orientation : 1;
        const bool turned = orientation_ >= 5;
        const PartRect part = CentredPart(turned ? height : width, turned ? width : height, targetW_, targetH_);
        const int64_t partW = part.right - part.left, partH = part.bottom - part.top;
        // The fewest eighths that keep the part at no less than the size needed.
        for (int eighths = 1; eighths < 8; ++eighths) {
            if (partW * eighths >= int64_t{8} * targetW_ && partH * eighths >= int64_t{8} * targetH_) {
                eighths_ = eighths;
                return eighths;
            }
        }
        eighths_ = 8;
        return 8;
    }

    bool Size(int32_t width, int32_t height) override {
        if (width == storedW_ && height == storedH_) eighths_ = 8;  // the reader does not scale
        // The part in the picture's own pixels, shown and then stored.
        const bool turned = orientation_ >= 5;
        const int64_t shownW = turned ? storedH_ : storedW_, shownH = turned ? storedW_ : storedH_;
        const PartRect shown = CentredPart(shownW, shownH, targetW_, targetH_);
        int64_t x0, y0, x1, y1;
        StoredPoint(orientation_, storedW_, storedH_, shown.left, shown.top, &x0, &y0);
        StoredPoint(orientation_, storedW_, storedH_, shown.right - 1, shown.bottom - 1, &x1, &y1);
        outW_ = turned ? targetH_ : targetW_;
        outH_ = turned ? targetW_ : targetH_;
        try {
            columns_.Make(std::min(x0, x1), std::max(x0, x1) + 1, outW_, eighths_);
            rows_.Make(std::min(y0, y1), std::max(y0, y1) + 1, outH_, eighths_);
            sums_.assign(static_cast<size_t>(outW_) * outH_ * 3, 0.0f);
            row_.assign(static_cast<size_t>(outW_) * 3, 0.0f);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    void Pixels(int32_t y, int32_t first, int32_t step, int32_t count, const uint8_t* rgb) override {
        int32_t rowBegin, rowEnd;
        if (!rows_.Of(y, &rowBegin, &rowEnd)) return;
        std::fill(row_.begin(), row_.end(), 0.0f);
        // Only the pixels inside the part's columns: delivered pixel x has the shares
        // [first[x - base], first[x - base + 1]).
        const int64_t columnsEnd = columns_.base + static_cast<int64_t>(columns_.first.size()) - 1;
        int32_t i = 0;
        if (first < columns_.base) i = (columns_.base - first + step - 1) / step;
        const AxisShares::Share* shares = columns_.shares.data();
        float* row = row_.data();
        // The sums of the result pixel being filled stay in registers until the next one begins
        // (the targets only grow along a row).
        int32_t target = -1;
        float sumR = 0, sumG = 0, sumB = 0;
        for (int64_t x = first + int64_t{i} * step; i < count && x < columnsEnd; ++i, x += step) {
            const int32_t* at = &columns_.first[static_cast<size_t>(x - columns_.base)];
            const float r = rgb[i * 3], g = rgb[i * 3 + 1], b = rgb[i * 3 + 2];
            for (int32_t s = at[0]; s < at[1]; ++s) {
                if (shares[s].target != target) {
                    if (target >= 0) {
                        float* out = row + static_cast<size_t>(target) * 3;
                        out[0] += sumR;
                        out[1] += sumG;
                        out[2] += sumB;
                    }
                    target = shares[s].target;
                    sumR = sumG = sumB = 0;
                }
                const float w = shares[s].weight;
                sumR += w * r;
                sumG += w * g;
                sumB += w * b;
            }
        }
        if (target >= 0) {
            float* out = row + static_cast<size_t>(target) * 3;
            out[0] += sumR;
            out[1] += sumG;
            out[2] += sumB;
        }
        for (int32_t s = rowBegin; s < rowEnd; ++s) {
            float* sums = &sums_[static_cast<size_t>(rows_.shares[s].target) * outW_ * 3];
            const float w = rows_.shares[s].weight;
            for (size_t c = 0; c < row_.size(); ++c) sums[c] += w * row_[c];
        }
    }

    bool Continue() override {
        if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) stopped_ = true;
        return !stopped_ && std::clock() - start_ <= cpuLimit_;
    }
    bool stopped() const { return stopped_; }

    // The result and its reduced copy, upright. The small one averages whole blocks of the
    // result, which is the same as averaging the part over its own larger pixels.
    bool Take(int32_t reduction, RgbImage* picture, RgbImage* small) {
        try {
            Round(sums_, outW_, outH_, picture);
            std::vector<float> reduced(static_cast<size_t>(outW_ / reduction) * (outH_ / reduction) * 3, 0.0f);
            const float share = 1.0f / static_cast<float>(reduction * reduction);
            for (int32_t y = 0; y < outH_ / reduction * reduction; ++y)
                for (int32_t x = 0; x < outW_ / reduction * reduction; ++x)
                    for (int c = 0; c < 3; ++c) {
                        reduced[(static_cast<size_t>(y / reduction) * (outW_ / reduction) + x / reduction) * 3 + c] +=
                            share * sums_[(static_cast<size_t>(y) * outW_ + x) * 3 + c];
                    }
            Round(reduced, outW_ / reduction, outH_ / reduction, small);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return ApplyOrientation(picture, orientation_) && ApplyOrientation(small, orientation_);
    }

private:
    static void Round(const std::vector<float>& sums, int32_t width, int32_t height, RgbImage* out) {
        out->width = width;
        out->height = height;
        out->rgb.resize(sums.size());
        for (size_t i = 0; i < sums.size(); ++i) {
            // Cut down to a whole value as the engine's stretch does, after a hair for the
            // float sums' own rounding, so that a flat colour stays its colour.
            const float value = sums[i] + 1.0f / 64;
            out->rgb[i] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
        }
    }

    int32_t targetW_, targetH_;
    std::clock_t cpuLimit_, start_;
    const std::atomic<bool>* stop_;
    bool stopped_ = false;
    int32_t storedW_ = 0, storedH_ = 0;
    int orientation_ = 1;
    int eighths_ = 8;
    int32_t outW_ = 0, outH_ = 0;  // the result as stored (its sides trade places when turned)
    AxisShares columns_, rows_;
    std::vector<float> sums_, row_;
};

}  // namespace

PartRect CentredPart(int64_t w, int64_t h, int64_t shapeWidth, int64_t shapeHeight) {
    int64_t partW = w, partH = h;
    if (w * shapeHeight > h * shapeWidth) {
        partW = h * shapeWidth / shapeHeight;
    } else {
        partH = w * shapeHeight / shapeWidth;
    }
    if (partW < 1) partW = 1;
    if (partH < 1) partH = 1;
    const int32_t left = static_cast<int32_t>((w - partW) / 2), top = static_cast<int32_t>((h - partH) / 2);
    return PartRect{left, top, left + static_cast<int32_t>(partW), top + static_cast<int32_t>(partH)};
}

bool ReadBoardPictures(const std::string& path, int32_t width, int32_t height, int32_t reduction, double cpuSeconds,
                       RgbImage* picture, RgbImage* small, std::string* error, PictureFault* fault,
                       const std::atomic<bool>* stop) {
    ResamplingSink sink(width, height, cpuSeconds, stop);
    if (!StreamPictureFile(path, &sink, error, fault)) {
        if (sink.stopped()) {
            *error = "the reading was stopped";
            *fault = PictureFault::kStopped;
        }
        return false;
    }
    if (!sink.Take(reduction, picture, small)) {
        *error = "not enough memory for a picture this large";
        *fault = PictureFault::kTooCostly;
        return false;
    }
    return true;
}
