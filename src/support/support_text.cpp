/*
 * Small stateless helpers for text in the support reports: cutting and repairing UTF-8, formatting
 * time stamps and reading a text field from JSON.
 */
#include "support/support_text.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstdlib>

namespace glimbrel::support {

std::string cut_chars(std::string_view text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. With limit 2, "aéb"
        // is cut at the "b", the third character start, which keeps three bytes and never splits
        // the "é".
        const bool starts_character = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts_character && characters++ == limit)
            return std::string(text.substr(0, i));
    }
    return std::string(text);
}

std::string valid_utf8(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

std::string iso_timestamp(std::chrono::system_clock::time_point when, TimeForm form) {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(when.time_since_epoch()).count();
    auto seconds = micros / 1'000'000;
    auto fraction = micros % 1'000'000;
    // Division rounds towards zero, so a time before 1970 leaves a negative fraction. For -1
    // microsecond, seconds 0 and fraction -1 become -1 and 999999, that is 23:59:59.999999 of the
    // day before.
    if (fraction < 0) {
        fraction += 1'000'000;
        --seconds;
    }
    const QDateTime moment = form == TimeForm::utc
                                 ? QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
                                 : QDateTime::fromSecsSinceEpoch(seconds);
    QString text =
        moment.toString("yyyy-MM-ddTHH:mm:ss") + QString(".%1").arg(fraction, 6, 10, QChar('0'));
    if (form != TimeForm::local) {
        const int offset = moment.offsetFromUtc();
        // The sign is written separately: an offset of -12600 seconds gives 210 minutes and
        // "-03:30".
        const int minutes = std::abs(offset) / 60;
        text += QString("%1%2:%3")
                    .arg(offset < 0 ? '-' : '+')
                    .arg(minutes / 60, 2, 10, QChar('0'))
                    .arg(minutes % 60, 2, 10, QChar('0'));
    }
    return text.toStdString();
}

std::string text_value(const nlohmann::ordered_json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace glimbrel::support
