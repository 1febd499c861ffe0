#pragma once

namespace grablet {

// Which layout of libjpeg's entropy encoder method table the running library has, so that
// the banded encoder can reach the Huffman coder's encode_mcu (SwapEncodeMcu).
enum class EntropyTable {
    Unknown,  // a library the join was not proven on: the table is not touched
    Turbo2,   // libjpeg-turbo 2.x
    Turbo3,   // libjpeg-turbo 3.x (lossless support added a member after encode_mcu)
};

}  // namespace grablet
