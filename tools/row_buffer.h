// Pixel rows collected as a decoder delivers them: the buffer grows with the rows that really
// arrive, never past the size the file declares, so a file that declares a huge picture and then
// ends costs only what it delivered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

class RowBuffer {
public:
    RowBuffer() = default;
    RowBuffer(size_t rowBytes, size_t declaredRows) : rowBytes_(rowBytes), declaredRows_(declaredRows) {}
    // Empties the buffer for rows of another size; allocates nothing.
    void Reset(size_t rowBytes, size_t declaredRows) {
        bytes_ = {};
        rowBytes_ = rowBytes;
        declaredRows_ = declaredRows;
        rows_ = 0;
    }

    // Room for the next row (zeroed), or null when every declared row is there or memory ran out.
    uint8_t* NextRow() {
        if (rows_ == declaredRows_) return nullptr;
        const size_t needed = (rows_ + 1) * rowBytes_;
        try {
            if (needed > bytes_.capacity()) {
                // Doubling keeps the copies linear; the last step stops at the declared size.
                size_t grown = bytes_.capacity() < kFirstBytes ? kFirstBytes : bytes_.capacity() * 2;
                const size_t declared = declaredRows_ * rowBytes_;
                if (grown > declared) grown = declared;
                if (grown < needed) grown = needed;
                bytes_.reserve(grown);
            }
            bytes_.resize(needed);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return bytes_.data() + rows_++ * rowBytes_;
    }
    size_t rows() const { return rows_; }
    size_t capacity() const { return bytes_.capacity(); }
    bool complete() const { return rows_ == declaredRows_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    static constexpr size_t kFirstBytes = 64 * 1024;
    size_t rowBytes_ = 0;
    size_t declaredRows_ = 0;
    size_t rows_ = 0;
    std::vector<uint8_t> bytes_;
};
