#include "core/SwapEncodeMcu.h"

#include <jerror.h>

#include <array>
#include <utility>

namespace grablet {

namespace {

// The entropy encoder's method table as libjpeg-turbo 2.x lays it out.
struct EntropyTable2 {
    void (*startPass)(j_compress_ptr, boolean gatherStatistics);
    EncodeMcu encodeMcu;
    void (*finishPass)(j_compress_ptr);
};

// The lossless coder's call, which 3.x put after encode_mcu; its differences buffer is never
// looked at here.
using EncodeMcus = JDIMENSION (*)(j_compress_ptr, void* differences, JDIMENSION mcuRow,
                                  JDIMENSION mcuColumn, JDIMENSION mcuCount);

// As 3.x lays it out: the lossless coder's call follows the lossy one, whose place is kept.
struct EntropyTable3 {
    void (*startPass)(j_compress_ptr, boolean gatherStatistics);
    EncodeMcu encodeMcu;
    EncodeMcus encodeMcus;
    void (*finishPass)(j_compress_ptr);
};

// The releases whose compressor and Huffman coder the join was proven on (this table and
// how the coder pads and stuffs), by the copyright message their error manager carries.
// The 2023 message also names 3.0.0 and 3.0.1, whose encode_mcu has 2.x's place.
constexpr std::array<std::pair<const char*, EntropyTable>, 2> kProvenLibraries{{
    {"Copyright (C) 1991-2023 The libjpeg-turbo Project and many others", EntropyTable::Turbo2},
    {"Copyright (C) 1991-2025 The libjpeg-turbo Project and many others", EntropyTable::Turbo3},
}};

template <typename Table>
EncodeMcu Swap(jpeg_compress_struct& cinfo, EncodeMcu replacement) {
    // jpeglib.h declares the table only as an incomplete struct: the cast is the only way in.
    auto* table = reinterpret_cast<Table*>(cinfo.entropy);  // NOLINT(*-reinterpret-cast)
    if (table == nullptr || table->encodeMcu == nullptr) return nullptr;
    return std::exchange(table->encodeMcu, replacement);
}

}  // namespace

EntropyTable EntropyTableOf(const std::string& library) {
    for (const auto& [copyright, table] : kProvenLibraries) {
        if (library == copyright) return table;
    }
    return EntropyTable::Unknown;
}

std::string LinkedJpegLibrary() {
    jpeg_error_mgr err{};
    jpeg_std_error(&err);
    const char* copyright = err.jpeg_message_table[JMSG_COPYRIGHT];
    return copyright != nullptr ? copyright : "";
}

EncodeMcu SwapEncodeMcu(jpeg_compress_struct& cinfo, EntropyTable table, EncodeMcu replacement) {
    switch (table) {
        case EntropyTable::Turbo2:
            return Swap<EntropyTable2>(cinfo, replacement);
        case EntropyTable::Turbo3:
            return Swap<EntropyTable3>(cinfo, replacement);
        case EntropyTable::Unknown:
            break;
    }
    return nullptr;
}

}  // namespace grablet
