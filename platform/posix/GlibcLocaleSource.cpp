#include "platform/posix/GlibcLocaleSource.h"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cerrno>
#include <string>
#include <system_error>

#include "core/StrftimePicture.h"

namespace grablet {

namespace {

class LocaleHandle {
public:
    explicit LocaleHandle(locale_t handle) : handle_(handle) {}
    ~LocaleHandle() {
        if (handle_ != nullptr) freelocale(handle_);
    }
    LocaleHandle(const LocaleHandle&) = delete;
    LocaleHandle& operator=(const LocaleHandle&) = delete;
    [[nodiscard]] locale_t get() const { return handle_; }

private:
    locale_t handle_;
};

constexpr std::array<nl_item, 12> kShortMonths{ABMON_1, ABMON_2,  ABMON_3,  ABMON_4,
                                               ABMON_5, ABMON_6,  ABMON_7,  ABMON_8,
                                               ABMON_9, ABMON_10, ABMON_11, ABMON_12};
constexpr std::array<nl_item, 12> kLongMonths{MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                              MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
// The C library counts days from Sunday, as LocaleFormats does.
constexpr std::array<nl_item, 7> kShortDays{ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4,
                                            ABDAY_5, ABDAY_6, ABDAY_7};
constexpr std::array<nl_item, 7> kLongDays{DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};

}  // namespace

GlibcLocaleSource::GlibcLocaleSource() {
    locale_t handle = newlocale(LC_TIME_MASK, "", nullptr);
    if (handle == nullptr) handle = newlocale(LC_TIME_MASK, "C", nullptr);
    if (handle == nullptr) throw std::system_error(errno, std::generic_category(), "newlocale");
    LocaleHandle locale(handle);
    load(locale.get());
}

GlibcLocaleSource::GlibcLocaleSource(const std::string& localeName) {
    locale_t handle = newlocale(LC_TIME_MASK, localeName.c_str(), nullptr);
    if (handle == nullptr) {
        throw std::system_error(errno, std::generic_category(), "newlocale " + localeName);
    }
    LocaleHandle locale(handle);
    load(locale.get());
}

void GlibcLocaleSource::load(void* opaque) {
    const auto locale = static_cast<locale_t>(opaque);
    const auto item = [locale](nl_item which) { return std::string(nl_langinfo_l(which, locale)); };

    const std::string dateFormat = item(D_FMT);
    const std::string timeFormat = item(T_FMT);
    const std::string dateTimeFormat = item(D_T_FMT);
    const std::string ampmTimeFormat = item(T_FMT_AMPM);
    const StrftimePicture::Expansions expansions{dateFormat, timeFormat, dateTimeFormat,
                                                 ampmTimeFormat};

    const StrftimePicture shortDate(dateFormat, expansions);
    shortDateFormat_ = shortDate.picture();
    dateSeparator_ = shortDate.dateSeparator();
    // The C library has no long date of its own; its date-and-time format is the closest.
    longDateFormat_ = StrftimePicture(dateTimeFormat, expansions).picture();

    const StrftimePicture time(timeFormat, expansions);
    timeSeparator_ = time.timeSeparator();
    hourLeadingZero_ = time.hourLeadingZero();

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
            if (index < shortMonthNames_.size()) return shortMonthNames_[index];
            break;
        case LocaleItem::LongMonthName:
            if (index < longMonthNames_.size()) return longMonthNames_[index];
            break;
        case LocaleItem::ShortDayName:
            if (index < shortDayNames_.size()) return shortDayNames_[index];
            break;
        case LocaleItem::LongDayName:
            if (index < longDayNames_.size()) return longDayNames_[index];
            break;
    }
    return std::nullopt;
}

}  // namespace grablet
