/*
 * Joins recognized words into lines, searches each line with an ordered table of expressions and
 * maps the hits back to the boxes of the words. find_secrets builds the text of a line and
 * remembers where each word starts in it; find_secret_spans runs the table over that text and
 * returns stretches of characters, which find_secrets turns into boxes. The words of a line must
 * be neighbours in the input, since a change of line number ends the line. Only a private key
 * carries over from one line to the next.
 */
#include "textscan/secrets.h"

#include <QRegularExpression>

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace glimbrel::textscan {
namespace {

// The Luhn check, from the last digit backwards and past any separators: every second digit is
// doubled and loses 9 when that exceeds 9, so 8 counts as 16 - 9 = 7. The sum must be a multiple
// of 10.
bool luhn_valid(const QString& match) {
    int sum = 0;
    int digits = 0;
    for (qsizetype i = match.size() - 1; i >= 0; --i) {
        if (!match[i].isDigit())
            continue;
        int d = match[i].digitValue();
        if (digits++ % 2 == 1)
            d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
    }
    return digits >= 13 && digits <= 19 && sum % 10 == 0;
}

qsizetype count_digits(const QString& text) {
    return std::count_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Written like a phone number: a leading + or (, or groups parted by space, dash or dot,
// with as many digits as a number with its area code has.
bool phone_shaped(const QString& match) {
    const qsizetype digits = count_digits(match);
    if (digits < 9 || digits > 15)
        return false;
    // "030 1234567" passes with ten digits and a space between two of them; the bare run
    // "0301234567" has none of these marks and is refused.
    static const QRegularExpression grouped(QStringLiteral("^\\+|^\\(|\\d[ .-]\\d"));
    return grouped.match(match).hasMatch();
}

// IPv6 needs a hex letter or "::" besides the colons, so clock times stay out.
bool ipv6_shaped(const QString& match) {
    static const QRegularExpression hex_letter(QStringLiteral("[a-fA-F]"));
    // "12:30:45" fails for want of a hex letter or "::", while "fe80::1" passes. The digit asked
    // for last keeps out words such as "a::b".
    return match.count(QLatin1Char(':')) >= 2 &&
           (match.contains(QLatin1String("::")) || hex_letter.match(match).hasMatch()) &&
           count_digits(match) > 0;
}

// Bits per character of `text`.
double shannon_entropy(const QString& text) {
    // "aabb" has two characters at one half each and gives 1 bit; 20 different characters give
    // log2(20), about 4.3.
    std::map<char16_t, int> counts;
    for (QChar c : text)
        ++counts[c.unicode()];
    double bits = 0;
    for (const auto& [c, n] : counts) {
        const double p = double(n) / double(text.size());
        bits -= p * std::log2(p);
    }
    return bits;
}

// Random strings change between upper case, lower case and digits at most characters;
// names written in camel case or snake case rarely do.
double class_changes(const QString& text) {
    // Whatever is neither a letter with case nor a digit forms a fourth class. The text needs at
    // least two characters because the divisor is the number of neighbouring pairs: "aB3x" changes
    // at all three and gives 1.0.
    const auto cls = [](QChar c) {
        return c.isUpper() ? 0 : c.isLower() ? 1 : c.isDigit() ? 2 : 3;
    };
    int changes = 0;
    for (qsizetype i = 1; i < text.size(); ++i)
        changes += cls(text[i]) != cls(text[i - 1]);
    return double(changes) / double(text.size() - 1);
}

// Measured on prose, identifiers, package names and hashes of the fixtures: ordinary words
// of 20 characters and more stay under 3.9 bits per character with fewer than one class
// change in four characters; random keys of that length reach 4.0 bits and one in two.
constexpr double ENTROPY_BITS = 3.6;
// In a string of 20 characters, 6 changes over 19 pairs (0.32) are enough and 5 (0.26) are not.
constexpr double CLASS_CHANGE_RATE = 0.3;

bool random_looking(const QString& match) {
    // Hashes and UUIDs consist of hex digits and hyphens alone and are not reported, however
    // random they look.
    static const QRegularExpression hex_only(QStringLiteral("^[0-9a-fA-F-]+$"));
    bool upper = false, lower = false, digit = false;
    for (QChar c : match) {
        upper |= c.isUpper();
        lower |= c.isLower();
        digit |= c.isDigit();
    }
    return !hex_only.match(match).hasMatch() && digit && (upper || lower) &&
           shannon_entropy(match) >= ENTROPY_BITS && class_changes(match) >= CLASS_CHANGE_RATE;
}

struct Pattern {
    SecretKind kind;
    QRegularExpression expression;
    // The capture that is the secret: 0 for the whole match.
    int group = 0;
    // A further test on the captured text, for shapes too loose to stand alone; null takes every
    // match.
    bool (*accept)(const QString&) = nullptr;
};

// Earlier rows win where matches overlap: the exact shapes before the loose ones.
const std::vector<Pattern>& patterns() {
    // These rows respect case, and their \d, \w and \b also know letters and digits beyond ASCII;
    // the rows made by `rxi` ignore case and keep the ASCII meaning.
    const auto rx = [](const char* pattern) {
        return QRegularExpression(QString::fromLatin1(pattern),
                                  QRegularExpression::UseUnicodePropertiesOption);
    };
    const auto rxi = [](const char* pattern) {
        return QRegularExpression(QString::fromLatin1(pattern),
                                  QRegularExpression::CaseInsensitiveOption);
    };
    // Compiled once, on the first search. The order matters, for example, for a link with a user
    // name and password: it is claimed whole before the e-mail row can take the part around its @.
    static const std::vector<Pattern> rows = {
        {SecretKind::private_key, rx("BEGIN [A-Z ]*PRIVATE KEY.*")},
        {SecretKind::token,
         rx("\\beyJ[A-Za-z0-9_-]{5,}\\.eyJ[A-Za-z0-9_-]{5,}\\.[A-Za-z0-9_-]{5,}")},
        {SecretKind::token,
         rx("\\b(?:gh[pousr][_ ][A-Za-z0-9]{30,40}|github[_ ]pat[_ ][A-Za-z0-9_]{22,})")},
        {SecretKind::token, rx("\\bglpat-[A-Za-z0-9_-]{18,22}")},
        {SecretKind::token, rx("\\bxox[abposr]-[A-Za-z0-9-]{10,}")},
        {SecretKind::token, rx("\\b[spr]k[_ ](?:live|test)[_ ][A-Za-z0-9]{16,}")},
        {SecretKind::token, rx("\\bAIza[0-9A-Za-z_-]{30,40}")},
        {SecretKind::token, rx("\\b(?:AKIA|ASIA|AGPA|AIDA|AROA|ANPA|ANVA|AIPA)[A-Z0-9]{14,18}\\b")},
        {SecretKind::link, rxi("\\b[a-z][a-z0-9+.-]*://[^\\s/:@]+:[^\\s/@]+@\\S+")},
        {SecretKind::link,
         rxi("\\bhttps?://\\S*[?&](?:access_token|token|api_?key|key|secret|sig|signature|"
             "password|auth|code|session)=[^&\\s]{6,}\\S*")},
        // Tesseract may read a space after the dots of a domain.
        {SecretKind::email,
         rx("[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\\. ?[A-Za-z0-9-]+)*\\. ?[A-Za-z]{2,}")},
        {SecretKind::password,
         rxi("(?<![A-Za-z])(?:password|passwd|pwd|pass|passphrase|token|secret|api[_-]?key|auth)"
             "[\\w-]*\\s*[:=]\\s*[\"']?([^\\s\"']+)"),
         1},
        {SecretKind::card, rx("\\b(?:\\d[ -]?){12,18}\\d\\b"), 0, luhn_valid},
        {SecretKind::ip_address, rx("\\b(?:(?:25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)\\.){3}(?:25[0-5]"
                                    "|2[0-4]\\d|1\\d\\d|[1-9]?\\d)"
                                    "\\b")},
        {SecretKind::ip_address,
         rx("(?<![\\w:])(?:[0-9A-Fa-f]{1,4}:){1,7}(?::|(?::[0-9A-Fa-f]{1,4}){1,7}|[0-9A-Fa-f]{1,4})"
            "(?![\\w:])"),
         0, ipv6_shaped},
        {SecretKind::phone, rx("(?<![\\w.])(?:\\+|\\()?\\d[\\d ().-]{7,}\\d(?![\\w.])"), 0,
         phone_shaped},
        {SecretKind::token, rx("[A-Za-z0-9+/_=-]{20,}"), 0, random_looking},
    };
    return rows;
}

} // namespace

QString secret_label(SecretKind kind) {
    // Indexed by the value of the kind, so the order must follow SecretKind and a new kind needs
    // its label at the same position; the access is not bounds-checked.
    static const std::array<const char*, 8> labels = {
        "e-mail", "phone number", "IP address", "link with a secret",
        "token",  "private key",  "password",   "card number"};
    return QString::fromLatin1(labels[static_cast<std::size_t>(kind)]);
}

// Rows claim stretches in table order, and a later match that overlaps a claimed one is dropped
// whole, not trimmed. The spans are therefore collected by row and need the final sort to stand in
// reading order.
std::vector<SecretSpan> find_secret_spans(const QString& line) {
    std::vector<SecretSpan> spans;
    const auto overlaps = [&spans](qsizetype start, qsizetype length) {
        return std::any_of(spans.begin(), spans.end(), [&](const SecretSpan& s) {
            // The ends are exclusive: a stretch over 0 to 5 and one starting at 5 only touch and
            // are both kept.
            return start < s.start + s.length && s.start < start + length;
        });
    };
    for (const Pattern& row : patterns()) {
        auto matches = row.expression.globalMatch(line);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const qsizetype start = match.capturedStart(row.group);
            const qsizetype length = match.capturedLength(row.group);
            if (length <= 0 || overlaps(start, length))
                continue;
            // A refused match claims nothing, so a later row may still take the stretch: 13
            // grouped digits that fail the card check can become a phone number.
            if (row.accept && !row.accept(match.captured(row.group)))
                continue;
            spans.push_back({row.kind, start, length});
        }
    }
    std::sort(spans.begin(), spans.end(),
              [](const SecretSpan& a, const SecretSpan& b) { return a.start < b.start; });
    return spans;
}

std::vector<Secret> find_secrets(const std::vector<Word>& words) {
    std::vector<Secret> secrets;
    const auto padded = [](QRect box) {
        return box.adjusted(-SECRET_MARGIN, -SECRET_MARGIN, SECRET_MARGIN, SECRET_MARGIN);
    };
    // A private-key block runs from its first line to the line that ends it.
    std::optional<QRect> key_block;
    std::size_t first = 0;
    while (first < words.size()) {
        std::size_t end = first;
        QString line;
        std::vector<qsizetype> starts;
        while (end < words.size() && words[end].line == words[first].line) {
            if (!line.isEmpty())
                line += QLatin1Char(' ');
            // Taken after the separating space, so it is the offset of the word itself: "api key"
            // gives 0 and 4.
            starts.push_back(line.size());
            line += words[end].text;
            ++end;
        }
        QRect line_box;
        for (std::size_t i = first; i < end; ++i)
            line_box |= words[i].box;
        static const QRegularExpression key_end(QStringLiteral("END [A-Z ]*PRIVATE KEY"));
        // Inside a key block a line is not searched; all of it joins the block, including the line
        // that closes it.
        if (key_block) {
            *key_block |= line_box;
            if (key_end.match(line).hasMatch()) {
                secrets.push_back({SecretKind::private_key, padded(*key_block)});
                key_block.reset();
            }
            first = end;
            continue;
        }
        for (const SecretSpan& span : find_secret_spans(line)) {
            QRect box;
            for (std::size_t i = first; i < end; ++i) {
                const qsizetype word_start = starts[i - first];
                const qsizetype word_end = word_start + words[i].text.size();
                // A word touched by the span is covered whole. In "password: abc" the words take 0
                // to 9 and 10 to 13 and the span starts at 10, so the label stays visible and only
                // "abc" is boxed.
                if (word_start < span.start + span.length && span.start < word_end)
                    box |= words[i].box;
            }
            // A key that begins and ends on the same line is a finished hit. Otherwise the box is
            // kept without its margin, which is added once when the block closes.
            if (span.kind == SecretKind::private_key && !key_end.match(line).hasMatch())
                key_block = box;
            else
                secrets.push_back({span.kind, padded(box)});
        }
        first = end;
    }
    // The picture may end before the closing line of the key; what was gathered up to there still
    // counts as one hit.
    if (key_block)
        secrets.push_back({SecretKind::private_key, padded(*key_block)});
    return secrets;
}

QString secrets_summary(const std::vector<Secret>& secrets) {
    if (secrets.empty())
        return QStringLiteral("Nothing found");
    // The map iterates in the order of the enum, and a kind without hits has no entry and is left
    // out.
    std::map<SecretKind, int> counts;
    for (const Secret& secret : secrets)
        ++counts[secret.kind];
    QStringList parts;
    for (const auto& [kind, n] : counts)
        parts << QStringLiteral("%1 %2").arg(n).arg(secret_label(kind));
    return QStringLiteral("%1 found: %2").arg(secrets.size()).arg(parts.join(QStringLiteral(", ")));
}

} // namespace glimbrel::textscan
