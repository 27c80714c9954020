/*
 * Scans a binary property list without building any CF objects and answers yes or no. run() reads
 * the trailer and the offset table, then walk() goes depth-first from the top object, using
 * describe() for an object when it is first reached and isKeyString() for a dictionary's key
 * references. Finished totals are kept per object, so a shared one is walked once but counted for
 * each reference. byte() and unsignedAt() do no bounds checks, so a range must be tested before it
 * is read.
 */
#include "cf/PropertyListBinaryCheck.h"

#include "cf/PropertyListLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace Quavelle::CF::Plist {
namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

class BinaryCheck {
public:
    explicit BinaryCheck(std::string_view bytes) : bytes_(bytes) {}

    bool run() {
        // At least 41 bytes: header, one byte between, and trailer. This also keeps the
        // subtraction below from wrapping.
        if (bytes_.size() < kHeaderSize + 1 + kTrailerSize || !bytes_.starts_with("bplist00")) {
            return false;
        }
        const std::size_t trailer = bytes_.size() - kTrailerSize;
        offsetSize_ = byte(trailer + 6);
        refSize_ = byte(trailer + 7);
        const std::uint64_t objectCount = unsignedAt(trailer + 8, 8);
        const std::uint64_t top = unsignedAt(trailer + 16, 8);
        const std::uint64_t tableStart = unsignedAt(trailer + 24, 8);
        // offsetSize_ is known to be nonzero before it divides. Dividing the room instead of
        // multiplying the count avoids overflow: with the trailer at 100, the table at 90 and
        // 2-byte offsets, at most 5 objects pass. The resize below is thereby bounded by the file
        // size.
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 ||
            objectCount == 0 || top >= objectCount || tableStart < kHeaderSize ||
            tableStart > trailer || objectCount > (trailer - tableStart) / offsetSize_) {
            return false;
        }
        objectsEnd_ = static_cast<std::size_t>(tableStart);
        offsets_.resize(static_cast<std::size_t>(objectCount));
        for (std::size_t i = 0; i < offsets_.size(); ++i) {
            const std::uint64_t offset = unsignedAt(objectsEnd_ + i * offsetSize_, offsetSize_);
            // Guarantees that an object's marker byte is inside the object area, so describe() and
            // isKeyString() can read it untested.
            if (offset < kHeaderSize || offset >= objectsEnd_) {
                return false;
            }
            offsets_[i] = static_cast<std::size_t>(offset);
        }
        return walk(static_cast<std::size_t>(top));
    }

