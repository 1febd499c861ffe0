#include "core/JpegScanJoin.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace grablet {

namespace {

enum Table { kDcY, kAcY, kDcC, kAcC };

// Position in the block (natural order) of each coefficient in coding (zigzag) order.
constexpr std::array<std::uint8_t, 64> kZigzag{
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr std::uint8_t kZeroRun16 = 0xF0;
constexpr std::uint8_t kEndOfBlock = 0x00;

std::uint32_t Mask(int count) {
    return count >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
}

// A coefficient's magnitude category and the bits that follow its code.
struct Amplitude {
    int category;
    std::uint32_t bits;
};

Amplitude AmplitudeOf(int value) {
    const auto magnitude = static_cast<std::uint32_t>(value < 0 ? -value : value);
    const int category = static_cast<int>(std::bit_width(magnitude));
    const auto bits = static_cast<std::uint32_t>(value < 0 ? value - 1 : value);
    return {category, bits & Mask(category)};
}

JpegScanJoin::Codes Derive(const HuffmanTable& table) {
    JpegScanJoin::Codes codes;
    std::uint32_t code = 0;
    std::size_t symbol = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < table.counts[static_cast<std::size_t>(length)]; ++i) {
            const std::uint8_t value = table.symbols[symbol++];
            codes.code[value] = code++;
            codes.length[value] = static_cast<std::uint8_t>(length);
        }
        code <<= 1;
    }
    return codes;
}

int DcLength(const JpegScanJoin::Codes& dc, int difference) {
    const int category = AmplitudeOf(difference).category;
    return dc.length[static_cast<std::size_t>(category)] + category;
}

int AcLength(const JpegScanJoin::Codes& ac, const JpegBandRecord::Block& block) {
    int length = 0;
    int run = 0;
    for (std::size_t k = 1; k < 64; ++k) {
        const int value = block[kZigzag[k]];
        if (value == 0) {
            ++run;
            continue;
        }
        for (; run > 15; run -= 16) {
            length += ac.length[kZeroRun16];
        }
        const int category = AmplitudeOf(value).category;
        length += ac.length[static_cast<std::size_t>(run << 4 | category)] + category;
        run = 0;
    }
    if (run > 0) {
        length += ac.length[kEndOfBlock];
    }
    return length;
}

// How many 1-bits the last code of a band (its last Cr block's) ends with.
int LastCodeOnes(const JpegScanJoin::Codes& ac, const JpegBandRecord::Block& cr) {
    const int last = cr[63];
    if (last == 0) {
        const std::uint32_t code = ac.code[kEndOfBlock];
        return std::min<int>(std::countr_one(code), ac.length[kEndOfBlock]);
    }
    int run = 0;
    for (std::size_t k = 62; k >= 1 && cr[kZigzag[k]] == 0; --k) {
        ++run;
    }
    const Amplitude amplitude = AmplitudeOf(last);
    const auto symbol = static_cast<std::size_t>((run % 16) << 4 | amplitude.category);
    const std::uint64_t bits =
        std::uint64_t{ac.code[symbol]} << amplitude.category | amplitude.bits;
    return std::min<int>(std::countr_one(bits), ac.length[symbol] + amplitude.category);
}

std::uint16_t Be16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

// The entropy-coded data of a file: after the SOS segment up to EOI. Patches SOF0's height
// on the way when `height` is given.
struct ScanBounds {
    std::size_t begin;
    std::size_t end;
};

ScanBounds FindScan(std::uint8_t* file, std::size_t size, int height) {
    std::size_t at = 2;
    while (at + 4 <= size && file[at] == 0xFF) {
        const std::uint8_t marker = file[at + 1];
        const std::size_t length = Be16(file + at + 2);
        if (marker == 0xC0 && height > 0 && at + 7 <= size) {
            file[at + 5] = static_cast<std::uint8_t>(height >> 8);
            file[at + 6] = static_cast<std::uint8_t>(height);
        }
        if (marker == 0xDA) {
            const std::size_t begin = at + 2 + length;
            if (begin + 2 > size || file[size - 2] != 0xFF || file[size - 1] != 0xD9) {
                break;
            }
            return {begin, size - 2};
        }
        at += 2 + length;
    }
    throw JpegScanJoin::Mismatch("no scan in a band's file");
}

// Trailing 1-bits of stuffed data, and where its last data byte starts.
struct Tail {
    int ones;
    std::size_t lastByte;
};

