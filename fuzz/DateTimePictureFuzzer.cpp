// libFuzzer target for the date/time picture language and the strftime translation.
// Any input must terminate, stay within the 255-byte limit and never touch memory it does
// not own (the build adds AddressSanitizer and UndefinedBehaviorSanitizer).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/ConvertError.h"
#include "core/LocaleFormats.h"
#include "core/RenderDateTime.h"
#include "core/StrftimePicture.h"

namespace {

void expectWithinLimit(const std::string& text) {
    if (text.size() > 255) {
        std::abort();
    }
}

void render(std::string_view picture, const grablet::ClockReading& reading,
            const grablet::LocaleFormats& formats) {
    try {
        expectWithinLimit(grablet::RenderDateTime(picture, reading, formats));
    } catch (const grablet::ConvertError&) {
        // A stray "A" is a documented outcome, not a fault.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    grablet::ClockReading reading{2026, 3, 7, 7, 21, 5, 4, 250};
    if (size > 0) {
        // Let the input steer the reading too, so 12-hour edge cases (0 and 12) come up.
        reading.hour = static_cast<std::uint16_t>(data[0] % 24);
        reading.month = static_cast<std::uint16_t>(1 + data[size - 1] % 12);
        reading.dayOfWeek = static_cast<std::uint16_t>(1 + data[size / 2] % 7);
    }

    // The input as a user's picture, also standing in for the nested formats so that
    // self-reference through "ddddd", "dddddd", "c" and "t" is exercised.
    grablet::LocaleFormats formats;
    formats.shortDateFormat = std::string(input.substr(0, 255));
    formats.longDateFormat = std::string(input.substr(input.size() / 2, 255));
    formats.longTimeFormat = std::string(input.substr(0, 64));
    render(input, reading, formats);

    // The input as a locale's strftime format, translated, then rendered.
    const grablet::StrftimePicture translated(input, {input, input, input, input});
    grablet::LocaleFormats loaded;
    loaded.shortDateFormat = translated.picture().substr(0, 255);
    render(translated.picture(), reading, loaded);
    return 0;
}