private:
    // What walk() needs from one object: its text or data size once expanded, and where its
    // references lie. Scalars leave it all at zero.
    struct Object {
        std::size_t payloadBytes = 0;
        std::size_t refsAt = 0;
        std::size_t refCount = 0;
        // A dictionary's first refCount / 2 references are its keys.
        std::size_t keyCount = 0;
        bool container = false;
    };

    // What is known of each object once it has been visited.
    struct Totals {
        // While an object is open these are partial sums; they are final once it is kDone.
        std::size_t objects = 0;
        std::size_t bytes = 0;
        std::size_t depth = 0;
    };

    // kOpen means the object is still on the stack, so meeting it again is a cycle.
    enum class State : std::uint8_t { kUnseen, kOpen, kDone };

    // Goes through unsigned char because a plain char may be negative from 0x80 up.
    unsigned byte(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }

    // Reads big-endian: the bytes 01 02 give 258.
    std::uint64_t unsignedAt(std::size_t at, std::size_t size) const {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            value = (value << 8) | byte(at + i);
        }
        return value;
    }

    // Whether [at, at + size) lies within the object area.
    bool fits(std::size_t at, std::uint64_t size) const {
        // Compares by subtraction, since at + size could wrap for a huge size.
        return at <= objectsEnd_ && size <= objectsEnd_ - at;
    }

    // The length that follows a marker with the given low nibble; `at` moves past it.
    bool length(unsigned nibble, std::size_t& at, std::uint64_t& result) const {
        // A nibble below 15 is the length itself. 15 means that an integer marker and 1, 2, 4 or 8
        // bytes follow: after 0x5F, the bytes 10 14 give length 20 and move `at` by two.
        if (nibble != 0xF) {
            result = nibble;
            return true;
        }
        if (!fits(at, 1) || (byte(at) & 0xF0) != 0x10 || (byte(at) & 0x0F) > 3) {
            return false;
        }
        const std::size_t size = std::size_t{1} << (byte(at) & 0x0F);
        if (!fits(at + 1, size)) {
            return false;
        }
        result = unsignedAt(at + 1, size);
        at += 1 + size;
        return true;
    }

    // Judges the object alone: the references of a container are located and range-checked here,
    // but followed by walk().
    bool describe(std::size_t index, Object& object) const {
        std::size_t at = offsets_[index];
        const unsigned marker = byte(at);
        const unsigned nibble = marker & 0x0F;
        ++at;
        switch (marker >> 4) {
        case 0x0:
            return marker == 0x08 || marker == 0x09;
        case 0x1: {
            if (nibble > 4) {
                return false;
            }
            const std::size_t size = std::size_t{1} << nibble;
            if (!fits(at, size)) {
                return false;
            }
            // A 16-byte integer is only representable when it fits in a signed 64-bit value.
            return size < 16 || (unsignedAt(at, 8) == 0 && unsignedAt(at + 8, 8) < (1ull << 63));
        }
        case 0x2:
            return (nibble == 2 || nibble == 3) && fits(at, std::size_t{1} << nibble);
        case 0x3: {
            // libplist keeps whole seconds in 32 bits, and drops the sign of the fraction of
            // a date before 2001: such dates would come out wrong.
            if (marker != 0x33 || !fits(at, 8)) {
                return false;
            }
            const std::uint64_t bits = unsignedAt(at, 8);
            double seconds;
            std::memcpy(&seconds, &bits, sizeof seconds);
            // NaN fails the comparisons. Before 2001, -1.0 passes, while -1.5 is refused because
            // its floor is -2.
            return seconds >= -2147483648.0 && seconds < 2147483647.0 &&
                   (seconds >= 0 || seconds == std::floor(seconds));
        }
        case 0x4:
        case 0x5:
        case 0x6: {
            std::uint64_t count = 0;
            if (!length(nibble, at, count)) {
                return false;
            }
            // UTF-16 text takes up to three UTF-8 bytes per unit once converted.
            const std::uint64_t unitSize = (marker >> 4) == 0x6 ? 2 : 1;
            // The first test keeps the product from wrapping: 2^63 units of two bytes would come
            // out as 0 and fit.
            if (count > objectsEnd_ || !fits(at, count * unitSize)) {
                return false;
            }
            object.payloadBytes = static_cast<std::size_t>(count * (unitSize == 2 ? 3 : 1));
            return true;
        }
        case 0xA:
        case 0xD: {
            std::uint64_t count = 0;
            if (!length(nibble, at, count)) {
                return false;
            }
            // A dictionary of 3 entries holds 6 references, the 3 keys first and then the 3
            // values.
            const std::uint64_t refs = (marker >> 4) == 0xD ? count * 2 : count;
            if (count > objectsEnd_ || !fits(at, refs * refSize_)) {
                return false;
            }
            object.container = true;
            object.refsAt = at;
            object.refCount = static_cast<std::size_t>(refs);
            object.keyCount = (marker >> 4) == 0xD ? static_cast<std::size_t>(count) : 0;
            return true;
        }
        default:
            return false;
        }
    }

    // libplist asserts unless a dictionary key is a string without NUL characters.
    bool isKeyString(std::size_t index) const {
        // Runs before walk() has necessarily described the child, so it repeats the length and
        // range tests itself.
        const unsigned marker = byte(offsets_[index]);
        const unsigned kind = marker >> 4;
        std::size_t at = offsets_[index] + 1;
        std::uint64_t count = 0;
        if ((kind != 0x5 && kind != 0x6) || !length(marker & 0x0F, at, count)) {
            return false;
        }
        const std::size_t unitSize = kind == 0x6 ? 2 : 1;
        if (count > objectsEnd_ || !fits(at, count * unitSize)) {
            return false;
        }
        for (std::size_t unit = 0; unit < count; ++unit) {
            // Compares whole units: a UTF-16 "A" is 00 41, and its zero byte is no NUL.
            if (unsignedAt(at + unit * unitSize, unitSize) == 0) {
                return false;
            }
        }
        return true;
    }

    // Depth-first over the reference graph with an explicit stack, totalling each object's
    // expanded size once.
    bool walk(std::size_t top) {
        std::vector<State> state(offsets_.size(), State::kUnseen);
        std::vector<Totals> totals(offsets_.size());
        struct Frame {
            std::size_t index;
            Object object;
            std::size_t nextRef;
        };
        std::vector<Frame> stack;

        const auto enter = [&](std::size_t index) {
            Object object;
            if (!describe(index, object)) {
                return false;
            }
            state[index] = State::kOpen;
            // An object counts itself. A container starts at depth 1, even when empty, and
            // anything else at 0.
            totals[index] = Totals{1, object.payloadBytes, object.container ? 1u : 0u};
            stack.push_back(Frame{index, object, 0});
            return true;
        };

        const std::size_t maxObjects = maxExpandedObjects(bytes_.size());
        const std::size_t maxBytes = maxExpandedBytes(bytes_.size());
        // Adds a finished child's totals to the object being walked.
        const auto absorb = [&](std::size_t parentIndex, const Totals& child) {
            // Limits are tested after each addition, so the sums cannot run away. If every level
            // refers twice to the next, the total doubles per level and passes 2^20 objects after
            // about 20 levels.
            Totals& parent = totals[parentIndex];
            parent.objects += child.objects;
            parent.bytes += child.bytes;
            parent.depth = std::max(parent.depth, child.depth + 1);
            return parent.objects <= maxObjects && parent.bytes <= maxBytes &&
                   parent.depth <= kMaxDepth;
        };

        if (!enter(top)) {
            return false;
        }
        while (!stack.empty()) {
            Frame& frame = stack.back();
            // All references are done, so the totals are final and go to the parent, which is now
            // on top of the stack.
            if (frame.nextRef == frame.object.refCount) {
                const Totals done = totals[frame.index];
                state[frame.index] = State::kDone;
                stack.pop_back();
                if (!stack.empty() && !absorb(stack.back().index, done)) {
                    return false;
                }
                continue;
            }
            const std::uint64_t ref =
                unsignedAt(frame.object.refsAt + frame.nextRef * refSize_, refSize_);
            const bool isKey = frame.nextRef < frame.object.keyCount;
            // Advanced before the child is entered, because enter() may reallocate the stack and
            // leave `frame` dangling.
            ++frame.nextRef;
            if (ref >= offsets_.size()) {
                return false;
            }
            const auto child = static_cast<std::size_t>(ref);
            if (isKey && !isKeyString(child)) {
                return false;
            }
            switch (state[child]) {
            case State::kOpen:
                return false; // a cycle
            case State::kDone:
                // A shared object adds its full totals again for each further reference, without a
                // second walk.
                if (!absorb(frame.index, totals[child])) {
                    return false;
                }
                break;
            case State::kUnseen:
                // With 512 containers on the stack one more object may enter, since it may be a
                // leaf. If it is a container, its depth of 513 is refused by absorb() on the way
                // up, or its first unseen child is refused here.
                if (stack.size() > kMaxDepth || !enter(child)) {
                    return false;
                }
                break;
            }
        }
        return true;
    }

    std::string_view bytes_;
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    std::size_t objectsEnd_ = 0;
    std::vector<std::size_t> offsets_;
};

} // namespace

bool isSoundBinary(std::string_view bytes) {
    return BinaryCheck(bytes).run();
}

} // namespace Quavelle::CF::Plist