Tail TailOf(const std::uint8_t* file, ScanBounds scan) {
    Tail tail{0, scan.end};
    std::size_t at = scan.end;
    bool first = true;
    while (at > scan.begin) {
        // A 00 after FF is stuffing: a data 00 after a data FF would have one in between.
        std::size_t byteAt = at - 1;
        if (file[byteAt] == 0x00 && byteAt > scan.begin && file[byteAt - 1] == 0xFF) {
            --byteAt;
        }
        if (first) {
            tail.lastByte = byteAt;
            first = false;
        }
        const std::uint8_t byte = file[byteAt];
        tail.ones += std::countr_one(byte);
        if (byte != 0xFF) {
            break;
        }
        at = byteAt;
    }
    return tail;
}

int Padding(const Tail& tail, int lastCodeOnes) {
    const int padding = tail.ones - lastCodeOnes;
    if (padding < 0 || padding > 7) {
        throw JpegScanJoin::Mismatch("a band's padding does not match its last code");
    }
    return padding;
}

// Whether any of the eight bytes of `word` is 0xFF (no false answers either way).
bool HasFfByte(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    return ((~word - kOnes) & word & kHighs) != 0;
}

// Reads bits of stuffed entropy-coded data, the stuffing skipped.
class StuffedBits {
public:
    StuffedBits(const std::uint8_t* at, const std::uint8_t* end) : at_(at), end_(end) {}

    std::uint32_t take(int count) {
        while (bits_ < count) {
            if (at_ >= end_) {
                throw JpegScanJoin::Mismatch("a band's data ends early");
            }
            const std::uint8_t byte = *at_++;
            if (byte == 0xFF) {
                ++at_;
            }
            buffer_ = buffer_ << 8 | byte;
            bits_ += 8;
        }
        bits_ -= count;
        return static_cast<std::uint32_t>(buffer_ >> bits_) & Mask(count);
    }

    // Bits read ahead and not yet taken: fewer than 8, since a take reads whole bytes only
    // while it is short.
    [[nodiscard]] int held() const { return bits_; }

    // The next 64 bits at once, when nothing is held and the next eight bytes hold no
    // stuffing (no 0xFF among them); false otherwise, nothing taken.
    bool takeWord(std::uint64_t& word) {
        if (bits_ != 0 || end_ - at_ < 8) {
            return false;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i) {
            value = value << 8 | at_[i];
        }
        if (HasFfByte(value)) {
            return false;
        }
        word = value;
        at_ += 8;
        return true;
    }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
    std::uint64_t buffer_ = 0;
    int bits_ = 0;
};

}  // namespace

JpegScanJoin::JpegScanJoin(const HuffmanTable& dcY, const HuffmanTable& acY,
                           const HuffmanTable& dcC, const HuffmanTable& acC)
    : codes_{Derive(dcY), Derive(acY), Derive(dcC), Derive(acC)} {}

void JpegScanJoin::reserve(std::size_t more) {
    if (out_->size() < size_ + more) {
        out_->resize(std::max(out_->size() * 2, size_ + more));
    }
}

void JpegScanJoin::put(std::uint32_t bits, int count) {
    pending_ = pending_ << count | (bits & Mask(count));
    pendingBits_ += count;
    std::uint8_t* out = out_->data();
    while (pendingBits_ >= 8) {
        pendingBits_ -= 8;
        const auto byte = static_cast<std::uint8_t>(pending_ >> pendingBits_);
        out[size_++] = byte;
        if (byte == 0xFF) {
            out[size_++] = 0x00;
        }
    }
}

void JpegScanJoin::putWord(std::uint64_t word) {
    // Called with fewer than 8 bits pending: the pending bits and the word's first ones make
    // eight whole bytes, and the word's last bits become the pending ones.
    const int kept = pendingBits_;
    const std::uint64_t low = pending_ & ((std::uint64_t{1} << kept) - 1);
    const std::uint64_t bytes = kept == 0 ? word : low << (64 - kept) | word >> kept;
    pending_ = word & ((std::uint64_t{1} << kept) - 1);
    std::uint8_t* out = out_->data();
    if (!HasFfByte(bytes)) {
        std::array<std::uint8_t, 8> whole{};
        for (std::size_t i = 0; i < whole.size(); ++i) {
            whole[i] = static_cast<std::uint8_t>(bytes >> (56 - 8 * i));
        }
        std::memcpy(out + size_, whole.data(), whole.size());
        size_ += whole.size();
        return;
    }
    for (int shift = 56; shift >= 0; shift -= 8) {
        const auto byte = static_cast<std::uint8_t>(bytes >> shift);
        out[size_++] = byte;
        if (byte == 0xFF) {
            out[size_++] = 0x00;
        }
    }
}

