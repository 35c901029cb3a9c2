/*
 * Translates between hotkey strings, Win32 modifier flags with a virtual-key code, and Qt key
 * presses. One constant table, built at compile time, ties a key's name to its Qt key and its
 * code, and all three directions search it. Parsing splits the text at "+" and looks up the parts;
 * recording goes from the Qt key to the code and then through the same writer that formats a
 * stored combination. What gets recorded therefore parses back to the same flags and code.
 */
#include "hotkeys/hotkey_string.h"

#include "platform/hotkeys.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace glimbrel::hotkeys {
namespace {

// `name` is the spelling written out; an alias is only read, so "ctrl+esc" comes back as
// "Ctrl+Escape".
struct NamedKey {
    const char* name;
    const char* alias; // also accepted by the parser, or null
    Qt::Key key;
    unsigned virtual_key;
};

constexpr const char* DIGITS[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr const char* LETTERS[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                   "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr const char* FUNCTION_KEYS[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                         "F7", "F8", "F9", "F10", "F11", "F12"};

// "+" can have no row, because the parser splits the text there. Codes must stay unique and
// non-zero: the writer takes the first row with a code, and the parser uses 0 for "no key yet".
constexpr NamedKey OTHER_KEYS[] = {
    {"Space", nullptr, Qt::Key_Space, 32},     {"Tab", nullptr, Qt::Key_Tab, 9},
    {"Return", "enter", Qt::Key_Return, 13},   {"Escape", "esc", Qt::Key_Escape, 27},
    {"Delete", "del", Qt::Key_Delete, 46},     {"Insert", "ins", Qt::Key_Insert, 45},
    {"Home", nullptr, Qt::Key_Home, 36},       {"End", nullptr, Qt::Key_End, 35},
    {"PageUp", "pgup", Qt::Key_PageUp, 33},    {"PageDown", "pgdn", Qt::Key_PageDown, 34},
    {"Up", nullptr, Qt::Key_Up, 38},           {"Down", nullptr, Qt::Key_Down, 40},
    {"Left", nullptr, Qt::Key_Left, 37},       {"Right", nullptr, Qt::Key_Right, 39},
    {"Pause", nullptr, Qt::Key_Pause, 19},     {"PrintScreen", "prtsc", Qt::Key_Print, 44},
    {"-", nullptr, Qt::Key_Minus, 0xBD},       {"=", nullptr, Qt::Key_Equal, 0xBB},
    {"[", nullptr, Qt::Key_BracketLeft, 0xDB}, {"]", nullptr, Qt::Key_BracketRight, 0xDD},
    {";", nullptr, Qt::Key_Semicolon, 0xBA},   {"'", nullptr, Qt::Key_Apostrophe, 0xDE},
    {",", nullptr, Qt::Key_Comma, 0xBC},       {".", nullptr, Qt::Key_Period, 0xBE},
    {"/", nullptr, Qt::Key_Slash, 0xBF},       {"\\", nullptr, Qt::Key_Backslash, 0xDC},
    {"`", nullptr, Qt::Key_QuoteLeft, 0xC0},
};

// Every key a hotkey string can name: digits, letters and F1 .. F12 (their toolkit keys
// and virtual-key codes run in step), then the rest.
constexpr auto KEYS = [] {
    // The size must equal the number of rows filled in below. One row too many stops compilation,
    // while a missing one would leave an empty row with code 0.
    std::array<NamedKey, 10 + 26 + 12 + std::size(OTHER_KEYS)> keys{};
    std::size_t i = 0;
    // For n = 5 the row is "5", Key_5 and 53, the code of "Ctrl+Alt+5".
    for (std::size_t n = 0; n < 10; ++n)
        keys[i++] = {DIGITS[n], nullptr, Qt::Key(Qt::Key_0 + n), unsigned('0' + n)};
    for (std::size_t n = 0; n < 26; ++n)
        keys[i++] = {LETTERS[n], nullptr, Qt::Key(Qt::Key_A + n), unsigned('A' + n)};
    // F5 is n = 4, so its code is 0x74.
    for (std::size_t n = 0; n < 12; ++n)
        keys[i++] = {FUNCTION_KEYS[n], nullptr, Qt::Key(Qt::Key_F1 + n), unsigned(0x70 + n)};
    for (const NamedKey& k : OTHER_KEYS)
        keys[i++] = k;
    return keys;
}();

// Compared without regard to case, in ASCII only: no other letter maps onto a key name
// (the dotless i upper-cases to I, the long s to S).
bool names(const QString& part, const char* name) {
    // A key without an alias passes null here and simply does not match. Key names are ASCII, so
    // their byte length equals the length in UTF-16 units.
    if (!name || part.size() != qsizetype(std::strlen(name)))
        return false;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char16_t c = part.at(i).unicode();
        // The range test comes first also because tolower is undefined for values that do not fit
        // an unsigned char.
        if (c >= 0x80 || std::tolower(c) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

// The result points into the static table, so it stays valid and has no owner.
const NamedKey* key_named(const QString& part) {
    for (const NamedKey& k : KEYS)
        if (names(part, k.name) || names(part, k.alias))
            return &k;
    return nullptr;
}

// "F" and a function number beyond the table's (written without leading zeros): no key,
// but no failure either.
bool skipped_function_key(const QString& part) {
    // The pattern also matches F1 to F12, so the parser must try key_named() first. "F13" and "F0"
    // match, "F05" does not.
    static const QRegularExpression pattern(QStringLiteral("^[Ff](0|[1-9][0-9]*)$"));
    return pattern.match(part).hasMatch();
}

// The modifier flag a part names, or 0.
unsigned modifier_flag(const QString& part) {
    const QString p = part.toLower();
    if (p == u"ctrl" || p == u"control")
        return platform::MODIFIER_CONTROL;
    if (p == u"alt")
        return platform::MODIFIER_ALT;
    if (p == u"shift")
        return platform::MODIFIER_SHIFT;
    if (p == u"win" || p == u"meta" || p == u"super")
        return platform::MODIFIER_WIN;
    return 0;
}

} // namespace

// Parts may come in any order, and a later key replaces an earlier one: "Ctrl+A+B" gives B's code,
// 66. No modifier is required, so "5" gives (0, 53). An empty part names nothing and fails the
// whole text, as in "Ctrl++5" or an empty string.
std::pair<unsigned, unsigned> parse_hotkey_string(const QString& text) {
    unsigned flags = 0;
    unsigned key = 0;
    for (const QString& raw : text.split(u'+')) {
        const QString part = raw.trimmed();
        if (const unsigned flag = modifier_flag(part))
            flags |= flag;
        else if (const NamedKey* named = key_named(part))
            key = named->virtual_key;
        else if (!skipped_function_key(part))
            return {0, 0};
    }
    // Reached with no key by modifiers alone, or by a skipped function key as in "Ctrl+F13".
    if (!key)
        return {0, 0};
    return {flags, key};
}

QString hotkey_text(unsigned flags, unsigned virtual_key) {
    struct Modifier {
        unsigned flag;
        const char* name;
    };
    // The order of this list, not the flags' values, fixes the order of the written modifiers.
    static constexpr Modifier MODIFIERS[] = {{platform::MODIFIER_CONTROL, "Ctrl"},
                                             {platform::MODIFIER_ALT, "Alt"},
                                             {platform::MODIFIER_SHIFT, "Shift"},
                                             {platform::MODIFIER_WIN, "Win"}};
    const auto named = std::find_if(KEYS.begin(), KEYS.end(), [virtual_key](const NamedKey& k) {
        return k.virtual_key == virtual_key;
    });
    // Code 0 ends here too, so the (0, 0) of a failed parse is written as an empty string.
    if (named == KEYS.end())
        return {};
    QStringList parts;
    for (const Modifier& modifier : MODIFIERS)
        if (flags & modifier.flag)
            parts << QLatin1String(modifier.name);
    parts << QLatin1String(named->name);
    return parts.join(u'+');
}

QString key_event_to_hotkey_string(const QKeyEvent& event) {
    const int key = event.key();
    // A modifier pressed alone is only the start of a combination, so nothing is recorded for it
    // yet.
    if (key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift ||
        key == Qt::Key_Meta || key == Qt::Key_AltGr)
        return {};
    // Only these four modifiers are carried over; others, such as Qt's keypad flag, are dropped.
    const Qt::KeyboardModifiers mods = event.modifiers();
    unsigned flags = 0;
    if (mods & Qt::ControlModifier)
        flags |= platform::MODIFIER_CONTROL;
    if (mods & Qt::AltModifier)
        flags |= platform::MODIFIER_ALT;
    if (mods & Qt::ShiftModifier)
        flags |= platform::MODIFIER_SHIFT;
    if (mods & Qt::MetaModifier)
        flags |= platform::MODIFIER_WIN;
    const auto named =
        std::find_if(KEYS.begin(), KEYS.end(), [key](const NamedKey& k) { return k.key == key; });
    // Recording is stricter than parsing: a key without a modifier gives nothing, since as a
    // global hotkey it would be taken from ordinary typing.
    if (!flags || named == KEYS.end())
        return {};
    // Ctrl, Alt and Key_5 become the two flags and 53, and come out as "Ctrl+Alt+5".
    return hotkey_text(flags, named->virtual_key);
}

} // namespace glimbrel::hotkeys
