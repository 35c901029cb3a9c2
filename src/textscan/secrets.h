// Secrets among the words of a picture: e-mail addresses, phone numbers, IP addresses,
// links with credentials, tokens and keys of known shapes, private-key blocks, passwords
// after their label, card numbers and long random-looking strings. Each hit names the box
// that hides it.
#pragma once

#include "textscan/ocr.h"

#include <QRect>
#include <QString>

#include <vector>

namespace glimbrel::textscan {

enum class SecretKind { email, phone, ip_address, link, token, private_key, password, card };

// What the list of hits calls a kind: "e-mail", "token", ...
QString secret_label(SecretKind kind);

// A stretch of one line of text that holds a secret.
struct SecretSpan {
    SecretKind kind;
    qsizetype start;
    qsizetype length;
};

// Hits in one line of text, in order, none overlapping another.
std::vector<SecretSpan> find_secret_spans(const QString& line);

// Pixels added on every side of the words' boxes, so no edge of a glyph shows.
inline constexpr int SECRET_MARGIN = 3;

struct Secret {
    SecretKind kind;
    // The words that hold it, with SECRET_MARGIN around them.
    QRect box;
};

// The hits among `words` (as `recognize` returns them); a private-key block is one hit
// over all its lines.
std::vector<Secret> find_secrets(const std::vector<Word>& words);

// "7 found: 2 e-mail, 1 token, 4 password", kinds in the order of SecretKind; "Nothing
// found" without hits.
QString secrets_summary(const std::vector<Secret>& secrets);

} // namespace glimbrel::textscan