void JpegScanJoin::putDc(const Codes& table, int difference) {
    const Amplitude amplitude = AmplitudeOf(difference);
    const auto category = static_cast<std::size_t>(amplitude.category);
    put(table.code[category], table.length[category]);
    put(amplitude.bits, amplitude.category);
}

void JpegScanJoin::begin(std::vector<std::uint8_t>& out, std::size_t used, int frameHeight,
                         const JpegBandRecord& band0) {
    out_ = &out;
    const ScanBounds scan = FindScan(out.data(), used, frameHeight);
    const Tail tail = TailOf(out.data(), scan);
    const int padding = Padding(tail, LastCodeOnes(codes_[kAcC], band0.lastCr));
    pending_ = 0;
    pendingBits_ = 0;
    if (padding == 0) {
        size_ = scan.end;
        return;
    }
    // The last byte's codes go back into the bit buffer, its padding left out.
    size_ = tail.lastByte;
    pending_ = out[tail.lastByte] >> padding;
    pendingBits_ = 8 - padding;
}

void JpegScanJoin::append(std::span<const std::uint8_t> bandFile, const JpegBandRecord& previous,
                          const JpegBandRecord& band) {
    // FindScan patches nothing without a height, so the constness is kept.
    auto* file = const_cast<std::uint8_t*>(bandFile.data());
    const ScanBounds scan = FindScan(file, bandFile.size(), 0);
    const Tail tail = TailOf(file, scan);
    const int padding = Padding(tail, LastCodeOnes(codes_[kAcC], band.lastCr));
    const auto stuffing = static_cast<std::size_t>(
        std::count(file + scan.begin, file + scan.end, std::uint8_t{0xFF}));
    const std::size_t dataBytes = scan.end - scan.begin - stuffing;
    const std::size_t totalBits = dataBytes * 8 - static_cast<std::size_t>(padding);

    const auto& mcu = band.first;
    const Codes& dcY = codes_[kDcY];
    const Codes& acY = codes_[kAcY];
    const Codes& dcC = codes_[kDcC];
    const Codes& acC = codes_[kAcC];
    // The first MCU's codes as the band wrote them, predictions starting from 0.
    const int oldY1 = DcLength(dcY, mcu[0][0]);
    int keptY = AcLength(acY, mcu[0]);
    for (std::size_t b = 1; b < 4; ++b) {
        keptY += DcLength(dcY, mcu[b][0] - mcu[b - 1][0]) + AcLength(acY, mcu[b]);
    }
    const int oldCb = DcLength(dcC, mcu[4][0]);
    const int keptCb = AcLength(acC, mcu[4]);
    const int oldCr = DcLength(dcC, mcu[5][0]);

    // Every byte may need stuffing, the three new DC codes included (at most 27 bits each).
    reserve((scan.end - scan.begin) * 2 + 32);
    StuffedBits in(file + scan.begin, file + scan.end);
    std::size_t consumed = 0;
    const auto skip = [&](int count) {
        (void)in.take(count);
        consumed += static_cast<std::size_t>(count);
    };
    // Most of a band moves 64 bits at a time; only where a byte on either side is 0xFF
    // (stuffing to skip or to add) does it go a byte at a time.
    const auto copy = [&](std::size_t count) {
        consumed += count;
        const auto first = std::min(count, static_cast<std::size_t>(in.held()));
        put(in.take(static_cast<int>(first)), static_cast<int>(first));
        count -= first;
        std::uint64_t word = 0;
        while (count >= 64) {
            if (in.takeWord(word)) {
                putWord(word);
                count -= 64;
            } else {
                put(in.take(8), 8);
                count -= 8;
            }
        }
        for (; count >= 24; count -= 24) {
            put(in.take(24), 24);
        }
        const int rest = static_cast<int>(count);
        put(in.take(rest), rest);
    };
    skip(oldY1);
    putDc(dcY, mcu[0][0] - previous.lastDc[3]);
    copy(static_cast<std::size_t>(keptY));
    skip(oldCb);
    putDc(dcC, mcu[4][0] - previous.lastDc[4]);
    copy(static_cast<std::size_t>(keptCb));
    skip(oldCr);
    putDc(dcC, mcu[5][0] - previous.lastDc[5]);
    if (consumed > totalBits) {
        throw Mismatch("a band's first MCU is longer than its data");
    }
    copy(totalBits - consumed);
}

std::size_t JpegScanJoin::finish() {
    reserve(4);
    if (pendingBits_ > 0) {
        const int fill = 8 - pendingBits_;
        put(Mask(fill), fill);
    }
    std::uint8_t* out = out_->data();
    out[size_++] = 0xFF;
    out[size_++] = 0xD9;
    return size_;
}

}  // namespace grablet
