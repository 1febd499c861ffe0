#include "platform/posix/GlibcLocaleSource.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "core/StrftimePicture.h"

namespace grablet {

namespace {

constexpr std::array<nl_item, 12> kShortMonths{ABMON_1, ABMON_2,  ABMON_3,  ABMON_4,
                                               ABMON_5, ABMON_6,  ABMON_7,  ABMON_8,
                                               ABMON_9, ABMON_10, ABMON_11, ABMON_12};
constexpr std::array<nl_item, 12> kLongMonths{MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                              MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
// The C library counts days from Sunday, as LocaleFormats does.
constexpr std::array<nl_item, 7> kShortDays{ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4,
                                            ABDAY_5, ABDAY_6, ABDAY_7};
constexpr std::array<nl_item, 7> kLongDays{DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};

struct LocaleFree {
    void operator()(std::remove_pointer_t<locale_t>* locale) const { freelocale(locale); }
};
using LocalePtr = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleFree>;

// The character set is an LC_CTYPE matter, so LC_TIME is opened together with the
// LC_CTYPE of the same name: its CODESET is the encoding of the LC_TIME texts.
LocalePtr OpenLocale(const char* name) {
    return LocalePtr(newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name, nullptr));
}

std::string LcTimeNameFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

struct IconvClose {
    void operator()(void* descriptor) const { iconv_close(static_cast<iconv_t>(descriptor)); }
};
// Empty when the texts are UTF-8 already (ASCII included).
using Converter = std::unique_ptr<void, IconvClose>;

// `failed` tells when no converter exists for the locale's character set.
Converter OpenConverter(std::string_view codeset, bool& failed) {
    failed = false;
    if (codeset == "UTF-8" || codeset == "ANSI_X3.4-1968") return nullptr;
    iconv_t descriptor = iconv_open("UTF-8", std::string(codeset).c_str());
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open reports failure as (iconv_t)-1.
    if (descriptor == reinterpret_cast<iconv_t>(-1)) {
        failed = true;
        return nullptr;
    }
    return Converter(descriptor);
}

// A text that does not convert is unreadable.
std::optional<std::string> ToUtf8(const Converter& converter, bool failed, std::string text) {
    if (failed) return std::nullopt;
    if (!converter) return text;
    const auto descriptor = static_cast<iconv_t>(converter.get());
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 4 + 8, '\0');
    char* in = text.data();
    std::size_t inLeft = text.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    if (iconv(descriptor, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1) ||
        iconv(descriptor, nullptr, nullptr, &dst, &outLeft) == static_cast<std::size_t>(-1)) {
        return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

GlibcLocaleSource::GlibcLocaleSource() {
    LocalePtr locale = OpenLocale(LcTimeNameFromEnvironment().c_str());
    if (!locale) locale = OpenLocale("C");
    if (!locale) throw std::system_error(errno, std::generic_category(), "newlocale");
    load(locale.get());
}

GlibcLocaleSource::GlibcLocaleSource(const std::string& localeName) {
    const LocalePtr locale = OpenLocale(localeName.c_str());
    if (!locale) {
        throw std::system_error(errno, std::generic_category(), "newlocale " + localeName);
    }
    load(locale.get());
}

void GlibcLocaleSource::load(void* opaque) {
    const auto locale = static_cast<locale_t>(opaque);
    bool failed = false;
    const Converter converter = OpenConverter(nl_langinfo_l(CODESET, locale), failed);
    const auto item = [&](nl_item which) {
        return ToUtf8(converter, failed, nl_langinfo_l(which, locale));
    };

    const Text dateFormat = item(D_FMT);
    const Text timeFormat = item(T_FMT);
    const Text dateTimeFormat = item(D_T_FMT);
    const Text ampmTimeFormat = item(T_FMT_AMPM);
    // Views into the texts above, which outlive every translation below.
    const auto view = [](const Text& text) { return text ? std::string_view(*text) : ""; };
    const StrftimePicture::Expansions expansions{view(dateFormat), view(timeFormat),
                                                 view(dateTimeFormat), view(ampmTimeFormat)};

    if (dateFormat) {
        const StrftimePicture shortDate(*dateFormat, expansions);
        shortDateFormat_ = shortDate.picture();
        dateSeparator_ = shortDate.dateSeparator();
    }
    // The C library has no long date of its own; its date-and-time format is the closest.
    if (dateTimeFormat) longDateFormat_ = StrftimePicture(*dateTimeFormat, expansions).picture();
    if (timeFormat) {
        const StrftimePicture time(*timeFormat, expansions);
        timeSeparator_ = time.timeSeparator();
        hourLeadingZero_ = time.hourLeadingZero();
    }

    // Locales on the 24-hour clock have empty AM/PM texts; empty is what they mean.
    amText_ = item(AM_STR);
    pmText_ = item(PM_STR);
    for (std::size_t i = 0; i < kShortMonths.size(); ++i) {
        shortMonthNames_[i] = item(kShortMonths[i]);
        // MON_n is the form used beside a day number (genitive in Russian, for example),
        // which is how a date picture uses the long month name.
        longMonthNames_[i] = item(kLongMonths[i]);
    }
    for (std::size_t i = 0; i < kShortDays.size(); ++i) {
        shortDayNames_[i] = item(kShortDays[i]);
        longDayNames_[i] = item(kLongDays[i]);
    }
}

std::optional<std::string> GlibcLocaleSource::read(LocaleItem item, std::size_t index) const {
    const auto at = [index](const auto& names) -> Text {
        return index < names.size() ? names[index] : std::nullopt;
    };
    switch (item) {
        case LocaleItem::ShortDateFormat:
            return shortDateFormat_;
        case LocaleItem::LongDateFormat:
            return longDateFormat_;
        case LocaleItem::DateSeparator:
            return dateSeparator_;
        case LocaleItem::TimeSeparator:
            return timeSeparator_;
        case LocaleItem::HourLeadingZero:
            return hourLeadingZero_;
        case LocaleItem::AmText:
            return amText_;
        case LocaleItem::PmText:
            return pmText_;
        case LocaleItem::ShortMonthName:
            return at(shortMonthNames_);
        case LocaleItem::LongMonthName:
            return at(longMonthNames_);
        case LocaleItem::ShortDayName:
            return at(shortDayNames_);
        case LocaleItem::LongDayName:
            return at(longDayNames_);
    }
    return std::nullopt;
}

}  // namespace grablet
